#include "features/system/presentation/pages/maintenance_page.h"

MaintenancePage::MaintenancePage() : PlaceholderPage(QStringLiteral("Maintenance"), QStringLiteral("/maintenance")) {}
