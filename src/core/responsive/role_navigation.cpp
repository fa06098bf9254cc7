/*
 * Holds the navigation of the shell as fixed tables and picks one by the user's role. Each table
 * has the sidebar's entries, the mobile bottom bar's entries and a flag for the bottom bar's extra
 * button. It is built on first use and then shared by reference, so callers read it and never own
 * it. An entry without a route is still shown, and ResponsiveScaffold::go() answers it with
 * comingSoonText() instead of navigating.
 */
#include "core/responsive/role_navigation.h"

#include "core/session/session_cubit.h"

namespace {

// Builds one entry from string literals. A null route or badge leaves that field as Nav makes it,
// and go() tests the route for exactly this, so pass nullptr and not "" for an entry that leads
// nowhere: an empty string would count as a route. The label is read as UTF-8 and may hold any
// character; icon, route and badge are read as Latin-1 and must keep to it.
Nav to(const char* icon, const char* label, const char* route, const char* badge = nullptr, bool isNew = false) {
    Nav n;
    n.icon = QString::fromLatin1(icon);
    n.label = QString::fromUtf8(label);
    if (route) n.route = QString::fromLatin1(route);
    if (badge) n.badge = QString::fromLatin1(badge);
    n.isNew = isNew;
    return n;
}

// An entry with no page behind it: the null route is what makes go() show the note. To give it a
// page, replace the call by to() with a route.
Nav soon(const char* icon, const char* label) { return to(icon, label, nullptr); }

const RoleNav& adminNav() {
    // The static is built once, on the first call, and lives until the program ends, so the
    // reference stays good across rebuilds of the shell. Its parts go by position: sidebar
    // entries, bottom bar entries, then the flag for the extra button.
    static const RoleNav nav{
        {
            to("dashboard_rounded", "Overview", "/admin"),
            to("insights_rounded", "App Usage", "/admin/usage"),
            to("groups_rounded", "Users", "/admin/users"),
            to("workspace_premium_rounded", "Subscriptions", "/admin/subscriptions"),
            to("payments_rounded", "Payments", "/admin/payments"),
            to("vpn_key_rounded", "API Keys", "/admin/api-keys"),
            to("hub_rounded", "Integrations", "/admin/integrations"),
            to("ads_click_rounded", "AdMob & Ads", "/admin/admob"),
            to("web_rounded", "Pages & Content", "/admin/pages"),
            to("devices_rounded", "Authorized Devices", "/admin/devices"),
            to("receipt_long_rounded", "Audit Logs", "/admin/logs"),
            to("admin_panel_settings_rounded", "Admins & Roles", "/admin/admins"),
        },
        {
            to("dashboard_rounded", "Overview", "/admin"),
            to("groups_rounded", "Users", "/admin/users"),
            to("payments_rounded", "Payments", "/admin/payments"),
            to("ads_click_rounded", "AdMob", "/admin/admob"),
            to("admin_panel_settings_rounded", "Admins", "/admin/admins"),
        },
        false,
    };
    return nav;
}

// The bottom entries are written out again, not taken from the sidebar, and may differ in label
// and icon: "/student" is "Dashboard" in the first list and "Home" in the second. A changed route
// has to be changed in both.
const RoleNav& studentNav() {
    static const RoleNav nav{
        {
            to("grid_view_rounded", "Dashboard", "/student"),
            to("menu_book_rounded", "My Courses", "/classes"),
            to("video_camera_front_rounded", "Live Classes", "/live-classes"),
            to("assignment_rounded", "Assignments", "/assignments"),
            to("fact_check_rounded", "Tests & Quizzes", "/tests"),
            to("collections_bookmark_rounded", "Study Materials", "/resource-studio"),
            to("folder_copy_rounded", "Documents", "/documents"),
            to("insights_rounded", "Progress", "/analytics"),
            to("workspace_premium_rounded", "Certificates", "/certificates"),
            to("groups_rounded", "Community", "/communication", "3"),
            to("person_rounded", "Profile", "/profile"),
        },
        {
            to("home_rounded", "Home", "/student"),
            to("menu_book_rounded", "My Courses", "/classes"),
            to("video_camera_front_rounded", "Live Classes", "/live-classes"),
            to("show_chart_rounded", "Progress", "/analytics"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// Badges belong to a single entry, not to a route: "Messages" carries "2" in the sidebar, while
// the bottom entry for the same "/communication" has none. The text is part of the table and stays
// the same for the whole run.
const RoleNav& parentNav() {
    static const RoleNav nav{
        {
            to("grid_view_rounded", "Dashboard", "/parent"),
            soon("escalator_warning_rounded", "My Children"),
            soon("fact_check_rounded", "Attendance"),
            to("insights_rounded", "Performance", "/analytics"),
            to("assignment_rounded", "Assignments", "/assignments"),
            to("video_camera_front_rounded", "Live Classes", "/live-classes"),
            to("calendar_month_rounded", "Calendar", "/calendar"),
            to("forum_rounded", "Messages", "/communication", "2"),
            to("payments_rounded", "Payments", "/wallet"),
            to("person_rounded", "Profile", "/profile"),
        },
        {
            to("home_rounded", "Home", "/parent"),
            soon("escalator_warning_rounded", "Children"),
            to("show_chart_rounded", "Performance", "/analytics"),
            to("forum_rounded", "Messages", "/communication"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// "School ERP", "Students" and "Finance" in the sidebar share "/school-erp", so the location alone
// does not tell which of the three was chosen.
const RoleNav& schoolAdminNav() {
    static const RoleNav nav{
        {
            to("grid_view_rounded", "Dashboard", "/school"),
            to("school_rounded", "School ERP", "/school-erp"),
            to("groups_rounded", "Students", "/school-erp"),
            soon("cast_for_education_rounded", "Teachers"),
            to("meeting_room_rounded", "Classes", "/classes"),
            soon("fact_check_rounded", "Attendance"),
            to("assignment_rounded", "Examinations", "/tests"),
            to("travel_explore_rounded", "Curriculum", "/curriculum"),
            to("insights_rounded", "Reports & Analytics", "/analytics"),
            to("account_balance_rounded", "Finance", "/school-erp"),
            to("storefront_rounded", "Marketplace", "/marketplace"),
            to("forum_rounded", "Communication", "/communication", "8"),
        },
        {
            to("home_rounded", "Home", "/school"),
            to("groups_rounded", "Students", "/students"),
            to("bar_chart_rounded", "Reports", "/analytics"),
            to("forum_rounded", "Messages", "/communication"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// One table for three roles, so an edit here reaches the district officer, the government officer
// and the curriculum authority alike. "Dashboard" and "Reports & Analytics" both lead to
// "/analytics".
const RoleNav& officialsNav() {
    static const RoleNav nav{
        {
            to("insights_rounded", "Dashboard", "/analytics"),
            soon("account_balance_rounded", "Schools"),
            to("travel_explore_rounded", "Curriculum Hub", "/curriculum"),
            to("bar_chart_rounded", "Reports & Analytics", "/analytics"),
            soon("rule_rounded", "Standards & Compliance"),
            to("palette_rounded", "Resource Studio", "/resource-studio"),
            to("forum_rounded", "Communication", "/communication", "5"),
            to("person_rounded", "Profile", "/profile"),
        },
        {
            to("insights_rounded", "Home", "/analytics"),
            soon("account_balance_rounded", "Schools"),
            to("travel_explore_rounded", "Curriculum", "/curriculum"),
            to("forum_rounded", "Messages", "/communication"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// The bottom list has no "Messages"; on mobile that entry is reached through the drawer, which
// openDrawer() fills from the sidebar list.
const RoleNav& sellerNav() {
    static const RoleNav nav{
        {
            to("storefront_rounded", "Marketplace", "/marketplace"),
            soon("inventory_2_rounded", "My Products"),
            to("palette_rounded", "Resource Studio", "/resource-studio"),
            to("account_balance_wallet_rounded", "Wallet", "/wallet"),
            to("insights_rounded", "Sales Analytics", "/analytics"),
            to("forum_rounded", "Messages", "/communication", "4"),
            to("person_rounded", "Profile", "/profile"),
        },
        {
            to("storefront_rounded", "Market", "/marketplace"),
            soon("inventory_2_rounded", "Products"),
            to("account_balance_wallet_rounded", "Wallet", "/wallet"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// "My Library" and "Wishlist" have no route yet keep their place in the list. The note repeats the
// label of the list that was used: "My Library" from the sidebar, "Library" from the bottom bar.
const RoleNav& buyerNav() {
    static const RoleNav nav{
        {
            to("storefront_rounded", "Marketplace", "/marketplace"),
            soon("collections_bookmark_rounded", "My Library"),
            soon("favorite_border_rounded", "Wishlist"),
            to("account_balance_wallet_rounded", "Wallet", "/wallet"),
            to("forum_rounded", "Messages", "/communication", "1"),
            to("person_rounded", "Profile", "/profile"),
        },
        {
            to("storefront_rounded", "Market", "/marketplace"),
            soon("collections_bookmark_rounded", "Library"),
            to("account_balance_wallet_rounded", "Wallet", "/wallet"),
            to("person_rounded", "Profile", "/profile"),
        },
        false,
    };
    return nav;
}

// The one table whose flag is true: the shell hands it to the bottom bar together with an action
// that goes to "/ai-studio", which is why the bottom list itself has no "AI Studio" entry. In the
// sidebar that entry passes nullptr for the badge only to reach the isNew argument after it.
const RoleNav& teacherNav() {
    static const RoleNav nav{
        {
            to("grid_view_rounded", "Dashboard", "/teacher"),
            to("menu_book_rounded", "Classes", "/classes"),
            to("people_alt_rounded", "Students", "/students"),
            to("assignment_rounded", "Assignments", "/assignments"),
            to("auto_awesome_rounded", "AI Studio", "/ai-studio", nullptr, true),
            to("event_note_rounded", "Lesson Planner", "/lesson-planner"),
            to("palette_rounded", "Resource Studio", "/resource-studio"),
            to("folder_copy_rounded", "Document Center", "/documents"),
            to("travel_explore_rounded", "Curriculum Hub", "/curriculum"),
            to("storefront_rounded", "Marketplace", "/marketplace"),
            to("account_balance_wallet_rounded", "Wallet", "/wallet"),
            to("calendar_month_rounded", "Calendar", "/calendar"),
            to("forum_rounded", "Messages", "/communication", "6"),
            to("insights_rounded", "Reports & Analytics", "/analytics"),
            soon("account_balance_rounded", "School ERP"),
        },
        {
            to("grid_view_rounded", "Dashboard", "/teacher"),
            to("menu_book_rounded", "Classes", "/classes"),
            to("storefront_rounded", "Marketplace", "/marketplace"),
            to("person_rounded", "Profile", "/profile"),
        },
        true,
    };
    return nav;
}

}  // namespace

// Picks the table again on each call, so a shell rebuilt after a session change gets the entries
// of the new role.
const RoleNav& navForRole(UserRole role) {
    switch (role) {
    case UserRole::admin: return adminNav();
    case UserRole::student: return studentNav();
    case UserRole::parent: return parentNav();
    case UserRole::schoolAdmin: return schoolAdminNav();
    case UserRole::districtOfficer:
    case UserRole::govOfficer:
    case UserRole::curriculumAuthority: return officialsNav();
    case UserRole::seller: return sellerNav();
    case UserRole::buyer: return buyerNav();
    // The teacher has no case of its own and lands here, as does any role not listed above. A role
    // added to the enum therefore shows the teacher's entries, extra button included, until it
    // gets a case.
    default: return teacherNav();
    }
}

// Uses the label alone, so "My Children" gives "My Children — coming soon"; the route is not
// looked at.
QString comingSoonText(const Nav& nav) { return nav.label + QStringLiteral(" \u2014 coming soon"); }

// This entry and the two below are the same for every role and stand outside the tables, so
// whoever shows them has to add them to the role's own entries. Each call returns a fresh copy.
Nav settingsNav() { return to("settings_rounded", "Settings", "/settings"); }
Nav helpNav() { return to("help_outline_rounded", "Help & Support", "/help"); }
// Has no route because logging out is an action, not a page. Passed to ResponsiveScaffold::go() it
// would only bring up the "coming soon" note, so the code that shows it must handle the choice
// itself.
Nav logoutNav() { return soon("logout_rounded", "Logout"); }
