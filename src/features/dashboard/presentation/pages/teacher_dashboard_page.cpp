/*
 * Builds the teacher's page from constant tables in one of two layouts, and greets by the hour of
 * the app's clock. build() picks buildWide or buildNarrow, and both replace hero_ and stats_;
 * widthChanged() then refreshes the greeting and, in the narrow layout, the grid's columns. The
 * helpers above the class return new widgets on each call, so both layouts can draw on the same
 * tables. QuickActionPanel and InnerScroll serve the wide layout, where the cards of one band
 * share a fixed height.
 */
#include "features/dashboard/presentation/pages/teacher_dashboard_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/ui/label.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using ui::Label;

namespace {

// One fixed statistic card: no trend, a flat line of zeros.
struct Stat {
    const char* label;
    const char* value;
    const char* icon;
    QColor color;
    const char* caption;
};

// Eight cards fill rows of five and three when wide, of three, three and two at three columns, and
// four rows of two at two columns.
const Stat kStats[] = {
    {"Total Students", "0", "groups_rounded", dash::accent, "vs last month"},
    {"Active Classes", "0", "menu_book_rounded", dash::blue, "vs last month"},
    {"Assignments", "0", "assignment_rounded", dash::amber, "this week"},
    {"Attendance Today", "\u2014", "check_circle_rounded", dash::green, "vs yesterday"},
    {"AI Credits", "0", "auto_awesome_rounded", dash::violet, "vs last month"},
    {"Marketplace Earnings", "$0", "workspace_premium_rounded", dash::teal, "vs last month"},
    {"Study Time", "0h", "schedule_rounded", dash::blue, "vs yesterday"},
    {"Lesson Completion", "\u2014", "emoji_events_rounded", dash::red, "vs last month"},
};

struct Lesson {
    const char* time;
    const char* title;
    const char* subtitle;
    const char* icon;
    QColor color;
    // Set by hand per row and not compared with the time, which is display text that nothing here
    // parses.
    ScheduleStatus status;
};

const Lesson kSchedule[] = {
    {"08:00 AM", "Science Lesson", "JHS 2 Science \u00B7 28 Students", "science_rounded", dash::accent,
     ScheduleStatus::inProgress},
    {"10:00 AM", "Math Class", "JHS 2 Mathematics \u00B7 26 Students", "calculate_rounded", dash::amber,
     ScheduleStatus::upcoming},
    {"01:00 PM", "English Language", "JHS 1 English \u00B7 22 Students", "menu_book_rounded", dash::teal,
     ScheduleStatus::upcoming},
    {"02:00 PM", "Staff Meeting", "General \u00B7 All Staff", "groups_rounded", dash::violet, ScheduleStatus::meeting},
    {"04:00 PM", "Parent Meeting", "General \u00B7 10 Parents", "family_restroom_rounded", dash::blue,
     ScheduleStatus::upcoming},
};

struct Action {
    const char* icon;
    const char* label;
    QColor color;
};

// Keep this to six entries: QuickActionPanel lays out three rows of two, and a seventh tile would
// start one gap below its bottom edge.
const Action kActions[] = {
    {"add_box_rounded", "Create Class", dash::accent},
    {"person_add_alt_1_rounded", "Add Student", dash::teal},
    {"assignment_add", "New Assignment", dash::blue},
    {"upload_file_rounded", "Upload Resource", dash::violet},
    {"forum_rounded", "Send Message", dash::green},
    {"fact_check_rounded", "Take Attendance", dash::amber},
};

struct Assignment {
    const char* title;
    const char* subtitle;
    QColor color;
    // The part of the circle to draw, from 0 to 1. The counts in subtitle are plain text and take
    // no part in it.
    double ring;
};

const Assignment kAssignments[] = {
    {"Photosynthesis Worksheet", "JHS 2 Science \u00B7 12/28 Submitted", dash::teal, 0.85},
    {"Algebra Basics Quiz", "JHS 2 Mathematics \u00B7 20/26 Submitted", dash::accent, 0.77},
    {"Essay: My Community", "JHS 1 English \u00B7 8/22 Submitted", dash::amber, 0.36},
};

struct Progress {
    const char* name;
    const char* subtitle;
    double progress;
    QColor color;
};

const Progress kProgress[] = {
    {"JHS 2 Science", "28 Students", 0.75, dash::teal},
    {"JHS 1 English", "22 Students", 0.9, dash::blue},
    {"JHS 2 Mathematics", "26 Students", 0.6, dash::accent},
    {"JHS 3 Integrated Science", "30 Students", 0.4, dash::violet},
};

const QString kSubtitle = QStringLiteral("Welcome to Quorvin \u2014 set up your classes to get started.");
const QString kQuote = QStringLiteral("Education is not preparation for life; education is life itself.");
const QString kAuthor = QStringLiteral("\u2014 John Dewey");

constexpr int kGapWide = 24, kGapNarrow = 20, kHeaderGap = 12;

QList<QWidget*> statCards() {
    QList<QWidget*> cards;
    for (const Stat& s : kStats) {
        // The labels and values go through fromUtf8 because some hold characters beyond ASCII,
        // such as the dash; the icon names are plain ASCII. The empty string and false stand for a
        // card without a trend.
        cards << new DashStatCard({QString::fromLatin1(s.icon), s.color, QString::fromUtf8(s.label),
                                   QString::fromUtf8(s.value), QString(), false, QString::fromUtf8(s.caption),
                                   std::vector<double>(7, 0.0)});
    }
    return cards;
}

QList<QWidget*> scheduleTiles() {
    QList<QWidget*> tiles;
    for (const Lesson& l : kSchedule) {
        tiles << new ScheduleTile(QString::fromLatin1(l.time), QString::fromUtf8(l.title), QString::fromUtf8(l.subtitle),
                                  QString::fromLatin1(l.icon), l.color, l.status);
    }
    return tiles;
}

// Keeps the concrete tile type because QuickActionPanel asks each tile for contentHeightForWidth,
// which QWidget does not have.
QList<QuickActionTile*> actionTiles() {
    QList<QuickActionTile*> tiles;
    // Drawn live, with nothing behind them yet.
    for (const Action& a : kActions)
        tiles << new QuickActionTile(QString::fromLatin1(a.icon), QString::fromUtf8(a.label), a.color,
                                     ui::Tappable::doNothing);
    return tiles;
}

DashSectionHeader* viewAllHeader(const QString& title) {
    return new DashSectionHeader(title, QStringLiteral("View all"));
}

// The schedule list of the wide band: scrolls inside its card, and asks for
// little height so the band keeps its own.
class InnerScroll : public QScrollArea {
public:
    // A scroll area's own hint grows with its content; this constant keeps a long list from asking
    // for a taller band.
    QSize sizeHint() const override { return {200, 80}; }
    QSize minimumSizeHint() const override { return {0, 40}; }
};

// The wide layout's quick actions: three rows of two tiles, 12 apart, each
// tile stretched to its row.
class QuickActionPanel : public QWidget {
public:
    // The panel has no layout, so it parents the tiles itself and places them in resizeEvent. The
    // loop must read tiles_, since the parameter has been moved from.
    explicit QuickActionPanel(QList<QuickActionTile*> tiles) : tiles_(std::move(tiles)) {
        for (QuickActionTile* t : tiles_) t->setParent(this);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Tells a parent layout that the height depends on the width; Expanding lets the panel
        // grow beyond that height to fill the card.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    // The tallest tile sets the height of all three rows. For a width of 240 each tile gets (240 -
    // 12) / 2 = 114; if the tallest needs 80 there, the panel asks for 3 * 80 + 2 * 12 = 264.
    int heightForWidth(int width) const override {
        // Below a width of 14 the division gives zero or less, so the tiles are asked about a
        // width of at least 1.
        const int tileW = std::max(1, (width - gap) / 2);
        int row = 0;
        for (QuickActionTile* t : tiles_) row = std::max(row, t->contentHeightForWidth(tileW));
        return 3 * row + 2 * gap;
    }
    // No real width is known yet, so the height is worked out for a nominal 240.
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(240)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int tileW = (width() - gap) / 2;
        // Kept as a fraction so that leftover pixels are shared out instead of lost at the bottom.
        const double rowH = (height() - 2.0 * gap) / 3.0;
        for (int i = 0; i < tiles_.size(); ++i) {
            const int r = i / 2, c = i % 2;
            // Rounds both edges and takes the height from their difference, so errors don't add
            // up. At a height of 265 rowH is 80.33: the rows run 0 to 80, 92 to 173 and 185 to
            // 265, ending exactly at the bottom edge with both gaps still 12.
            const int top = int(std::round(r * (rowH + gap)));
            const int bottom = int(std::round(r * (rowH + gap) + rowH));
            // An odd width goes to the second tile, so the gap stays 12.
            tiles_[i]->setGeometry(c == 0 ? 0 : tileW + gap, top, c == 0 ? tileW : width() - tileW - gap, bottom - top);
        }
    }

private:
    static constexpr int gap = 12;
    QList<QuickActionTile*> tiles_;
};

// The progress badge of an assignment row: a 4-pixel ring and the percentage.
class RingPercent : public QWidget {
public:
    // Clamped once here, so the accessible name, the arc and the printed text all work from the
    // same value between 0 and 1.
    RingPercent(double value, const QColor& color) : value_(std::clamp(value, 0.0, 1.0)), color_(color) {
        setFixedSize(44, 44);
        setAccessibleName(dash::percentText(value_));
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the pen's width, which keeps the whole stroke inside the 44-pixel widget;
        // the ring's centre line is 40 across.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(dash::withAlpha(color_, 0.14), 4));
        p.drawEllipse(ring);
        QPen arc(color_, 4);
        // The default square cap would lengthen the arc by half the pen's width at each end and
        // show more than the value.
        arc.setCapStyle(Qt::FlatCap);
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise, hence the start at 90 * 16 and the negative span. A value of 0.36
        // gives 0.36 * 5760 = 2073.6, so a span of -2074.
        p.setPen(arc);
        // From twelve o'clock, clockwise.
        p.drawArc(ring, 90 * 16, -int(std::round(value_ * 360 * 16)));
        // Resolved on each paint, so the percentage uses the text scale in force at that moment.
        p.setFont(dash::text(dash::type::overline, 800).resolve().font(currentTextScale()));
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignCenter, dash::percentText(value_));
    }

private:
    double value_;
    QColor color_;
};

QWidget* assignmentRow(const Assignment& a) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(new DashIconTile(QStringLiteral("description_rounded"), 40, 11, 20, a.color, 0.12), 0,
                   Qt::AlignVCenter);
    // Only this column stretches, which pushes the ring to the right edge and lines the rings up
    // from row to row.
    box->addWidget(dashColumn({dashLabel(QString::fromUtf8(a.title), dash::text(dash::type::body, 700)),
                               dashLabel(QString::fromUtf8(a.subtitle), dash::text(dash::type::secondary, 400, dash::mutedColor()))},
                              2),
                   1, Qt::AlignVCenter);
    box->addWidget(new RingPercent(a.ring, a.color), 0, Qt::AlignVCenter);
    return row;
}

QWidget* recentAssignments() {
    QList<QWidget*> items{viewAllHeader(QStringLiteral("Recent Assignments")), dashGap(16)};
    for (const Assignment& a : kAssignments) {
        // The gap follows every row, the last one too, where it sets the tip apart from the list.
        items << assignmentRow(a) << dashGap(14);
    }
    items << dashLabel(QStringLiteral("Tip: nudge students who haven't submitted yet."),
                       dash::text(dash::type::secondary, 400, dash::mutedColor()));
    auto* col = dashColumn(items);
    static_cast<QVBoxLayout*>(col->layout())->addStretch(1);
    return new DashCard(col);
}

QWidget* classProgress() {
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Class Progress Overview"), QStringLiteral("View report")),
                          dashGap(16)};
    for (const Progress& pr : kProgress)
        items << new ClassProgressRow(QString::fromUtf8(pr.name), QString::fromUtf8(pr.subtitle), pr.progress,
                                      pr.color);
    auto* col = dashColumn(items);
    static_cast<QVBoxLayout*>(col->layout())->addStretch(1);
    return new DashCard(col);
}

}  // namespace

// No session signal is connected here, unlike on the student and school pages; widthChanged() is
// where the banner gets a new title.
TeacherDashboardPage::TeacherDashboardPage(QWidget* parent) : RoleDashboardFrame(parent) { start(); }

QString TeacherDashboardPage::greetingFor(const QString& firstName, int hour) {
    // The first match wins, so the hours after midnight count as morning: 3 gives "Good morning",
    // 12 and 16 "Good afternoon", 17 "Good evening".
    const QString salutation = hour <= 11   ? QStringLiteral("Good morning")
                               : hour <= 16 ? QStringLiteral("Good afternoon")
                                            : QStringLiteral("Good evening");
    const QString name = firstName.trimmed();
    const QString wave = QStringLiteral("! \U0001F44B");
    // A name of blanks only is empty after trimming and takes the form without a comma.
    return name.isEmpty() ? salutation + wave : salutation + QStringLiteral(", ") + name + wave;
}

// At three columns a card 210 wide is 150 high. Two columns and anything lower fall through to the
// last ratio.
double TeacherDashboardPage::statAspectFor(int columns) {
    if (columns >= 5) return 1.55;
    if (columns == 4) return 1.45;
    if (columns == 3) return 1.4;
    return 1.32;
}

QString TeacherDashboardPage::greeting() const {
    // Converted to local time before the hour is taken, as greetingFor's limits are meant for the
    // user's own day. The clock comes from the app, so the greeting follows whatever Clock is
    // registered there.
    const QDateTime now = QuorvinApp::current().get<Clock>().now().toLocalTime();
    return greetingFor(SessionCubit::instance().state().firstName(), now.time().hour());
}

void TeacherDashboardPage::build(bool wide, QVBoxLayout* column) {
    if (wide) buildWide(column);
    else buildNarrow(column);
}

void TeacherDashboardPage::widthChanged(int width) {
    // The greeting is worked out anew whenever the page lays itself out.
    if (hero_) hero_->setTitle(greeting());
    // The wide grid keeps its five columns. In the narrow layout 719 gives two columns at 1.32 and
    // 720 three at 1.4; both numbers must change together to keep the cards' proportions.
    if (stats_ && !isWide()) {
        const int c = narrowColumnsFor(width);
        stats_->setColumns(c, statAspectFor(c));
    }
}

void TeacherDashboardPage::buildNarrow(QVBoxLayout* column) {
    hero_ = new DashHeroBanner({greeting(), kSubtitle, std::nullopt, std::nullopt, ui::Tappable::doNothing, true});
    column->addWidget(hero_);
    column->addWidget(dashGap(kGapNarrow));
    // The null check makes sure that a later narrow build reuses the widget and that keep() is
    // called once; a page that has only been wide never makes it.
    if (!live_) {
        live_ = new LiveDashboardStats;
        keep(live_);
    }
    place(live_, column);
    // Two columns are just the starting point; widthChanged() sets the number that fits the page.
    stats_ = new DashColumnsGrid(statCards(), 2, statAspectFor(2));
    column->addWidget(stats_);
    column->addWidget(dashGap(kGapNarrow));

    column->addWidget(viewAllHeader(QStringLiteral("Today's Schedule")));
    column->addWidget(dashGap(kHeaderGap));
    auto* list = dashColumn(scheduleTiles());
    column->addWidget(new DashCard(list));
    column->addWidget(dashGap(kGapNarrow));

    column->addWidget(new AiAssistantCard([] { Router::instance().go(QStringLiteral("/ai-studio")); }));
    column->addWidget(dashGap(kGapNarrow));
    column->addWidget(new PerformanceChart);
    column->addWidget(dashGap(kGapNarrow));

    column->addWidget(new DashSectionHeader(QStringLiteral("Quick Actions")));
    column->addWidget(dashGap(kHeaderGap));
    QList<QWidget*> tiles;
    // A list of QuickActionTile pointers doesn't convert to a list of QWidget pointers, so they
    // are copied over one at a time.
    for (QuickActionTile* t : actionTiles()) tiles << t;
    column->addWidget(new DashColumnsGrid(tiles, 3, 0.92));
}

void TeacherDashboardPage::buildWide(QVBoxLayout* column) {
    hero_ = new DashHeroBanner({greeting(), kSubtitle, kQuote, kAuthor, ui::Tappable::doNothing, false});
    column->addWidget(hero_);
    column->addWidget(dashGap(kGapWide));
    stats_ = new DashColumnsGrid(statCards(), 5, statAspectFor(5));
    column->addWidget(stats_);
    column->addWidget(dashGap(kGapWide));

    // The band: chart, schedule and quick actions, 5 : 4 : 3, 360 high.
    auto* scheduleBody = new QWidget;
    auto* scheduleCol = new QVBoxLayout(scheduleBody);
    scheduleCol->setContentsMargins(0, 0, 0, 0);
    scheduleCol->setSpacing(0);
    scheduleCol->addWidget(viewAllHeader(QStringLiteral("Today's Schedule")));
    scheduleCol->addSpacing(kHeaderGap);
    auto* scroll = new InnerScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list take the viewport's width. Without it the list would keep its own size, and
    // with the horizontal bar off a wider one would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = dashColumn(scheduleTiles());
    // Keeps the tiles at the top when the viewport is taller than the list.
    static_cast<QVBoxLayout*>(list->layout())->addStretch(1);
    scroll->setWidget(list);
    // Must follow setWidget(), which turns automatic background filling on for the widget it
    // receives; set earlier, it would be undone and the list would cover the card's surface.
    list->setAutoFillBackground(false);
    scheduleCol->addWidget(scroll, 1);

    auto* quickBody = new QWidget;
    auto* quickCol = new QVBoxLayout(quickBody);
    quickCol->setContentsMargins(0, 0, 0, 0);
    quickCol->setSpacing(0);
    quickCol->addWidget(dashLabel(QStringLiteral("Quick Actions"), dash::text(dash::type::sectionTitle, 800)));
    quickCol->addSpacing(14);
    // The stretch gives the panel all the height under the title, which its resizeEvent divides
    // among the three rows.
    quickCol->addWidget(new QuickActionPanel(actionTiles()), 1);

    column->addWidget(new DashRatioRow({new PerformanceChart, new DashCard(scheduleBody), new DashCard(quickBody)},
                                       {5, 4, 3}, 20, 360));
    column->addWidget(dashGap(kGapWide));
    column->addWidget(new DashRatioRow({recentAssignments(), classProgress()}, {1, 1}, 20));
}
