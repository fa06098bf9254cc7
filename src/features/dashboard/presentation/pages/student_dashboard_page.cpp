/*
 * Composes the student's page from fixed sample tables, the session's first name and one
 * long-lived live widget. The constructor makes that widget and subscribes to the session before
 * start(); build() then places it between the banner and the statistic grid. The anonymous helpers
 * turn the tables into cards, which sit side by side when wide and stacked otherwise. hero_ and
 * stats_ point at the widgets of the latest build(), which is how the session handler finds the
 * banner to retitle.
 */
#include "features/dashboard/presentation/pages/student_dashboard_page.h"

#include "core/responsive/responsive_helper.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "features/dashboard/presentation/pages/dashboard_samples.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include <QVBoxLayout>

using dashboard_samples::StatRow;
using ui::Label;

namespace {

// The numbers in braces are the points of each card's small line; they are written by hand and not
// derived from the value or the change beside them.
const StatRow kStats[] = {
    {"Courses Enrolled", "12", "menu_book_rounded", dash::accent, "2", true, {2, 3, 3.4, 4, 4.2, 5, 5.4}, "this term"},
    {"Lessons Completed", "87", "check_circle_rounded", dash::green, "14%", true, {2, 2.8, 3, 3.6, 3.4, 4, 4.6},
     "vs last month"},
    {"Study Hours", "156", "schedule_rounded", dash::blue, "8%", true, {3, 3.2, 2.8, 3.6, 3.4, 3.8, 4}, "this month"},
    {"Day Streak", "12", "local_fire_department_rounded", dash::amber, "3", true, {2, 2.4, 3, 3.4, 3.2, 4, 4.6},
     "days"},
    {"Avg. Score", "82%", "bar_chart_rounded", dash::violet, "6%", true, {3, 3.4, 3.2, 3.8, 3.6, 4, 4.2}, "this term"},
    {"Certificates", "8", "workspace_premium_rounded", dash::teal, "1", true, {2, 2.6, 3, 2.8, 3.6, 3.4, 4.2},
     "earned"},
};

struct Course {
    const char* subject;
    const char* title;
    // A fraction from 0 to 1, not a percentage: 0.68 stands for 68 percent.
    double progress;
    QColor color;
};

const Course kCourses[] = {
    {"Biology", "Photosynthesis in Plants", 0.68, dash::teal},
    {"Mathematics", "Linear Equations", 0.45, dash::accent},
    {"English", "Persuasive Writing", 0.82, dash::blue},
};

const QString kSubtitle = QStringLiteral("You have 3 live classes today and 5 lessons to complete.");
const QString kQuote =
    QStringLiteral("The beautiful thing about learning is that no one can take it away from you.");
const QString kAuthor = QStringLiteral("\u2014 B.B. King");

constexpr int kGapWide = 24, kGapNarrow = 20, kHeaderGap = 16;

// A "Continue Learning" row: a tinted play tile, the title with its
// percentage, the subject and the progress bar.
QWidget* courseRow(const Course& c) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(new DashIconTile(QStringLiteral("play_circle_fill_rounded"), 44, 12, 24, c.color, 0.12), 0,
                   Qt::AlignVCenter);
    // Title, subject and bar share one column, which takes all the width left by the 44-pixel tile
    // and the 12-pixel spacing.
    auto* texts = new QWidget;
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The title has the stretch and is cut with an ellipsis when space runs short, which leaves
    // the percentage beside it its room.
    head->addWidget(dashLabel(QString::fromUtf8(c.title), dash::text(dash::type::label, 700), Label::Overflow::Ellipsis), 1);
    head->addWidget(dashLabel(dash::percentText(c.progress), dash::text(dash::type::meta, 700, dash::readableColor(c.color)), Label::Overflow::Clip));
    col->addLayout(head);
    col->addSpacing(2);
    col->addWidget(dashLabel(QString::fromUtf8(c.subject), dash::text(dash::type::secondary, 400, dash::mutedColor()),
                             Label::Overflow::Ellipsis));
    col->addSpacing(8);
    // Text and bar are fed the same c.progress, so they can't disagree about a course.
    col->addWidget(new DashProgressBar(c.progress, c.color, 6, 6, 0.12));
    box->addWidget(texts, 1, Qt::AlignVCenter);
    return row;
}

QWidget* continueLearning() {
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Continue Learning"), QStringLiteral("View all")),
                          dashGap(kHeaderGap)};
    bool first = true;
    for (const Course& c : kCourses) {
        // Gaps go between rows only, none before the first or after the last: three courses give
        // two gaps, so the column holds seven items with the header and its own gap.
        if (!first) items << dashGap(16);
        items << courseRow(c);
        first = false;
    }
    auto* col = dashColumn(items);
    // Beside a taller schedule card the spare height collects in this stretch instead of spreading
    // the rows apart. The cast relies on dashColumn laying its widget out with a QVBoxLayout.
    static_cast<QVBoxLayout*>(col->layout())->addStretch(1);
    return new DashCard(col);
}

// The times and statuses are constants: no clock is read here, so the first tile stays in progress
// all day. Tiles follow one another without added gaps, unlike the course rows.
QWidget* schedule() {
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Today's Schedule"), QStringLiteral("View all")),
                          dashGap(kHeaderGap)};
    items << new ScheduleTile(QStringLiteral("08:00 AM"), QStringLiteral("Biology \u2014 Live Class"),
                              dashboard_samples::teacher1, QStringLiteral("science_rounded"), dash::teal,
                              ScheduleStatus::inProgress);
    items << new ScheduleTile(QStringLiteral("10:00 AM"), QStringLiteral("Algebra Basics"), dashboard_samples::teacher2,
                              QStringLiteral("calculate_rounded"), dash::accent, ScheduleStatus::upcoming);
    items << new ScheduleTile(QStringLiteral("01:00 PM"), QStringLiteral("English Grammar"),
                              dashboard_samples::teacher3, QStringLiteral("menu_book_rounded"), dash::blue,
                              ScheduleStatus::upcoming);
    auto* col = dashColumn(items);
    static_cast<QVBoxLayout*>(col->layout())->addStretch(1);
    return new DashCard(col);
}

}  // namespace

StudentDashboardPage::StudentDashboardPage(QWidget* parent) : RoleDashboardFrame(parent) {
    // Has to exist before start(), because build() places it and the header gives live_ no initial
    // value.
    live_ = new LiveDashboardStats;
    keep(live_);
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] {
        if (hero_) hero_->setTitle(greetingFor(SessionCubit::instance().state().firstName()));
    });
    // Comes last, and from this constructor, so that a virtual call made by the base reaches this
    // class's build() with live_ already set.
    start();
}

// The name goes in as it is, untrimmed; an empty one leaves "Good morning, ! 👋".
QString StudentDashboardPage::greetingFor(const QString& firstName) {
    return QStringLiteral("Good morning, ") + firstName + QStringLiteral("! \U0001F44B");
}

// The second number is width over height, so a larger ratio makes flatter cards: at 1.55 a card
// 310 wide is 200 high, at 1.32 one 165 wide is 125 high.
std::pair<int, double> StudentDashboardPage::statGridFor(int windowWidth) {
    if (windowWidth >= 1100) return {5, 1.55};
    if (windowWidth >= 720) return {3, 1.4};
    return {2, 1.32};
}

void StudentDashboardPage::build(bool wide, QVBoxLayout* column) {
    const int gap = wide ? kGapWide : kGapNarrow;
    DashHeroBanner::Fields hero{greetingFor(SessionCubit::instance().state().firstName()), kSubtitle, std::nullopt,
                                std::nullopt, [] { Router::instance().go(QStringLiteral("/live-classes")); }, !wide};
    // Quote and author stay nullopt in the narrow layout. They are filled in before the fields are
    // moved into the banner, after which hero must not be read.
    if (wide) {
        hero.quote = kQuote;
        hero.author = kAuthor;
    }
    hero_ = new DashHeroBanner(std::move(hero));
    column->addWidget(hero_);
    column->addWidget(dashGap(gap));
    // The same live_ widget is handed over on every call, whereas the other widgets here are made
    // anew.
    place(live_, column);

    QList<QWidget*> cards;
    for (const StatRow& s : kStats) cards << dashboard_samples::statCard(s);
    // The columns come from the window's width and not from the wide flag, so the two choices are
    // made separately.
    const auto [columns, aspect] = statGridFor(ResponsiveHelper::windowWidth(this));
    stats_ = new DashColumnsGrid(cards, columns, aspect);
    followWindowWidth(stats_, &StudentDashboardPage::statGridFor);
    column->addWidget(stats_);
    column->addWidget(dashGap(gap));

    if (wide) {
        column->addWidget(new DashRatioRow({continueLearning(), schedule()}, {3, 2}, 20));
    } else {
        column->addWidget(continueLearning());
        column->addWidget(dashGap(gap));
        column->addWidget(schedule());
    }
    column->addWidget(dashGap(gap));
    column->addWidget(new PerformanceChart);
}
