/*
 * Builds the page entirely from constant widgets handed to the base class: a row of summary cards,
 * a gap and a muted empty state. It keeps no state and connects no signals.
 */
#include "features/tests/presentation/pages/tests_quizzes_page.h"

#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

MiniStatCard* TestsQuizzesPage::stat(const QString& value, const QString& label, const QString& icon,
                                     const QColor& color) {
    return miniStatCard(value, label, icon, color);
}

// The cards are made inside the base-class initialiser, before this object is complete, so stat
// has to stay static. The average shows a dash, since no score exists, while the counts show 0.
TestsQuizzesPage::TestsQuizzesPage(QWidget* parent)
    : DashScaffold({miniStatRow({stat(QStringLiteral("0"), QStringLiteral("To Do"), QStringLiteral("pending_actions_rounded"),
                                      palette::amber),
                                 stat(QStringLiteral("0"), QStringLiteral("Completed"), QStringLiteral("task_alt_rounded"),
                                      palette::green),
                                 stat(QStringLiteral("\u2014"), QStringLiteral("Avg. Score"),
                                      QStringLiteral("bar_chart_rounded"), palette::accent)}),
                    dashGap(20),
                    new DashMutedEmptyState(QStringLiteral("quiz_outlined"), QStringLiteral("No assessments yet"),
                                            QStringLiteral("Tests and quizzes will appear here."), 56)},
                   nullptr, parent) {}
