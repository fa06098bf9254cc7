#include "features/system/presentation/pages/session_expired_page.h"

SessionExpiredPage::SessionExpiredPage() : PlaceholderPage(QStringLiteral("Session Expired"), QStringLiteral("/session-expired")) {}
