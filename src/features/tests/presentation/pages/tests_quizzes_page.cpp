#include "features/tests/presentation/pages/tests_quizzes_page.h"

TestsQuizzesPage::TestsQuizzesPage() : PlaceholderPage(QStringLiteral("Tests Quizzes"), QStringLiteral("/tests")) {}
