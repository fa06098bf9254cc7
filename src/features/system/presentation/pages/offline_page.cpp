#include "features/system/presentation/pages/offline_page.h"

OfflinePage::OfflinePage()
    : StatusScaffold(QStringLiteral("wifi_off"), QColor(0xFFFFB300), QStringLiteral("You're offline"),
                     QStringLiteral("We can't reach Quorvin right now. Check your internet connection — your work is saved and will sync automatically."),
                     QStringLiteral("Retry Connection"), goTo(QStringLiteral("/teacher")),
                     QStringLiteral("Continue Offline"), goTo(QStringLiteral("/teacher"))) {}
