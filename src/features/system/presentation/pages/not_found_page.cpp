#include "features/system/presentation/pages/not_found_page.h"

NotFoundPage::NotFoundPage() : PlaceholderPage(QStringLiteral("Not Found"), QStringLiteral("")) {}
