/*
 * Describes the ads page in a PlaceholderScreen, with four counters, a table and filters, and lets
 * the shared builder create the widgets in this one.
 */
#include "features/admin/presentation/pages/admin_admob_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminAdmobPage::AdminAdmobPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "AdMob & Ads";
    s.subtitle = "Ad units, fill rate, eCPM and reward verification.";
    s.actionLabel = "New Ad Unit";
    s.actionIcon = "add_rounded";
    s.actionOutlined = false;
    // The values are finished texts, not numbers, so each carries its own form: "$0" for money,
    // "0" for a count and a dash for the rate, which has no value yet.
    s.stats = {
        {"Ad Revenue (mo)", "ads_click_rounded", palette::green, "$0"},
        {"Impressions", "visibility_rounded", palette::accent, "0"},
        {"Fill Rate", "percent_rounded", palette::violet, "\u2014"},
        {"eCPM", "attach_money_rounded", palette::amber, "$0"},
    };
    s.tableTitle = "Ad Units";
    s.columns = {{"Unit ID", 3}, {"Name", 3}, {"Format", 2}, {"Platform", 2}, {"Impressions", 2}, {"Revenue", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All formats"), QStringLiteral("Banner"), QStringLiteral("Interstitial"), QStringLiteral("Rewarded"), QStringLiteral("Native")};
    s.searchHint = "Search ad unit...";
    admin::buildPlaceholderScreen(this, s);
}
