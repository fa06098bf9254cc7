#include "features/dashboard/presentation/pages/student_dashboard_page.h"

StudentDashboardPage::StudentDashboardPage() : PlaceholderPage(QStringLiteral("Student Dashboard"), QStringLiteral("/student")) {}
