#include "features/dashboard/presentation/pages/school_dashboard_page.h"

SchoolDashboardPage::SchoolDashboardPage() : PlaceholderPage(QStringLiteral("School Dashboard"), QStringLiteral("/school")) {}
