#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The maintenance notice ("/maintenance").
class MaintenancePage : public StatusScaffold {
    Q_OBJECT
public:
    MaintenancePage();
};
