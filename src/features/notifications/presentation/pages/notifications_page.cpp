#include "features/notifications/presentation/pages/notifications_page.h"

NotificationsPage::NotificationsPage() : PlaceholderPage(QStringLiteral("Notifications"), QStringLiteral("/notifications")) {}
