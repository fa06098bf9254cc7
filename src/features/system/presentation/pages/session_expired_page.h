#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The expired-session notice ("/session-expired"); it signs nothing out.
class SessionExpiredPage : public StatusScaffold {
    Q_OBJECT
public:
    SessionExpiredPage();
};
