#include "features/auth/presentation/pages/verify_phone_page.h"

VerifyPhonePage::VerifyPhonePage() : PlaceholderPage(QStringLiteral("Verify Phone"), QStringLiteral("/verify-phone")) {}
