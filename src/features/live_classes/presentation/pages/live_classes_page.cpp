#include "features/live_classes/presentation/pages/live_classes_page.h"

LiveClassesPage::LiveClassesPage() : PlaceholderPage(QStringLiteral("Live Classes"), QStringLiteral("/live-classes")) {}
