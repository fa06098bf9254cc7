#include "features/help/presentation/pages/help_support_page.h"

HelpSupportPage::HelpSupportPage() : PlaceholderPage(QStringLiteral("Help Support"), QStringLiteral("/help")) {}
