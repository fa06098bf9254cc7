/*
 * Lays out an assignments page from fixed data. samples() holds the rows, assignmentList() turns
 * them into the lines of one card with the help of assignmentRow(), and the constructor passes the
 * counters, the filter chips and that card to DashScaffold. A row's status picks the colour of its
 * pill, while its tile and progress bar use the row's own accent. The counters are literals of
 * their own and are not worked out from the samples.
 */
#include "features/assignments/presentation/pages/assignments_page.h"

#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using ui::Label;

namespace {

// One row of the list: the document tile, the title over the class and due
// date (three fifths), the submissions over their bar (two fifths), the
// status pill and a chevron that is only decoration.
QWidget* assignmentRow(const AssignmentsPage::Assignment& a) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 14, 0, 14);
    box->setSpacing(0);
    box->addWidget(new DashIconTile(QStringLiteral("description_rounded"), 44, 12, 22, a.accent));
    box->addSpacing(14);

    auto* what = dashColumn({dashLabel(a.title, dash::text(dash::type::emphasis, 700), Label::Overflow::Ellipsis),
                             dashLabel(a.classLabel + QStringLiteral(" \u00B7 ") + a.due,
                                       dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Ellipsis)},
                            3);
    // Ignoring the width hint leaves the split to the stretch factors alone: of 500 free pixels
    // this column gets 300 and the progress column 200. A long title is then elided instead of
    // pushing the rest aside.
    what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(what, 3);
    box->addSpacing(16);

    // The cast comes before the division, since whole numbers would give 0 for any class not yet
    // complete; 12 of 28 gives about 0.43. A class size of 0 yields an empty bar instead of a
    // division by zero.
    const double share = a.classSize > 0 ? double(a.submitted) / a.classSize : 0.0;
    auto* progress = dashColumn(
        {dashLabel(QString::number(a.submitted) + QStringLiteral(" / ") + QString::number(a.classSize) +
                       QStringLiteral(" submitted"),
                   dash::text(dash::type::secondary, 600, dash::mutedColor()), Label::Overflow::Ellipsis),
         new DashProgressBar(share, a.accent, 6)},
        6);
    // The same policy as for the title column; otherwise the length of the count text would shift
    // the three to two split from row to row.
    progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(progress, 2);
    box->addSpacing(16);

    // The colour follows the status and not the accent, so the worksheet row has a teal bar but
    // the pill colour of "Active".
    box->addWidget(new DashStatusChip(a.status, AssignmentsPage::statusColor(a.status)), 0, Qt::AlignVCenter);
    box->addSpacing(8);
    box->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 20, dash::mutedColor()), 0, Qt::AlignVCenter);
    return row;
}

QWidget* assignmentList() {
    QList<QWidget*> items;
    for (const AssignmentsPage::Assignment& a : AssignmentsPage::samples()) {
        // Testing for an empty list puts dividers between rows but not before the first: six rows
        // get five.
        if (!items.isEmpty()) items << new DashDivider(0.6);
        items << assignmentRow(a);
    }
    // The 6 above and below add to the 14 inside each row, so the content starts 20 from the
    // card's edge on all sides.
    return new DashCard(dashColumn(items), QMargins(20, 6, 20, 6));
}

}  // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<AssignmentsPage::Assignment>& AssignmentsPage::samples() {
    // In each row the number handed in comes before the class size. The due text is shown as
    // written and may read "Closed Jun 20" or "Draft", so it cannot be treated as a date.
    static const std::vector<Assignment> rows{
        {QStringLiteral("Photosynthesis Worksheet"), QStringLiteral("JHS 2 Science"), QStringLiteral("Due Jun 28"), 12, 28,
         QStringLiteral("Active"), palette::teal},
        {QStringLiteral("Algebra Basics Quiz"), QStringLiteral("JHS 2 Mathematics"), QStringLiteral("Due Jun 27"), 20, 26,
         QStringLiteral("Active"), palette::accent},
        {QStringLiteral("Essay: My Community"), QStringLiteral("JHS 1 English"), QStringLiteral("Due Jun 30"), 8, 22,
         QStringLiteral("Active"), palette::amber},
        {QStringLiteral("Newton's Laws Lab Report"), QStringLiteral("JHS 3 Science"), QStringLiteral("Closed Jun 20"), 28,
         30, QStringLiteral("Graded"), palette::blue},
        {QStringLiteral("Fractions Practice Set"), QStringLiteral("JHS 2 Mathematics"), QStringLiteral("Closed Jun 18"),
         24, 26, QStringLiteral("Graded"), palette::violet},
        {QStringLiteral("Reading Comprehension"), QStringLiteral("JHS 1 English"), QStringLiteral("Draft"), 0, 22,
         QStringLiteral("Draft"), palette::slate},
    };
    return rows;
}

// The match is exact and case-sensitive: "active" would get slate. "Draft" has no case of its own
// and reaches slate through the last line.
QColor AssignmentsPage::statusColor(const QString& status) {
    if (status == QLatin1String("Active")) return palette::accent;
    if (status == QLatin1String("Graded")) return palette::green;
    if (status == QLatin1String("Overdue")) return palette::red;
    return palette::slate;
}

MiniStatCard* AssignmentsPage::stat(const QString& value, const QString& label, const QString& icon,
                                    const QColor& color) {
    return miniStatCard(value, label, icon, color);
}

// The three counters agree with one another, 5 pending and 19 graded making 24, but nothing
// computes them; a change to one has to be carried over by hand.
AssignmentsPage::AssignmentsPage(QWidget* parent)
    : DashScaffold(
          {miniStatRow({stat(QStringLiteral("24"), QStringLiteral("Total"), QStringLiteral("assignment_rounded"),
                             palette::accent),
                        stat(QStringLiteral("5"), QStringLiteral("Pending Grading"),
                             QStringLiteral("pending_actions_rounded"), palette::amber),
                        stat(QStringLiteral("19"), QStringLiteral("Graded"), QStringLiteral("task_alt_rounded"),
                             palette::green)}),
           dashGap(20),
           new DashFilterChips({QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Graded"),
                                QStringLiteral("Draft"), QStringLiteral("Overdue")}),
           dashGap(20), assignmentList()},
          new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("New Assignment")), parent) {}
