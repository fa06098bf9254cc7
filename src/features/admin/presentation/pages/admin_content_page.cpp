#include "features/admin/presentation/pages/admin_content_page.h"

#include "features/admin/presentation/pages/admin_pages.h"

AdminContentPage::AdminContentPage(QWidget* parent) : QWidget(parent) {
    admin::PlaceholderScreen s;
    s.title = "Pages & Content";
    s.subtitle = "Manage marketing pages, legal docs and in-app content.";
    s.actionLabel = "New Page";
    s.actionIcon = "add_rounded";
    s.actionOutlined = false;
    s.stats = {
        {"Published", "web_rounded", 0xFF2D4FFF, "0"},
        {"Drafts", "edit_note_rounded", 0xFFFFB300, "0"},
        {"Views (mo)", "visibility_rounded", 0xFF00C853, "0"},
        {"Languages", "translate_rounded", 0xFF6D3DF5, "0"},
    };
    s.tableTitle = "Pages";
    s.columns = {{"Slug", 3}, {"Title", 3}, {"Type", 2}, {"Author", 2}, {"Updated", 2}, {"Status", 2}};
    s.filters = {QStringLiteral("All"), QStringLiteral("Published"), QStringLiteral("Draft"), QStringLiteral("Legal"), QStringLiteral("Marketing")};
    s.searchHint = "Search pages...";
    admin::buildPlaceholderScreen(this, s);
}
