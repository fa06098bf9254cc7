#include "features/lesson_planner/presentation/pages/lesson_planner_page.h"

LessonPlannerPage::LessonPlannerPage() : PlaceholderPage(QStringLiteral("Lesson Planner"), QStringLiteral("/lesson-planner")) {}
