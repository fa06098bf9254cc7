#include "features/engagement/presentation/pages/whats_new_page.h"

WhatsNewPage::WhatsNewPage() : PlaceholderPage(QStringLiteral("Whats New"), QStringLiteral("/whats-new")) {}
