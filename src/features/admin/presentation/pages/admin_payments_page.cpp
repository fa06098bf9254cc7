#include "features/admin/presentation/pages/admin_payments_page.h"

AdminPaymentsPage::AdminPaymentsPage() : PlaceholderPage(QStringLiteral("Admin Payments"), QStringLiteral("/admin/payments")) {}
