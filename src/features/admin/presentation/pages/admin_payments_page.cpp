/*
 * Describes the payments screen as data, with an outlined export button, four fixed counters and a
 * table without rows, and leaves the layout to the shared builder.
 */
#include "features/admin/presentation/pages/admin_payments_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminPaymentsPage::AdminPaymentsPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Payments";
    s.subtitle = "Transactions across App Store, Play Store, Web and Desktop.";
    s.actionLabel = "Export";
    s.actionIcon = "file_download_outlined";
    s.actionOutlined = true;
    // Each entry is label, icon, colour and value, in the order of ZeroStat's fields. The values
    // are fixed texts, so the currency sign is part of them.
    s.stats = {
        {"Revenue (mo)", "payments_rounded", palette::green, "$0"},
        {"Transactions", "receipt_long_rounded", palette::accent, "0"},
        {"Refunds", "replay_rounded", palette::red, "$0"},
        {"Pending Payouts", "hourglass_bottom_rounded", palette::amber, "$0"},
    };
    s.tableTitle = "Transactions";
    s.columns = {{"Txn ID", 2}, {"User", 3}, {"Type", 2}, {"Platform", 3}, {"Amount", 2}, {"Status", 2}, {"Date", 2}};
    s.filters = {QStringLiteral("All platforms"), QStringLiteral("Apple App Store"), QStringLiteral("Google Play"), QStringLiteral("Web (Stripe)"), QStringLiteral("Desktop")};
    s.searchHint = "Search user, txn id...";
    admin::buildPlaceholderScreen(this, s);
}
