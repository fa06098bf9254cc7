#include "features/ai_studio/presentation/pages/ai_studio_page.h"

AiStudioPage::AiStudioPage() : PlaceholderPage(QStringLiteral("Ai Studio"), QStringLiteral("/ai-studio")) {}
