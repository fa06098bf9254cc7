#include "features/dashboard/presentation/pages/teacher_dashboard_page.h"

TeacherDashboardPage::TeacherDashboardPage() : PlaceholderPage(QStringLiteral("Teacher Dashboard"), QStringLiteral("/teacher")) {}
