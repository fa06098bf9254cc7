#include "features/onboarding/presentation/pages/onboarding_page.h"

OnboardingPage::OnboardingPage() : PlaceholderPage(QStringLiteral("Onboarding"), QStringLiteral("/onboarding")) {}
