#include "features/admin/presentation/pages/admin_dashboard_page.h"

AdminDashboardPage::AdminDashboardPage() : PlaceholderPage(QStringLiteral("Admin Dashboard"), QStringLiteral("/admin")) {}
