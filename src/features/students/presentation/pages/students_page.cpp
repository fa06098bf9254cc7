#include "features/students/presentation/pages/students_page.h"

StudentsPage::StudentsPage() : PlaceholderPage(QStringLiteral("Students"), QStringLiteral("/students")) {}
