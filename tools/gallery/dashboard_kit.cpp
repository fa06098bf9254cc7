// The dashboard kit: frame, cards, headers, banners, buttons, chips, avatars,
// statistics, charts, tiles and a live counter tile.
#include "gallery.h"

#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

using ui::Tappable;

// Items keep their own width and height: they are centred vertically instead of stretched, and the
// stretch at the end takes up the spare width, so they gather on the left. The new widget becomes
// their parent.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = 16) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    for (QWidget* i : items) box->addWidget(i, 0, Qt::AlignVCenter);
    box->addStretch(1);
    return w;
}

// Fixes the icon, colour and captions, so callers vary only the figures. The series is taken by
// value and moved on, which saves a second copy.
QWidget* statCard(const QString& value, bool positive, const QString& delta, std::vector<double> spark) {
    return new DashStatCard({QStringLiteral("groups_rounded"), dash::accent, QStringLiteral("Total Students & Staff"),
                             value, delta, positive, QStringLiteral("vs last month"), std::move(spark)});
}

// Covers three shapes of series: rising, seven zeros and seven fours. In the last two, the highest
// and lowest value are equal, so there is no range to scale by. The middle card also has an empty
// change text, and the last a word in place of a percentage.
QWidget* statGrid() {
    return new DashColumnsGrid({statCard(QStringLiteral("1,284"), true, QStringLiteral("14%"), {2, 2.8, 3, 3.6, 3.4, 4, 4.6}),
                                statCard(QStringLiteral("0"), false, QString(), std::vector<double>(7, 0.0)),
                                statCard(QStringLiteral("$1,234,567.89"), true, QStringLiteral("Paid"), {4, 4, 4, 4, 4, 4, 4})},
                               3, 1.4);
}

// Labels and values are paired by index, and the loop's 5 must match the length of both arrays; a
// new tile needs an entry in each. The colour comes from the same index, so it follows the
// position and not the label.
QWidget* autoGrid() {
    QList<QWidget*> tiles;
    // The odd entries are deliberate: tags and an ampersand, a leading space, a lower-case name
    // with a slash. The last value below is too long for its tile at full size.
    const char* labels[] = {"Students", "AI credits used", "Earnings <b>&</b> sales", " Total", "earnings/month"};
    const char* values[] = {"128", "4,210", "$18,240.00", "12", "a very long value that must shrink"};
    for (int i = 0; i < 5; ++i)
        tiles << new LiveStatTile({QString::fromUtf8(labels[i]), QString::fromUtf8(values[i])},
                                  LiveDashboardStats::colorAt(i));
    return new DashAutoGrid(tiles, 230, 2.4, 16);
}

// The first argument lists the page's content from top to bottom, with dashGap as a spacer between
// two of the items; the button is passed apart from it.
QWidget* scaffold() {
    return new DashScaffold({new DashSectionHeader(QStringLiteral("Section"), QStringLiteral("View all")), dashGap(12),
                             new DashCard(dashLabel(QStringLiteral("A card inside the page frame.")))},
                            new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("New Assignment"),
                                                 Tappable::doNothing));
}

// The full form, with quotation, author and a handler; the last flag is false. heroCompact() is
// its counterpart.
QWidget* heroFull() {
    return new DashHeroBanner({QStringLiteral("Good afternoon, Ama! \U0001F44B"),
                               QStringLiteral("Welcome to Quorvin \u2014 set up your classes to get started."),
                               QStringLiteral("Education is not preparation for life; education is life itself."),
                               QStringLiteral("\u2014 John Dewey"), Tappable::doNothing, false});
}

// Sets the last flag and still passes a quotation, worded so that it is easy to spot if the
// compact form were to draw it. Author and handler are left out.
QWidget* heroCompact() {
    return new DashHeroBanner({QStringLiteral("Welcome back, Ama! \U0001F44B"),
                               QStringLiteral("Here's how Kwame is progressing this week."), QStringLiteral("ignored"),
                               std::nullopt, {}, true});
}

// The avatars try three kinds of name: two words, one word in lower case, and only spaces, which
// offers no letter to show. The chips and the search bar sit below the row in the same column.
QWidget* pills() {
    auto* w = dashColumn({row({new DashStatusChip(QStringLiteral("JHS 2 Science"), dash::accent),
                               new DashStatusChip(QStringLiteral("Overdue & late"), dash::red),
                               new DashPersonAvatar(QStringLiteral("Kwame Ofori"), 56, dash::accent),
                               new DashPersonAvatar(QStringLiteral("ama"), 40, dash::teal),
                               new DashPersonAvatar(QStringLiteral("  "), 38, dash::violet)}),
                          new DashFilterChips({QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Graded"),
                                               QStringLiteral("Draft"), QStringLiteral("Overdue")}),
                          new DashSearchBar(QStringLiteral("Search students, classes & lessons"))},
                         16);
    return w;
}

// The progress rows take fractions from 0 to 1: 0.125 is 12.5 percent, which does not come out as
// a whole number, and 1.0 is a full bar.
QWidget* tiles() {
    auto* schedule = dashColumn({new ScheduleTile(QStringLiteral("08:00 AM"), QStringLiteral("Science Lesson"),
                                                  QStringLiteral("JHS 2 Science \u00B7 28 Students"),
                                                  QStringLiteral("science_rounded"), dash::accent,
                                                  ScheduleStatus::inProgress),
                                 new ScheduleTile(QStringLiteral("02:00 PM"), QStringLiteral("Staff Meeting"),
                                                  QStringLiteral("General \u00B7 All Staff"),
                                                  QStringLiteral("groups_rounded"), dash::violet,
                                                  ScheduleStatus::meeting),
                                 new ClassProgressRow(QStringLiteral("JHS 2 Science"), QStringLiteral("28 Students"),
                                                      0.125, dash::teal),
                                 new ClassProgressRow(QStringLiteral("JHS 3 Integrated Science"),
                                                      QStringLiteral("30 Students"), 1.0, dash::violet)});
    // The last tile is given no handler, so the grid shows it next to two that have one.
    auto* quick = new DashColumnsGrid({new QuickActionTile(QStringLiteral("add_box_rounded"), QStringLiteral("Create Class"),
                                                           dash::accent, Tappable::doNothing),
                                       new QuickActionTile(QStringLiteral("assignment_add"), QStringLiteral("New Assignment"),
                                                           dash::blue, Tappable::doNothing),
                                       new QuickActionTile(QStringLiteral("upload_file_rounded"),
                                                           QStringLiteral("Upload Resource"), dash::violet)},
                                      3, 0.92);
    // Only the schedule is wrapped in a card; the quick actions stand directly in the column.
    return dashColumn({new DashCard(schedule), quick}, 16);
}

// Does not use row(), whose stretch at the end would leave the cards at their natural width. With
// a stretch of 1 each they share the row equally: at 720, two gaps of 16 leave 688, or about 229
// per card.
QWidget* minis() {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    box->addWidget(miniStatCard(QStringLiteral("24"), QStringLiteral("Total"), QStringLiteral("assignment_rounded"), dash::accent), 1);
    // The long label has to fit the same third of the row as its short neighbours.
    box->addWidget(miniStatCard(QStringLiteral("5"), QStringLiteral("Pending Grading with a long label"),
                                QStringLiteral("pending_actions_rounded"), dash::amber), 1);
    box->addWidget(miniStatCard(QStringLiteral("19"), QStringLiteral("Graded"), QStringLiteral("task_alt_rounded"), dash::green), 1);
    return w;
}

// Puts the chart in its hovered state without a real mouse. The cast is unchecked, so this belongs
// only to an entry whose factory returns a PerformanceChart.
void hoverChart(QWidget* w) {
    auto* chart = static_cast<PerformanceChart*>(w)->view();
    // Asking the chart for the position keeps the pointer on a data point when the size or the
    // data changes.
    const QPointF at = chart->pointAt(0, 3);
    // Both button arguments are empty, which makes this a plain hover and not a drag. The event
    // carries the same spot in local and in screen coordinates.
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the event can live on the stack and the chart has handled it
    // when this returns.
    QCoreApplication::sendEvent(chart, &move);
}

}  // namespace

// The empty braces stand where the chart entry passes hoverChart, so that the last number can
// follow.
QUORVIN_GALLERY("dash/scaffold", 720, scaffold, {}, 260);
QUORVIN_GALLERY("dash/hero_full", 1000, heroFull);
QUORVIN_GALLERY("dash/hero_compact", 420, heroCompact);
QUORVIN_GALLERY("dash/action_button", 0, [] {
    // The first button has a handler and the second none; the second text also contains an
    // ampersand, which Qt can take for a shortcut mark.
    return row({new DashActionButton(QStringLiteral("visibility_rounded"), QStringLiteral("View Details"), Tappable::doNothing),
                new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("New & improved"))});
});
QUORVIN_GALLERY("dash/section_header", 480, [] {
    // One header with a link text and one without, to compare their heights and spacing.
    return dashColumn({new DashSectionHeader(QStringLiteral("Today's Schedule"), QStringLiteral("View all")),
                       new DashSectionHeader(QStringLiteral("Top Performing Classes"))},
                      16);
});
QUORVIN_GALLERY("dash/pills_chips_avatars_search", 520, pills);
QUORVIN_GALLERY("dash/empty_state", 420, [] {
    return new DashCard(new DashEmptyState(QStringLiteral("assignment_rounded"), QStringLiteral("No tests yet"),
                                           QStringLiteral("Create your first test & share it with a class.")));
});
QUORVIN_GALLERY("dash/stat_cards", 720, statGrid);
QUORVIN_GALLERY("dash/live_tiles_auto_grid", 1000, autoGrid);
// The factory only builds the chart; the hover is added afterwards by the callback, which works on
// the finished widget.
QUORVIN_GALLERY("dash/performance_chart", 640, [] { return new PerformanceChart; }, hoverChart);
QUORVIN_GALLERY("dash/schedule_progress_quick", 560, tiles);
QUORVIN_GALLERY("dash/assistant_card", 420, [] { return new AiAssistantCard(Tappable::doNothing); });
QUORVIN_GALLERY("dash/mini_stat_cards", 720, minis);
