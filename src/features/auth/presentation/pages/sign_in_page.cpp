#include "features/auth/presentation/pages/sign_in_page.h"

SignInPage::SignInPage() : PlaceholderPage(QStringLiteral("Sign In"), QStringLiteral("/sign-in")) {}
