#include "features/admin/presentation/pages/admin_admob_page.h"

AdminAdmobPage::AdminAdmobPage() : PlaceholderPage(QStringLiteral("Admin Admob"), QStringLiteral("/admin/admob")) {}
