#include "features/auth/presentation/pages/sign_up_page.h"

SignUpPage::SignUpPage() : PlaceholderPage(QStringLiteral("Sign Up"), QStringLiteral("/sign-up")) {}
