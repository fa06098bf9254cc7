/*
 * Gives StatusScaffold the maintenance notice and a single button; "Check Again" simply opens
 * "/teacher" and does not ask first whether the work is over.
 */
#include "features/system/presentation/pages/maintenance_page.h"

#include "core/ui/palette.h"

MaintenancePage::MaintenancePage()
    : StatusScaffold(QStringLiteral("engineering"), palette::blue, QStringLiteral("Under maintenance"),
                     QStringLiteral("We're making Quorvin even better. The platform will be back online shortly — thank you for your patience."),
                     QStringLiteral("Check Again"), goTo(QStringLiteral("/teacher"))) {}
