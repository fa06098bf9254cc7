#include "features/auth/presentation/pages/verify_email_page.h"

VerifyEmailPage::VerifyEmailPage() : PlaceholderPage(QStringLiteral("Verify Email"), QStringLiteral("/verify-email")) {}
