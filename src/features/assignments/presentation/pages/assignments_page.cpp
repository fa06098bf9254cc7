#include "features/assignments/presentation/pages/assignments_page.h"

AssignmentsPage::AssignmentsPage() : PlaceholderPage(QStringLiteral("Assignments"), QStringLiteral("/assignments")) {}
