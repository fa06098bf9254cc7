#include "features/admin/presentation/pages/admin_api_keys_page.h"

AdminApiKeysPage::AdminApiKeysPage() : PlaceholderPage(QStringLiteral("Admin Api Keys"), QStringLiteral("/admin/api-keys")) {}
