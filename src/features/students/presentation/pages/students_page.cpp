/*
 * Builds the student list from fixed rows. samples() holds the rows, studentCards() passes each
 * one to studentCard(), and the grid shows the cards in that same order. The constructor has an
 * empty body: it hands every block to DashScaffold in the order the page shows them. The three
 * counters are literals that are not worked out from the rows, so a change in samples() leaves
 * them as they are.
 */
#include "features/students/presentation/pages/students_page.h"

#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using ui::Label;

namespace {

// The caption style shared by "Progress" and "Attendance": only the size can vary, the weight
// stays at 600.
Label* muted(const QString& text, double size = 12) {
    return dashLabel(text, dash::text(size, 600, dash::mutedColor()), Label::Overflow::Ellipsis);
}

// One student's card: the avatar, the name over the class, a "more" icon
// that takes no taps, then the progress (in the accent, over its bar) and
// the attendance.
DashCard* studentCard(const StudentsPage::Student& s) {
    // Made without a parent and given to the DashCard at the end, which also gets the 18-pixel
    // margins; the layout's own margins are therefore zero.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* who = new QHBoxLayout;
    who->setSpacing(12);
    who->addWidget(new DashPersonAvatar(s.name, 44, s.accent));
    auto* names = dashColumn({dashLabel(s.name, dash::text(dash::type::lead, 700), Label::Overflow::Ellipsis),
                              dashLabel(s.classLabel, dash::text(dash::type::meta, 400, dash::mutedColor()),
                                        Label::Overflow::Ellipsis)},
                             2);
    // Ignored drops the width the texts ask for, so a long name cannot widen the card. The stretch
    // of 1 below then gives the column what the avatar and icon leave, and the labels elide within
    // it.
    names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    who->addWidget(names, 1);
    who->addWidget(new ui::Icon(QStringLiteral("more_vert_rounded"), 20, dash::mutedColor()), 0, Qt::AlignTop);
    col->addLayout(who);
    // Spare height goes here, which keeps the figures at the bottom of the card; the fixed 12
    // after it remains as the gap when there is no height to spare.
    col->addStretch(1);
    col->addSpacing(12);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(20);
    auto* progressHead = new QHBoxLayout;
    progressHead->setSpacing(8);
    progressHead->addWidget(muted(QStringLiteral("Progress")), 1);
    progressHead->addWidget(dashLabel(dash::percentText(s.progress), dash::text(dash::type::meta, 800, dash::readableColor(s.accent)),
                                      Label::Overflow::Clip));
    auto* progress = new QVBoxLayout;
    progress->setSpacing(6);
    progress->addLayout(progressHead);
    progress->addWidget(new DashProgressBar(s.progress, s.accent, 6));
    figures->addLayout(progress, 1);
    auto* attendance = new QVBoxLayout;
    attendance->setSpacing(2);
    attendance->addWidget(muted(QStringLiteral("Attendance")));
    // Attendance is already a whole per cent, so 96 only gains its sign and reads "96%". Progress
    // is a fraction such as 0.86 and has to go through percentText().
    attendance->addWidget(dashLabel(QString::number(s.attendance) + QLatin1Char('%'), dash::text(dash::type::label, 800),
                                    Label::Overflow::Clip));
    figures->addLayout(attendance);
    col->addLayout(figures);
    return new DashCard(body, QMargins(18, 18, 18, 18));
}

QList<QWidget*> studentCards() {
    QList<QWidget*> cards;
    // Each call makes a new set of widgets, so the result should be handed to one owner.
    for (const StudentsPage::Student& s : StudentsPage::samples()) cards << studentCard(s);
    return cards;
}

}  // namespace

const std::vector<StudentsPage::Student>& StudentsPage::samples() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Student> rows{
        {QStringLiteral("Ama Mensah"), QStringLiteral("JHS 2 Science"), 0.86, 96, palette::accent},
        {QStringLiteral("Kwame Asante"), QStringLiteral("JHS 2 Mathematics"), 0.72, 91, palette::blue},
        {QStringLiteral("Efua Owusu"), QStringLiteral("JHS 1 English"), 0.94, 99, palette::teal},
        {QStringLiteral("Kofi Boateng"), QStringLiteral("JHS 3 Integrated Science"), 0.58, 84, palette::amber},
        {QStringLiteral("Abena Osei"), QStringLiteral("JHS 2 Science"), 0.78, 93, palette::violet},
        {QStringLiteral("Yaw Darko"), QStringLiteral("JHS 1 English"), 0.65, 88, palette::accent},
        {QStringLiteral("Akosua Adjei"), QStringLiteral("JHS 2 Mathematics"), 0.81, 95, palette::blue},
        {QStringLiteral("Kojo Appiah"), QStringLiteral("JHS 3 Integrated Science"), 0.49, 79, palette::red},
    };
    return rows;
}

MiniStatCard* StudentsPage::miniStat(const QString& value, const QString& label, const QString& icon,
                                     const QColor& color) {
    return miniStatCard(value, label, icon, color);
}

// miniStat() is static and studentCards() is a free function, so both can run here, while the base
// class is still waiting for its arguments.
StudentsPage::StudentsPage(QWidget* parent)
    : DashScaffold(
          {miniStatRow({miniStat(QStringLiteral("156"), QStringLiteral("Total Students"), QStringLiteral("groups_rounded"),
                                 palette::accent),
                        miniStat(QStringLiteral("142"), QStringLiteral("Active"), QStringLiteral("check_circle_rounded"),
                                 palette::green),
                        miniStat(QStringLiteral("8"), QStringLiteral("Need Attention"), QStringLiteral("flag_rounded"),
                                 palette::amber)}),
           dashGap(20), new DashSearchBar(QStringLiteral("Search students by name or class...")), dashGap(16),
           new DashFilterChips({QStringLiteral("All Classes"), QStringLiteral("JHS 2 Science"),
                                QStringLiteral("JHS 2 Maths"), QStringLiteral("JHS 1 English"), QStringLiteral("JHS 3")}),
           dashGap(20), new DashAutoGrid(studentCards(), 280, 2.2, 16)},
          new DashActionButton(QStringLiteral("person_add_rounded"), QStringLiteral("Add Student")), parent) {}
