#include "features/splash/presentation/pages/splash_page.h"

SplashPage::SplashPage() : PlaceholderPage(QStringLiteral("Splash"), QStringLiteral("/splash"), {QStringLiteral("/onboarding"), QStringLiteral("/sign-in")}) {}
