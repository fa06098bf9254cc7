/*
 * Builds a calendar page from constants: a month card and an agenda card, handed to the scaffold
 * as one row that stacks or splits by width. The agenda's rows come from kEvents, while the dots
 * in the month grid come from carriesEvent(), so the two have to be changed together. The day
 * cells paint themselves and take their selected and event flags once, at construction.
 */
#include "features/calendar/presentation/pages/calendar_page.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;

namespace {

struct Event {
    int day;
    const char* title;
    const char* time;
    QColor color;
};

// Listed in the order the agenda shows them; nothing sorts them by day. The titles hold non-ASCII
// characters and are therefore read with fromUtf8.
const Event kEvents[] = {
    {25, "Science Lesson \u2014 JHS 2", "08:00 AM", palette::accent},
    {25, "Staff Meeting", "02:00 PM", palette::amber},
    {26, "Math Class \u2014 JHS 2", "10:00 AM", palette::blue},
    {27, "Assignment Due: Algebra Quiz", "All day", palette::teal},
    {28, "Parent Meeting", "04:00 PM", palette::violet},
};

// The month's own facts: June 2026 begins on a Monday and has 30 days.
const QString kMonthTitle = QStringLiteral("June 2026");
constexpr int kDays = 30;
constexpr int kSelectedDay = 25;
// Both ends count: 25 and 28 get a dot, 24 and 29 do not. The range covers the days used in
// kEvents.
bool carriesEvent(int day) { return day >= 25 && day <= 28; }

// One day of the grid: the number over a small dot, on the brand gradient
// when selected. No action.
class DayCell : public QWidget {
public:
    DayCell(int day, bool selected, bool hasEvent) : day_(day), selected_(selected), hasEvent_(hasEvent) {
        setMinimumSize(24, 24);
        ui::setAccessibleRole(this, QAccessible::Cell);
        setAccessibleName(QString::number(day_));
        // The dot and the gradient are only painted, so the description and the selected state are
        // what tell a screen reader about them.
        if (hasEvent_) setAccessibleDescription(QStringLiteral("Has events"));
        ui::setAccessibleSelected(this, selected_);
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (selected_) ui::paintRoundedRect(p, r, 12, ui::brandGradient(r));
        const QFont font = dash::text(dash::type::label, selected_ ? 800 : 600).resolve().font(currentTextScale());
        const double textHeight = QFontMetricsF(font).height();
        const double dot = 5, gap = 3;
        // Centres number, gap and dot as one block, with the dot's room counted even on days
        // without events so that numbers in a row line up. In a cell 40 high with text 16 high,
        // the block is 16 + 3 + 5 = 24, the top is 20 - 12 = 8, and the dot sits from 27 to 32.
        const double top = r.center().y() - (textHeight + gap + dot) / 2;
        p.setFont(font);
        p.setPen(selected_ ? QColor(Qt::white) : currentTheme().colors.onSurface);
        p.drawText(QRectF(r.left(), top, r.width(), textHeight), Qt::AlignCenter, QString::number(day_));
        if (!hasEvent_) return;  // the dot's space stays empty
        // Without this the text pen would outline the dot and make it larger than 5.
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? QColor(Qt::white) : palette::accent);
        p.drawEllipse(QRectF(r.center().x() - dot / 2, top + textHeight + gap, dot, dot));
    }

private:
    int day_;
    bool selected_, hasEvent_;
};

// A month chevron: an outlined square with the muted chevron. No action.
class NavButton : public ui::Tappable {
public:
    NavButton(const QString& icon, const QString& name) {
        setFixedSize(34, 34);
        setCornerRadius(10);
        setAccessibleName(name);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new ui::Icon(icon, 20, dash::mutedColor(), this), 0, Qt::AlignCenter);
    }

protected:
    void paintContent(QPainter& p) override {
        // Inset by half a pixel so that the 1-wide outline falls wholly inside the 34 by 34
        // square.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, Qt::transparent,
                             dash::divider(currentTheme()), 1);
    }
};

DashCard* monthCard() {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(dashLabel(kMonthTitle, dash::text(dash::type::panelTitle, 800).withLetterSpacing(-0.3), Label::Overflow::Ellipsis), 1);
    head->addWidget(new NavButton(QStringLiteral("chevron_left_rounded"), QStringLiteral("Previous month")));
    head->addWidget(new NavButton(QStringLiteral("chevron_right_rounded"), QStringLiteral("Next month")));
    col->addLayout(head);
    col->addSpacing(18);

    // Shared by the weekday names and the day grid; with different gaps the names would drift away
    // from their columns.
    constexpr int gap = 6;
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(gap);
    for (const char* d : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        auto* l = dashLabel(QString::fromLatin1(d), dash::text(dash::type::secondary, 700, dash::mutedColor()), Label::Overflow::Clip);
        l->setAlignment(Qt::AlignCenter);
        // Ignoring the text's own width leaves the equal stretch to decide, so all seven columns
        // come out the same width however long the names are.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        weekdays->addWidget(l, 1);
    }
    col->addLayout(weekdays);
    col->addSpacing(10);

    QList<QWidget*> cells;
    // Day 1 can be the first cell because the month begins on a Monday; another month would need
    // blank cells in front. Day 25 has index 24, which is row 3, column 3 counting from zero: the
    // Thursday of the fourth week.
    for (int day = 1; day <= kDays; ++day) cells << new DayCell(day, day == kSelectedDay, carriesEvent(day));
    auto* grid = new DashColumnsGrid(cells, 7, 1.1);
    grid->grid()->setGap(gap);
    col->addWidget(grid);
    return new DashCard(body);
}

QWidget* agendaRow(const Event& e) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto* bar = new DashIconTile(QString(), 4, 2, 0, e.color, 1.0);
    bar->setFixedSize(4, 38);
    box->addWidget(bar, 0, Qt::AlignVCenter);
    auto* texts = dashColumn({dashLabel(QString::fromUtf8(e.title), dash::text(dash::type::label, 700), Label::Overflow::Ellipsis),
                              dashLabel(QStringLiteral("Jun ") + QString::number(e.day) + QStringLiteral(" \u00B7 ") +
                                            QString::fromUtf8(e.time),
                                        dash::text(dash::type::meta, 500, dash::mutedColor()), Label::Overflow::Ellipsis)},
                             2);
    // Keeps a long title from widening the card: the texts take what the bar leaves, and the
    // ellipsis cuts the rest.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(texts, 1);
    return row;
}

DashCard* agendaCard() {
    QList<QWidget*> items{new DashSectionHeader(QStringLiteral("Upcoming"))};
    // The gap goes before each event, so it also parts the heading from the first one and leaves
    // none after the last.
    for (const Event& e : kEvents) items << dashGap(14) << agendaRow(e);
    return new DashCard(dashColumn(items));
}

}  // namespace

// The cards are built as arguments, before the base class exists, which is why their builders are
// free functions and not members of the page.
CalendarPage::CalendarPage(QWidget* parent)
    : DashScaffold({new DashBreakpointRow({monthCard(), agendaCard()}, sideBySideFrom, {3, 2}, 20, 20,
                                          DashBreakpointRow::RowHeights::own)},
                   new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("New Event")), parent) {}
