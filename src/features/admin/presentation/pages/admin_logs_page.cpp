#include "features/admin/presentation/pages/admin_logs_page.h"

AdminLogsPage::AdminLogsPage() : PlaceholderPage(QStringLiteral("Admin Logs"), QStringLiteral("/admin/logs")) {}
