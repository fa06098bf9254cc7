#include "features/admin/presentation/pages/admin_usage_page.h"

AdminUsagePage::AdminUsagePage() : PlaceholderPage(QStringLiteral("Admin Usage"), QStringLiteral("/admin/usage")) {}
