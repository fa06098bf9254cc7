#include "features/admin/presentation/pages/admin_admins_page.h"

AdminAdminsPage::AdminAdminsPage() : PlaceholderPage(QStringLiteral("Admin Admins"), QStringLiteral("/admin/admins")) {}
