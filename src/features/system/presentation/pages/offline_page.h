#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The offline notice ("/offline"); its buttons test nothing and lead to "/teacher".
class OfflinePage : public StatusScaffold {
    Q_OBJECT
public:
    OfflinePage();
};
