#include "features/dashboard/presentation/pages/parent_dashboard_page.h"

ParentDashboardPage::ParentDashboardPage() : PlaceholderPage(QStringLiteral("Parent Dashboard"), QStringLiteral("/parent")) {}
