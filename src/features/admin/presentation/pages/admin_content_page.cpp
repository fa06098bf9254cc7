#include "features/admin/presentation/pages/admin_content_page.h"

AdminContentPage::AdminContentPage() : PlaceholderPage(QStringLiteral("Admin Content"), QStringLiteral("/admin/pages")) {}
