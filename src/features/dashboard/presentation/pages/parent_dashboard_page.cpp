/*
 * Assembles a parent's home column from fixed sample content and a greeting taken from the
 * session. The constructor creates the live counters once and hands them to the frame; the frame
 * then calls build() for each new layout, which makes every other block afresh. So hero_ and
 * stats_ are null until the first build and afterwards point into the newest column. Two widths
 * are at work: the page's own picks the layout, the window's picks the statistic columns.
 */
#include "features/dashboard/presentation/pages/parent_dashboard_page.h"

#include "core/responsive/responsive_helper.h"
#include "core/session/session_cubit.h"
#include "features/dashboard/presentation/pages/dashboard_samples.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include <QVBoxLayout>

using dashboard_samples::StatRow;
using ui::Label;

const QString ParentDashboardPage::childName = QStringLiteral("Kwame Ofori");
const QString ParentDashboardPage::childFirstName = QStringLiteral("Kwame");

namespace {

// Entries appear in grid order: four columns give one row, two columns give two rows of two.
// statCard() reads the icon name as Latin-1 and the other texts as UTF-8, so a non-ASCII sign
// belongs only in the latter.
const StatRow kStats[] = {
    {"Attendance", "94%", "check_circle_rounded", dash::green, "2%", true, {3, 3.4, 3.2, 3.8, 3.6, 4, 4.2}, "this term"},
    {"Avg. Grade", "A-", "grade_rounded", dash::accent, "4%", true, {3, 3.2, 3.4, 3.3, 3.6, 3.8, 4}, "this term"},
    {"Assignments", "18/20", "assignment_turned_in_rounded", dash::blue, "90%", true, {2, 2.8, 3, 3.6, 3.4, 4, 4.6},
     "submitted"},
    {"Fees Balance", "$0", "receipt_long_rounded", dash::teal, "Paid", true, {4, 4, 4, 4, 4, 4, 4}, "up to date"},
};

const QString kSchool = QStringLiteral("Riverside Academy");
constexpr int kGapWide = 24, kGapNarrow = 20;

// Returns the card without a parent; the column it is added to takes ownership. The text block has
// the only stretch in the row, which pushes the button to the right edge.
QWidget* childCard() {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new DashPersonAvatar(ParentDashboardPage::childName, 56, dash::accent), 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(dashLabel(ParentDashboardPage::childName, dash::text(dash::type::sectionTitle, 800)), 0, Qt::AlignVCenter);
    head->addWidget(new DashStatusChip(QStringLiteral("JHS 2 Science"), dash::accent), 0, Qt::AlignVCenter);
    // Takes up the spare width, so the chip stays beside the name instead of drifting away from
    // it.
    head->addStretch(1);
    col->addLayout(head);
    col->addWidget(dashLabel(kSchool + QStringLiteral(" \u00B7 Roll No. 24"), dash::text(dash::type::note, 400, dash::mutedColor())));
    row->addWidget(texts, 1, Qt::AlignVCenter);
    // Drawn live; there is no detail screen yet.
    row->addWidget(new DashActionButton(QStringLiteral("visibility_rounded"), QStringLiteral("View Details"),
                                        ui::Tappable::doNothing),
                   0, Qt::AlignVCenter);
    return new DashCard(body);
}

struct Message {
    QString sender;
    QString text;
    // Read as Latin-1 in messageRow(), unlike the two QString fields, which can be joined at run
    // time.
    const char* time;
    QColor color;
};

QWidget* messageRow(const Message& m) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(new DashPersonAvatar(m.sender, 40, m.color), 0, Qt::AlignTop);
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The sender takes all the width the time leaves and is cut with an ellipsis, so a long name
    // cannot push the time out of the row.
    head->addWidget(dashLabel(m.sender, dash::text(dash::type::body, 700), Label::Overflow::Ellipsis), 1);
    head->addWidget(dashLabel(QString::fromLatin1(m.time), dash::text(dash::type::footnote, 400, dash::mutedColor()),
                              Label::Overflow::Clip));
    col->addLayout(head);
    col->addWidget(dashLabel(m.text, dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Wrap, nullptr, 2));
    box->addWidget(texts, 1);
    return row;
}

QWidget* messages() {
    const QString child = ParentDashboardPage::childFirstName;
    const Message rows[] = {
        {dashboard_samples::teacher1, child + QStringLiteral(" did excellent work in the Science quiz!"), "2h ago",
         dash::teal},
        {dashboard_samples::teacher2, QStringLiteral("Please review the Algebra homework with ") + child +
                                          QStringLiteral("."),
         "1d ago", dash::accent},
        {QStringLiteral("School Admin"), QStringLiteral("Term 3 report cards are now available."), "2d ago", dash::blue},
    };
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Messages"), QStringLiteral("View all")), dashGap(16)};
    // Gaps go between messages only: three messages get two gaps, and the first follows the
    // header's own 16.
    bool first = true;
    for (const Message& m : rows) {
        if (!first) items << dashGap(14);
        items << messageRow(m);
        first = false;
    }
    auto* col = dashColumn(items);
    // Keeps the messages at the top when the card is stretched, as it can be beside a taller
    // chart. The cast relies on dashColumn() laying its items out in a QVBoxLayout.
    static_cast<QVBoxLayout*>(col->layout())->addStretch(1);
    return new DashCard(col);
}

}  // namespace

ParentDashboardPage::ParentDashboardPage(QWidget* parent) : RoleDashboardFrame(parent) {
    live_ = new LiveDashboardStats;
    // Must precede start(): a rebuild parks only the widgets already registered, and build()
    // places this one again each time.
    keep(live_);
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] {
        // A session change replaces just the title, without a rebuild. Before the first build
        // there is no banner, and build() reads the current name itself.
        if (hero_) hero_->setTitle(greetingFor(SessionCubit::instance().state().firstName()));
    });
    start();
}

QString ParentDashboardPage::greetingFor(const QString& firstName) {
    return QStringLiteral("Welcome back, ") + firstName + QStringLiteral("! \U0001F44B");
}

// The width here is the window's, not the page's. A 1200 window holding a 1000 page gives the
// narrow layout with four columns; at 1099 the grid drops to two.
std::pair<int, double> ParentDashboardPage::statGridFor(int windowWidth) {
    if (windowWidth >= 1100) return {4, 1.5};
    return {2, 1.32};
}

void ParentDashboardPage::build(bool wide, QVBoxLayout* column) {
    const int gap = wide ? kGapWide : kGapNarrow;
    // No schedule callback: the banner's button is drawn and does not react.
    hero_ = new DashHeroBanner({greetingFor(SessionCubit::instance().state().firstName()),
                                QStringLiteral("Here's how ") + childFirstName +
                                    QStringLiteral(" is progressing this week."),
                                std::nullopt, std::nullopt, {}, !wide});
    column->addWidget(hero_);
    column->addWidget(dashGap(gap));
    column->addWidget(childCard());
    column->addWidget(dashGap(gap));
    // The same counters move into each new column; place() restores their visibility, which a
    // plain addWidget() would not.
    place(live_, column);

    QList<QWidget*> cards;
    for (const StatRow& s : kStats) cards << dashboard_samples::statCard(s);
    // Gives the grid its columns for the current window at once; the watcher below applies the
    // same rule to later widths.
    const auto [columns, aspect] = statGridFor(ResponsiveHelper::windowWidth(this));
    stats_ = new DashColumnsGrid(cards, columns, aspect);
    followWindowWidth(stats_, &ParentDashboardPage::statGridFor);
    column->addWidget(stats_);
    column->addWidget(dashGap(gap));

    if (wide) {
        // Chart and messages share the row 3 to 2, so the chart gets three fifths of the width
        // they divide.
        column->addWidget(new DashRatioRow({new PerformanceChart, messages()}, {3, 2}, 20));
    } else {
        column->addWidget(new PerformanceChart);
        column->addWidget(dashGap(gap));
        column->addWidget(messages());
    }
}
