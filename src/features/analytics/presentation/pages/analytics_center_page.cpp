#include "features/analytics/presentation/pages/analytics_center_page.h"

AnalyticsCenterPage::AnalyticsCenterPage() : PlaceholderPage(QStringLiteral("Analytics Center"), QStringLiteral("/analytics")) {}
