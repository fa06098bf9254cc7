/*
 * Builds the lesson planner from a fixed table of lessons. The constructor hands DashScaffold the
 * widgets from lessonColumn(), which walks samples() and has lessonCard() turn each row into a
 * card. A lesson's accent runs through its card, as the gradient of the day tile and the tint of
 * the objective chips, while the status chip takes its colour from statusColor(). The page object
 * keeps no data of its own after that: what a card shows is fixed when it is built.
 */
#include "features/lesson_planner/presentation/pages/lesson_planner_page.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using ui::Label;

namespace {

// The tile's colour for a lesson's accent: the status colours white does not
// read on give way to their darker fills.
QColor dayFill(const QColor& accent) {
    // The match is on the exact QColor, so a shade that is merely close to one of these three is
    // not swapped and goes on unchanged.
    if (accent == palette::blue) return palette::blueFill;
    if (accent == palette::teal) return palette::tealFill;
    if (accent == palette::amber) return palette::amberFill;
    return accent;
}

// The day of a lesson in white on the accent's diagonal gradient.
class DayTile : public QWidget {
public:
    // The accent passes through dayFill() before it is stored, so paintEvent() works with the
    // darker fill and never sees the raw colour.
    DayTile(const QString& day, const QColor& accent) : day_(day), accent_(dayFill(accent)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The day is painted by hand and there is no child label, so the role and the name are
        // what give a screen reader the text.
        ui::setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(day_);
        dash::followTheme(this);
    }

    // 56 square, wider where a large text scale needs it.
    QSize sizeHint() const override {
        // The text's width, rounded up, plus 16 (8 a side), and at least 56. A text 38.2 wide
        // gives 39 + 16 = 55, so the side is 56; one 50.5 wide gives 51 + 16 = 67.
        const int side = std::max(56, int(std::ceil(QFontMetricsF(dayFont()).horizontalAdvance(day_))) + 16);
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, 15, dash::accentGradient(r, accent_, 0.15));
        // Must be the font sizeHint() measures with, or the day could outgrow its tile.
        p.setFont(dayFont());
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, day_);
    }

private:
    // Worked out at each call and not stored, so a changed text scale counts from the next
    // measurement or paint.
    static QFont dayFont() { return dash::text(dash::type::label, 800).resolve().font(currentTextScale()); }

    QString day_;
    QColor accent_;
};

// An objective: a check and the text in the accent on a pale tint of it.
class ObjectiveChip : public QWidget {
public:
    ObjectiveChip(const QString& text, const QColor& accent) : accent_(accent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 12, 6);
        row->setSpacing(6);
        row->addWidget(
            new ui::Icon(QStringLiteral("check_circle_rounded"), 15, dash::readableColor(accent_, 0.10, 3), this));
        // The 0.10 given to readableColor() here and for the icon is the same figure as the tint's
        // opacity in paintEvent(); change them together, or the colours are picked for another
        // background.
        row->addWidget(dashLabel(text, dash::text(dash::type::meta, 600, dash::readableColor(accent_, 0.10)), Label::Overflow::Ellipsis, this));
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::paintRoundedRect(p, rect(), 10, dash::withAlpha(accent_, 0.10));
    }

private:
    QColor accent_;
};

// Puts the day tile on the left and a column on the right: title and status, class and time, then
// the objectives. The new card has no parent here; the caller places it.
DashCard* lessonCard(const LessonPlannerPage::Lesson& l) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new DayTile(l.day, l.accent), 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    // The gaps between the lines differ (4, 12, 8), so the layout's own spacing is off and each
    // gap is added by hand.
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* title = dashLabel(l.title, dash::text(dash::type::itemTitle, 800), Label::Overflow::Ellipsis);
    // With Ignored the title's natural width does not count, so a long title ends in an ellipsis
    // and neither widens the card nor squeezes the status chip. The stretch of 1 then gives it the
    // rest of the line.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    head->addWidget(new DashStatusChip(l.status, LessonPlannerPage::statusColor(l.status)), 0, Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(4);
    col->addWidget(dashLabel(l.classLabel + QStringLiteral(" \u00B7 ") + l.time, dash::text(dash::type::meta, 500, dash::mutedColor()),
                             Label::Overflow::Ellipsis));
    col->addSpacing(12);
    col->addWidget(dashLabel(QStringLiteral("LEARNING OBJECTIVES"),
                             dash::text(dash::type::overline, 800, dash::mutedColor()).withLetterSpacing(0.8), Label::Overflow::Ellipsis));
    col->addSpacing(8);
    auto* chips = new QWidget;
    auto* flow = new DashFlowLayout(8, 8, chips);
    for (const QString& o : l.objectives) flow->addWidget(new ObjectiveChip(o, l.accent));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Chips that wrap onto a further line make the block taller as the card gets narrower, so the
    // policy declares that height follows width.
    sp.setHeightForWidth(true);
    chips->setSizePolicy(sp);
    col->addWidget(chips);
    // Attaching the column also gives the labels and the chip block inside it their parent widget,
    // as they were added while the column stood alone.
    row->addLayout(col, 1);
    return new DashCard(body);
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid. The rows
// are filled by position in the order of Lesson's fields; swapping two of the strings would still
// compile.
const std::vector<LessonPlannerPage::Lesson>& LessonPlannerPage::samples() {
    static const std::vector<Lesson> rows{
        {QStringLiteral("MON"), QStringLiteral("Introduction to Photosynthesis"), QStringLiteral("JHS 2 Science"),
         QStringLiteral("08:00 \u2013 09:00 AM"),
         {QStringLiteral("Define photosynthesis"), QStringLiteral("Identify reactants & products")},
         QStringLiteral("Published"), palette::accent},
        {QStringLiteral("TUE"), QStringLiteral("Solving Linear Equations"), QStringLiteral("JHS 2 Mathematics"),
         QStringLiteral("10:00 \u2013 11:00 AM"), {QStringLiteral("Isolate variables"), QStringLiteral("Check solutions")},
         QStringLiteral("Published"), palette::blue},
        {QStringLiteral("WED"), QStringLiteral("Persuasive Writing"), QStringLiteral("JHS 1 English"),
         QStringLiteral("01:00 \u2013 02:00 PM"),
         {QStringLiteral("Structure an argument"), QStringLiteral("Use rhetorical devices")}, QStringLiteral("Draft"),
         palette::teal},
        {QStringLiteral("THU"), QStringLiteral("Forces and Motion"), QStringLiteral("JHS 3 Science"),
         QStringLiteral("09:00 \u2013 10:00 AM"),
         {QStringLiteral("Newton's three laws"), QStringLiteral("Calculate net force")}, QStringLiteral("Draft"),
         palette::amber},
    };
    return rows;
}

// Case counts too: "published" would come out slate, just as "Draft" does.
QColor LessonPlannerPage::statusColor(const QString& status) {
    return status == QLatin1String("Published") ? palette::green : palette::slate;
}

namespace {

// The chips first, then a gap and a card for each lesson: four lessons make 1 + 4 * 2 = 9 widgets,
// with gaps of 20, 14, 14 and 14.
QList<QWidget*> lessonColumn() {
    QList<QWidget*> items{new DashFilterChips({QStringLiteral("This Week"), QStringLiteral("Next Week"),
                                               QStringLiteral("All Drafts"), QStringLiteral("Published")})};
    int gap = 20;  // below the chips; then between the cards
    for (const LessonPlannerPage::Lesson& l : LessonPlannerPage::samples()) {
        items << dashGap(gap) << lessonCard(l);
        gap = 14;
    }
    return items;
}

}  // namespace

// lessonColumn() runs before the base class is constructed, so it and what it calls must work
// without a page object, as the static samples() and statusColor() do.
LessonPlannerPage::LessonPlannerPage(QWidget* parent)
    : DashScaffold(lessonColumn(), new DashActionButton(QStringLiteral("auto_awesome_rounded"), QStringLiteral("AI Lesson")),
                   parent) {}
