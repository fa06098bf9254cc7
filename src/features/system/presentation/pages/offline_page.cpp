#include "features/system/presentation/pages/offline_page.h"

OfflinePage::OfflinePage() : PlaceholderPage(QStringLiteral("Offline"), QStringLiteral("/offline")) {}
