#include "features/admin/presentation/pages/admin_users_page.h"

AdminUsersPage::AdminUsersPage() : PlaceholderPage(QStringLiteral("Admin Users"), QStringLiteral("/admin/users")) {}
