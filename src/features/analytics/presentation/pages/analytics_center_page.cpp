/*
 * Puts an analytics page together from ready-made dashboard blocks, handed to the DashScaffold
 * constructor as one ordered list. The helpers above the constructor make the statistic tiles and
 * the empty cards from literals, so LiveDashboardStats is the block to look at for real figures.
 * The class keeps no state of its own.
 */
#include "features/analytics/presentation/pages/analytics_center_page.h"

#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include <QVBoxLayout>

namespace {

QList<QWidget*> statTiles() {
    struct Tile {
        const char* label;
        const char* value;
        const char* icon;
        QColor color;
        bool positive;
    };
    // The table is set up once, but the cards are made new at each call, so every caller gets
    // widgets of its own.
    static const Tile tiles[] = {
        {"Avg. Performance", "\u2014", "trending_up_rounded", palette::accent, true},
        {"Completion Rate", "\u2014", "task_alt_rounded", palette::green, true},
        {"Engagement", "\u2014", "bolt_rounded", palette::amber, true},
        {"At Risk", "0", "warning_amber_rounded", palette::red, false},
    };
    QList<QWidget*> out;
    for (const Tile& t : tiles)
        out << new DashStatCard({QString::fromLatin1(t.icon), t.color, QString::fromUtf8(t.label),
                                 QString::fromUtf8(t.value), QString(), t.positive, QString(),
                                 std::vector<double>(7, 0.0)});
    return out;
}

// A card with a header and, 28 above and below, a muted icon over a line
// saying there is nothing to show yet.
DashCard* emptyCard(const QString& title, const QString& icon, const QString& text) {
    // The body starts without a parent and is handed to the card at the end; the parts become its
    // children as they are added to the column.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new DashSectionHeader(title));
    col->addSpacing(28);
    col->addWidget(new ui::Icon(icon, 36, dash::mutedColor()), 0, Qt::AlignHCenter);
    col->addSpacing(10);
    auto* line = dashLabel(text, dash::text(dash::type::body, 400, dash::mutedColor()));
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(line);
    col->addSpacing(28);
    // Takes up spare height when the card is made taller than its content, so the header stays at
    // the top and the gaps keep their size.
    col->addStretch(1);
    return new DashCard(body);
}

DashCard* subjectBreakdown() {
    return emptyCard(QStringLiteral("Subject Breakdown"), QStringLiteral("insights_outlined"), QStringLiteral("No data yet"));
}

DashCard* topStudents() {
    return emptyCard(QStringLiteral("Top Performers"), QStringLiteral("emoji_events_outlined"),
                     QStringLiteral("No performers yet"));
}

}  // namespace

// The order of the list is the order of the blocks. The widgets are created in the argument list,
// before the base class is constructed, and therefore without the page as their parent.
AnalyticsCenterPage::AnalyticsCenterPage(QWidget* parent)
    : DashScaffold({new LiveDashboardStats,
                    new DashFilterChips({QStringLiteral("This Week"), QStringLiteral("This Month"),
                                         QStringLiteral("This Term"), QStringLiteral("This Year")}),
                    dashGap(20), new DashAutoGrid(statTiles(), 230, 1.5, 16), dashGap(22),
                    new DashBreakpointRow({new PerformanceChart, subjectBreakdown()}, sideBySideFrom, {3, 2}, 20, 22),
                    dashGap(22), topStudents()},
                   new DashActionButton(QStringLiteral("download_rounded"), QStringLiteral("Export")), parent) {}
