#include "features/curriculum/presentation/pages/curriculum_hub_page.h"

CurriculumHubPage::CurriculumHubPage() : PlaceholderPage(QStringLiteral("Curriculum Hub"), QStringLiteral("/curriculum")) {}
