#include "features/subscription/presentation/pages/subscription_page.h"

SubscriptionPage::SubscriptionPage() : PlaceholderPage(QStringLiteral("Subscription"), QStringLiteral("/subscription")) {}
