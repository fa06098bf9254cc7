/*
 * Gives StatusScaffold the amber notice and two buttons with the same target; the lines about
 * saved work and syncing are fixed text, not a state read here.
 */
#include "features/system/presentation/pages/offline_page.h"

#include "core/ui/palette.h"

OfflinePage::OfflinePage()
    : StatusScaffold(QStringLiteral("wifi_off"), palette::amber, QStringLiteral("You're offline"),
                     QStringLiteral("We can't reach Quorvin right now. Check your internet connection — your work is saved and will sync automatically."),
                     QStringLiteral("Retry Connection"), goTo(QStringLiteral("/teacher")),
                     QStringLiteral("Continue Offline"), goTo(QStringLiteral("/teacher"))) {}
