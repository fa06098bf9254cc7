/*
 * Fetches dashboard statistics once and shows them as a grid of tinted cards. The constructor
 * hides the widget and starts the request; the answer goes through apply(), which builds one
 * LiveStatTile per statistic and reveals the widget. A failed or empty answer leaves it hidden.
 * Colours follow a tile's position, icons the first word of its label.
 */
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;

LiveDashboardStats::LiveDashboardStats(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 4);
    col->setSpacing(0);
    // Hidden before load(), so that the setVisible(true) in apply() has the last word whenever the
    // answer comes. While hidden it takes no room in a parent layout.
    setVisible(false);
    load();
}

QColor LiveDashboardStats::colorAt(int position) {
    static const QColor colors[] = {dash::accent, dash::teal, dash::blue, dash::violet, dash::amber};
    // C++ keeps the sign of a remainder, so 5 is added before the second %: -1 gives 4 (amber), 7
    // gives 2 (blue).
    const int i = ((position % 5) + 5) % 5;
    return colors[i];
}

QString LiveDashboardStats::iconFor(const QString& label) {
    static const QHash<QString, QString> icons = {
        {QStringLiteral("earnings"), QStringLiteral("payments_rounded")},
        {QStringLiteral("sales"), QStringLiteral("shopping_bag_rounded")},
        {QStringLiteral("listings"), QStringLiteral("collections_bookmark_rounded")},
        {QStringLiteral("ai"), QStringLiteral("auto_awesome_rounded")},
        {QStringLiteral("library"), QStringLiteral("menu_book_rounded")},
        {QStringLiteral("resources"), QStringLiteral("storefront_rounded")},
        {QStringLiteral("messages"), QStringLiteral("forum_rounded")},
        {QStringLiteral("announcements"), QStringLiteral("campaign_rounded")},
        {QStringLiteral("students"), QStringLiteral("groups_rounded")},
        {QStringLiteral("collected"), QStringLiteral("account_balance_wallet_rounded")},
        {QStringLiteral("outstanding"), QStringLiteral("receipt_long_rounded")},
        {QStringLiteral("users"), QStringLiteral("people_rounded")},
        {QStringLiteral("tenants"), QStringLiteral("apartment_rounded")},
        {QStringLiteral("ai_cost"), QStringLiteral("insights_rounded")},
    };
    // Split at a single blank only: a leading blank gives an empty first word.
    const QString first = label.toLower().section(QLatin1Char(' '), 0, 0);
    // "Students enrolled" looks up "students"; an unlisted or empty first word gets this default.
    return icons.value(first, QStringLiteral("insights_rounded"));
}

void LiveDashboardStats::load() {
    // The context is this widget: an answer after it is gone is dropped.
    DashboardService().load(this, [this](Result<DashboardData> result) {
        if (!result.ok()) return;  // every failure is swallowed
        apply(std::move(result.value()));
    });
}

void LiveDashboardStats::apply(DashboardData data) {
    data_ = std::move(data);
    // The grid is built once: with grid_ set, a further answer replaces data_ but leaves the tiles
    // as they are.
    if (data_->stats.isEmpty() || grid_) return;
    QList<QWidget*> tiles;
    for (int i = 0; i < data_->stats.size(); ++i) tiles << new LiveStatTile(data_->stats.at(i), colorAt(i));
    // At a width of 1000, ⌊1000 / 230⌋ gives 4 columns of (1000 - 3 × 16) / 4 = 238, each about 99
    // high.
    grid_ = new DashAutoGrid(tiles, 230, 2.4, 16, this);
    layout()->addWidget(grid_);
    setVisible(true);
}

LiveStatTile::LiveStatTile(const DashStat& stat, const QColor& color, QWidget* parent)
    : QWidget(parent), stat_(stat), color_(color), icon_(LiveDashboardStats::iconFor(stat.label)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(new DashIconTile(icon_, 42, 12, 21, color_, 0.13, this), 0, Qt::AlignVCenter);
    auto* texts = new QWidget(this);
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(dashLabel(stat_.label, dash::text(dash::type::secondary, 600, dash::mutedColor()), Label::Overflow::Ellipsis, texts));
    auto* value = dashLabel(stat_.value, dash::text(dash::type::dialogTitle, 800), Label::Overflow::ShrinkToFit, texts);
    value->setMinimumScale(0.05);
    col->addWidget(value);
    // Stretch 1 against the icon's 0 gives the texts all the remaining width.
    row->addWidget(texts, 1, Qt::AlignVCenter);
    castDashCardShadow(this);
    dash::followTheme(this);
}

// Paints only the card; the icon and labels are child widgets, which Qt draws on top afterwards.
void LiveStatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    dashCardDecoration().paint(p, rect());
}
