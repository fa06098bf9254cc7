/*
 * Describes the subscriptions screen as data, with a filled header button, four fixed counters and
 * a table without rows, and leaves the layout to the shared builder.
 */
#include "features/admin/presentation/pages/admin_subscriptions_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminSubscriptionsPage::AdminSubscriptionsPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Subscriptions";
    s.subtitle = "Active plans across all billing platforms.";
    s.actionLabel = "New Plan";
    s.actionIcon = "add_rounded";
    s.actionOutlined = false;
    // The entries follow the field order of ZeroStat. Churn shows a dash and not a zero, which the
    // builder can read because it takes values as UTF-8.
    s.stats = {
        {"Active", "workspace_premium_rounded", palette::accent, "0"},
        {"Pro", "star_rounded", palette::violet, "0"},
        {"School", "account_balance_rounded", palette::blue, "0"},
        {"Churn", "trending_down_rounded", palette::red, "\u2014"},
    };
    s.tableTitle = "Subscriptions";
    s.columns = {{"ID", 2}, {"Subscriber", 3}, {"Plan", 2}, {"Platform", 3}, {"Billing", 2}, {"Renews", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All plans"), QStringLiteral("Pro"), QStringLiteral("School"), QStringLiteral("Free"), QStringLiteral("Trialing")};
    s.searchHint = "Search subscriber...";
    admin::buildPlaceholderScreen(this, s);
}
