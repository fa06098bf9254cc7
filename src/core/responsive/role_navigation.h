#pragma once

#include <QString>

#include <optional>
#include <vector>

enum class UserRole;

// One navigation entry of the shell. `icon` is a material identifier of the
// rounded set.
struct Nav {
    QString icon;
    QString label;
    std::optional<QString> route;  // none: the entry shows a "coming soon" note
    std::optional<QString> badge;  // a fixed count text on a red pill
    bool isNew = false;
};

// The navigation of one role: the sidebar (also the drawer), the mobile
// bottom bar, and whether the bottom bar has the centre button to "/ai-studio".
struct RoleNav {
    std::vector<Nav> sidebar;
    std::vector<Nav> bottom;
    bool fab = false;
};

// The role's table; the three official roles share one, and any role without
// a table of its own gets the teacher's.
const RoleNav& navForRole(UserRole role);

// The text of the note for an entry without a route: the label, " — coming soon".
QString comingSoonText(const Nav& nav);

// The fixed entries the containers add after the role's own.
Nav settingsNav();     // "Settings", settings icon, "/settings"
Nav helpNav();         // "Help & Support", help-outline icon, "/help" (sidebar only)
Nav logoutNav();       // "Logout", logout icon, no route (drawer only)
