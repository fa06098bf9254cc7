#include "features/system/presentation/pages/maintenance_page.h"

MaintenancePage::MaintenancePage()
    : StatusScaffold(QStringLiteral("engineering"), QColor(0xFF3A7BFF), QStringLiteral("Under maintenance"),
                     QStringLiteral("We're making Quorvin even better. The platform will be back online shortly — thank you for your patience."),
                     QStringLiteral("Check Again"), goTo(QStringLiteral("/teacher"))) {}
