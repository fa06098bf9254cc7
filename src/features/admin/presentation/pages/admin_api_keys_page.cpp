/*
 * Describes the key management page in a PlaceholderScreen and lets the shared builder create its
 * widgets in this one, after all fields are set.
 */
#include "features/admin/presentation/pages/admin_api_keys_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminApiKeysPage::AdminApiKeysPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "API Keys";
    s.subtitle = "Issue and revoke programmatic access keys.";
    s.actionLabel = "Generate Key";
    s.actionIcon = "vpn_key_rounded";
    s.actionOutlined = false;
    // Each entry is label, icon, colour and value. The zeros are literal texts, so nothing on this
    // page changes them after construction.
    s.stats = {
        {"Active Keys", "vpn_key_rounded", palette::accent, "0"},
        {"Requests (24h)", "sync_rounded", palette::green, "0"},
        {"Rate-limited", "speed_rounded", palette::amber, "0"},
        {"Revoked", "block_rounded", palette::red, "0"},
    };
    s.tableTitle = "Keys";
    s.columns = {{"Key", 3}, {"Label", 3}, {"Owner", 3}, {"Scope", 2}, {"Last used", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Revoked"), QStringLiteral("Expiring")};
    s.searchHint = "Search label or owner...";
    admin::buildPlaceholderScreen(this, s);
}
