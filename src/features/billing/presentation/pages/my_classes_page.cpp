#include "features/billing/presentation/pages/my_classes_page.h"

MyClassesPage::MyClassesPage() : PlaceholderPage(QStringLiteral("My Classes"), QStringLiteral("/my-classes")) {}
