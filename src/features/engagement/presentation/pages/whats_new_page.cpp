/*
 * Turns two releases, written out in the constructor, into cards with the newest on top.
 * releaseCard gets the version, the date and a list of changes and returns a finished card; the
 * constructor stacks the cards in a scaffold that fills the page. The `latest` flag is passed by
 * the caller and not worked out from the version, so a newer release has to take it over from the
 * one before.
 */
#include "features/engagement/presentation/pages/whats_new_page.h"

#include "core/ui/label.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using ui::Label;

namespace {

// Both texts are read with fromLatin1, so they must keep to Latin-1: a typographic dash or quote
// would come out garbled.
struct Item {
    const char* tag;
    const char* text;
    QColor color;
};

QWidget* releaseCard(const QString& version, const QString& date, bool latest, const QList<Item>& items) {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(dashLabel(QStringLiteral("Version ") + version, dash::text(dash::type::sectionTitle, 800), Label::Overflow::Ellipsis), 0,
                   Qt::AlignVCenter);
    if (latest) row->addWidget(new DashStatusChip(QStringLiteral("Latest"), dash::green), 0, Qt::AlignVCenter);
    // Pushes the date to the right edge, with or without the chip.
    row->addStretch(1);
    row->addWidget(dashLabel(date, dash::text(dash::type::note, 500, dash::mutedColor()), Label::Overflow::Clip), 0, Qt::AlignVCenter);
    QList<QWidget*> lines{head, dashGap(16)};
    for (const Item& i : items) {
        auto* line = new QWidget;
        auto* l = new QHBoxLayout(line);
        // The 12 pixels below the last line add to the card's bottom margin of 10, 22 in all,
        // close to the 20 at the top.
        l->setContentsMargins(0, 0, 0, 12);
        l->setSpacing(12);
        // The 0.14 given to readableColor is the pill's own tint, so the text colour suits the
        // ground it stands on; change both together.
        auto* tag = new DashPill(QString::fromLatin1(i.tag), dash::text(dash::type::footnote, 700, dash::readableColor(i.color, 0.14)), i.color, 0.14, 8,
                                 QMargins(9, 3, 9, 3));
        // A shared least width lines up the texts behind short tags such as "New" and longer ones
        // such as "Improved".
        tag->setMinimumWidth(76);
        l->addWidget(tag, 0, Qt::AlignTop);
        l->addWidget(dashLabel(QString::fromLatin1(i.text), dash::text(dash::type::label, 500)), 1);
        lines << line;
    }
    return new DashCard(dashColumn(lines), QMargins(22, 20, 22, 10));
}

}  // namespace

WhatsNewPage::WhatsNewPage(QWidget* parent) : QWidget(parent) {
    auto* latest = releaseCard(QStringLiteral("2.4.0"), QStringLiteral("June 2026"), true,
                               {{"New", "Curriculum Hub now supports 17 international curricula", dash::accent},
                                {"New", "Wallet & earnings with instant payouts", dash::accent},
                                {"Improved", "Faster AI lesson generation (2x speed)", dash::teal},
                                {"Fixed", "Attendance sync on flaky connections", dash::amber}});
    auto* previous = releaseCard(QStringLiteral("2.3.1"), QStringLiteral("May 2026"), false,
                                 {{"Improved", "Redesigned dashboards with live charts", dash::teal},
                                  {"New", "Role-based navigation for parents & schools", dash::accent},
                                  {"Fixed", "Dark mode contrast on stat cards", dash::amber}});
    auto* frame = new DashScaffold({latest, dashGap(18), previous});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
}
