// The blocks the static workspace screens share: the breakpoint row, the
// quiet empty state, the banner card with its buttons and the small stat row.
#include "gallery.h"

#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>

namespace {

DashCard* note(const QString& text) { return new DashCard(dashLabel(text)); }

// Makes one card for each value of the button's filled flag, so both styles stand side by side.
QWidget* bannerCards() {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (bool filled : {true, false}) {
        // Has no parent yet; it is handed to dashBannerCard together with the banner, so each pass
        // needs its own.
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new DashCardButton(QStringLiteral("download_rounded"), QStringLiteral("Download"), filled, {}));
        auto* banner = new DashAccentBanner(QColor(0xFF16C784), 0.2);
        // The same fixed height for both banners keeps the texts below them level.
        banner->setFixedHeight(96);
        // Equal stretch splits the row evenly: at 640 wide, less the gap of 16, each card gets
        // 312.
        row->addWidget(dashBannerCard(banner, QStringLiteral("Physics: Forces & Motion"),
                                      QStringLiteral("Quorvin Academy \u00B7 Mar 05, 2026"), buttons),
                       1);
    }
    return w;
}

}  // namespace

// The width of 960 lies above the breakpoint of 900, so the parts sit side by side, shared 3 to 2.
QUORVIN_GALLERY("dash/breakpoint_row_wide", 960, [] {
    return new DashBreakpointRow({note(QStringLiteral("Three parts")), note(QStringLiteral("Two parts"))}, 900, {3, 2},
                                 20, 22);
});
// The same breakpoint and shares at 600, below 900, so the parts are stacked and the order of the
// list becomes the order from top to bottom.
QUORVIN_GALLERY("dash/breakpoint_row_stacked", 600, [] {
    return new DashBreakpointRow({note(QStringLiteral("First")), note(QStringLiteral("Second"))}, 900, {3, 2}, 20, 22);
});
QUORVIN_GALLERY("dash/muted_empty_state", 420, [] {
    return new DashMutedEmptyState(QStringLiteral("quiz_outlined"), QStringLiteral("No assessments yet"),
                                   QStringLiteral("Tests and quizzes will appear here."), 56);
});
QUORVIN_GALLERY("dash/banner_cards", 640, bannerCards);
// The sample figures agree with each other: 5 pending and 19 graded make 24.
QUORVIN_GALLERY("dash/mini_stat_row", 420, [] {
    return miniStatRow({miniStatCard(QStringLiteral("24"), QStringLiteral("Total"), QStringLiteral("assignment_rounded"),
                                     QColor(0xFF2D4FFF)),
                        miniStatCard(QStringLiteral("5"), QStringLiteral("Pending Grading"),
                                     QStringLiteral("pending_actions_rounded"), QColor(0xFFFFB300)),
                        miniStatCard(QStringLiteral("19"), QStringLiteral("Graded"), QStringLiteral("task_alt_rounded"),
                                     QColor(0xFF00C853))});
});
