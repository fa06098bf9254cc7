/*
 * Gives StatusScaffold the notice and a single button to "/sign-in"; the inactivity it mentions is
 * fixed text, as no timer is read here.
 */
#include "features/system/presentation/pages/session_expired_page.h"

#include "core/ui/palette.h"

SessionExpiredPage::SessionExpiredPage()
    : StatusScaffold(QStringLiteral("lock_clock"), palette::accent, QStringLiteral("Session expired"),
                     QStringLiteral("For your security, you have been signed out due to inactivity. Please sign in again to continue."),
                     QStringLiteral("Sign In Again"), goTo(QStringLiteral("/sign-in"))) {}
