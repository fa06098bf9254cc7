#include "features/engagement/presentation/pages/rate_app_page.h"

RateAppPage::RateAppPage() : PlaceholderPage(QStringLiteral("Rate App"), QStringLiteral("/rate")) {}
