#include "features/classes/presentation/pages/classes_page.h"

ClassesPage::ClassesPage() : PlaceholderPage(QStringLiteral("Classes"), QStringLiteral("/classes")) {}
