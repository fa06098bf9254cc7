#include "features/system/presentation/pages/session_expired_page.h"

SessionExpiredPage::SessionExpiredPage()
    : StatusScaffold(QStringLiteral("lock_clock"), QColor(0xFF2D4FFF), QStringLiteral("Session expired"),
                     QStringLiteral("For your security, you have been signed out due to inactivity. Please sign in again to continue."),
                     QStringLiteral("Sign In Again"), goTo(QStringLiteral("/sign-in"))) {}
