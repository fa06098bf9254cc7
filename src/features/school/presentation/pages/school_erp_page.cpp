#include "features/school/presentation/pages/school_erp_page.h"

SchoolErpPage::SchoolErpPage() : PlaceholderPage(QStringLiteral("School Erp"), QStringLiteral("/school-erp")) {}
