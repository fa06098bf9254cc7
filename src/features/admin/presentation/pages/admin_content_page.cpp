/*
 * Describes the content page in a PlaceholderScreen and lets the shared builder create its widgets
 * in this one; the constructor keeps no pointer to them.
 */
#include "features/admin/presentation/pages/admin_content_page.h"

#include "core/ui/palette.h"
#include "features/admin/presentation/pages/admin_pages.h"

AdminContentPage::AdminContentPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Pages & Content";
    s.subtitle = "Manage marketing pages, legal docs and in-app content.";
    s.actionLabel = "New Page";
    s.actionIcon = "add_rounded";
    s.actionOutlined = false;
    // The counters are literal texts in the order label, icon, colour, value. Real figures would
    // have to be put in here before the builder is called.
    s.stats = {
        {"Published", "web_rounded", palette::accent, "0"},
        {"Drafts", "edit_note_rounded", palette::amber, "0"},
        {"Views (mo)", "visibility_rounded", palette::green, "0"},
        {"Languages", "translate_rounded", palette::violet, "0"},
    };
    s.tableTitle = "Pages";
    s.columns = {{"Slug", 3}, {"Title", 3}, {"Type", 2}, {"Author", 2}, {"Updated", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All"), QStringLiteral("Published"), QStringLiteral("Draft"), QStringLiteral("Legal"), QStringLiteral("Marketing")};
    s.searchHint = "Search pages...";
    admin::buildPlaceholderScreen(this, s);
}
