/*
 * Fills the administrator's page with constant content and a greeting taken from the session. The
 * constructor subscribes to session changes and then calls start(); build() creates the widgets,
 * keeping the banner and the grid in hero_ and stats_. Later name changes retitle the banner in
 * place, and width changes reach the grid through statGridFor, with no call to build() from here.
 */
#include "features/dashboard/presentation/pages/school_dashboard_page.h"

#include "core/responsive/responsive_helper.h"
#include "core/session/session_cubit.h"
#include "core/ui/icons.h"
#include "features/dashboard/presentation/pages/dashboard_samples.h"

#include <QVBoxLayout>

using dashboard_samples::StatRow;

namespace {

// Must stay above kStats, whose rows read it during initialisation: objects in one file are
// initialised in order of definition.
const std::vector<double> kZeros(7, 0.0);

const StatRow kStats[] = {
    {"Total Students", "0", "groups_rounded", dash::accent, "", false, kZeros, ""},
    {"Teachers", "0", "cast_for_education_rounded", dash::blue, "", false, kZeros, ""},
    {"Active Classes", "0", "meeting_room_rounded", dash::teal, "", false, kZeros, ""},
    {"Attendance", "\u2014", "fact_check_rounded", dash::green, "", false, kZeros, ""},
    {"Revenue", "$0", "payments_rounded", dash::violet, "", false, kZeros, ""},
    {"Fees Collected", "\u2014", "account_balance_rounded", dash::amber, "", false, kZeros, ""},
};

QWidget* topClasses() {
    auto* empty = new QWidget;
    auto* col = new QVBoxLayout(empty);
    col->setContentsMargins(0, 30, 0, 30);
    col->setSpacing(10);
    col->addWidget(new ui::Icon(QStringLiteral("meeting_room_outlined"), 38, dash::mutedColor()), 0, Qt::AlignHCenter);
    auto* text = dashLabel(QStringLiteral("No classes yet"), dash::text(dash::type::body, 400, dash::mutedColor()));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(text);
    auto* body = dashColumn({new DashSectionHeader(QStringLiteral("Top Performing Classes")), empty});
    // The stretch takes the spare height when the card is made taller than its content, so the
    // header stays at the top.
    static_cast<QVBoxLayout*>(body->layout())->addStretch(1);
    return new DashCard(body);
}

}  // namespace

SchoolDashboardPage::SchoolDashboardPage(QWidget* parent) : RoleDashboardFrame(parent) {
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] {
        // hero_ is null until build() has run, and a session change may come before that.
        if (hero_) hero_->setTitle(greetingFor(SessionCubit::instance().state().firstName()));
    });
    start();
}

QString SchoolDashboardPage::greetingFor(const QString& firstName) {
    return QStringLiteral("Good morning, ") + firstName + QStringLiteral("! \U0001F44B");
}

// With six cards, 1100 gives rows of five and one, 1099 two rows of three, and 719 three rows of
// two.
std::pair<int, double> SchoolDashboardPage::statGridFor(int windowWidth) {
    if (windowWidth >= 1100) return {5, 1.55};
    if (windowWidth >= 720) return {3, 1.4};
    return {2, 1.32};
}

void SchoolDashboardPage::build(bool wide, QVBoxLayout* column) {
    hero_ = new DashHeroBanner({greetingFor(SessionCubit::instance().state().firstName()),
                                QStringLiteral("Welcome to Quorvin \u2014 here's your school overview."), std::nullopt,
                                std::nullopt, {}, !wide});
    column->addWidget(hero_);
    column->addWidget(dashGap(wide ? 24 : 20));

    QList<QWidget*> cards;
    for (const StatRow& s : kStats) cards << dashboard_samples::statCard(s);
    const auto [columns, aspect] = statGridFor(ResponsiveHelper::windowWidth(this));
    stats_ = new DashColumnsGrid(cards, columns, aspect);
    // The same function sets the first column count and the later ones, so both follow one set of
    // breakpoints.
    followWindowWidth(stats_, &SchoolDashboardPage::statGridFor);
    column->addWidget(stats_);
    column->addWidget(dashGap(wide ? 24 : 22));

    if (wide) {
        column->addWidget(new DashRatioRow({new PerformanceChart, topClasses()}, {3, 2}, 20));
    } else {
        column->addWidget(new PerformanceChart);
        column->addWidget(dashGap(20));
        column->addWidget(topClasses());
    }
    column->addWidget(dashGap(28));
}
