#include "features/marketplace/presentation/pages/marketplace_page.h"

MarketplacePage::MarketplacePage() : PlaceholderPage(QStringLiteral("Marketplace"), QStringLiteral("/marketplace")) {}
