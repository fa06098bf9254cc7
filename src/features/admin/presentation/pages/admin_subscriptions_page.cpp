#include "features/admin/presentation/pages/admin_subscriptions_page.h"

AdminSubscriptionsPage::AdminSubscriptionsPage() : PlaceholderPage(QStringLiteral("Admin Subscriptions"), QStringLiteral("/admin/subscriptions")) {}
