#include "features/resource_studio/presentation/pages/resource_studio_page.h"

ResourceStudioPage::ResourceStudioPage() : PlaceholderPage(QStringLiteral("Resource Studio"), QStringLiteral("/resource-studio")) {}
