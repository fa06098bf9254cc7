/*
 * Describes a screen without live data: the texts, counters, columns and role filters go into one
 * description, which admin::buildPlaceholderScreen turns into widgets on this page, once, in the
 * constructor.
 */
#include "features/admin/presentation/pages/admin_usage_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminUsagePage::AdminUsagePage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "App Usage";
    s.subtitle = "Active users, sessions and AI consumption.";
    // The values are literals: the three counts show 0, the session length an em dash instead of a
    // number.
    s.stats = {
        {"DAU", "bolt_rounded", palette::accent, "0"},
        {"MAU", "calendar_month_rounded", palette::green, "0"},
        {"Avg. Session", "timer_rounded", palette::violet, "\u2014"},
        {"AI Credits used", "auto_awesome_rounded", palette::amber, "0"},
    };
    s.tableTitle = "Top Consumers";
    s.columns = {{"User", 3}, {"Role", 2}, {"Sessions", 2}, {"AI Credits", 2}, {"Storage", 2}, {"Last active", 2}};
    s.filters = {QStringLiteral("All"), QStringLiteral("Teacher"), QStringLiteral("Student"), QStringLiteral("School")};
    s.searchHint = "Search user...";
    admin::buildPlaceholderScreen(this, s);
}
