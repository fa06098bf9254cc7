/*
 * Describes the operators page in a PlaceholderScreen and lets the shared builder create its
 * widgets in this one. The description is local to the constructor, so it must be complete before
 * the call at the end; no stats are set here.
 */
#include "features/admin/presentation/pages/admin_admins_page.h"

#include "features/admin/presentation/pages/admin_pages.h"

AdminAdminsPage::AdminAdminsPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Admins & Roles";
    s.subtitle = "Platform operators and their permissions.";
    s.actionLabel = "Add Admin";
    s.actionIcon = "admin_panel_settings_rounded";
    s.actionOutlined = false;
    s.tableTitle = "Operators";
    s.columns = {{"ID", 2}, {"Name", 3}, {"Email", 3}, {"Role", 2}, {"Last login", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All roles"), QStringLiteral("Super Admin"), QStringLiteral("Admin"), QStringLiteral("Support")};
    s.searchHint = "Search admin...";
    admin::buildPlaceholderScreen(this, s);
}
