#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The router's error page, for any location that matches no route.
class NotFoundPage : public StatusScaffold {
    Q_OBJECT
public:
    NotFoundPage();
};
