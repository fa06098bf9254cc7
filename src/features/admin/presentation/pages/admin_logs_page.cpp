/*
 * Describes the audit log screen as data and hands it to the shared builder, with no header button
 * and no counter tiles.
 */
#include "features/admin/presentation/pages/admin_logs_page.h"

#include "features/admin/presentation/pages/admin_pages.h"

AdminLogsPage::AdminLogsPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Audit Logs";
    s.subtitle = "Security trail, webhooks and ad-reward verification.";
    s.tableTitle = "Audit Trail";
    // The number after each title is the column's flex value, so Actor gets 3 where ID gets 2.
    s.columns = {{"ID", 2}, {"Actor", 3}, {"Action", 2}, {"Subject", 3}, {"IP", 2}, {"When", 2}};
    s.filters = {QStringLiteral("All actions"), QStringLiteral("Login"), QStringLiteral("Update"), QStringLiteral("Delete"), QStringLiteral("Payout"), QStringLiteral("Webhook")};
    s.searchHint = "Search actor or action...";
    admin::buildPlaceholderScreen(this, s);
}
