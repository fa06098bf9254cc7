#include "features/admin/presentation/pages/admin_integrations_page.h"

AdminIntegrationsPage::AdminIntegrationsPage() : PlaceholderPage(QStringLiteral("Admin Integrations"), QStringLiteral("/admin/integrations")) {}
