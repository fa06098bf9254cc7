#include "features/auth/presentation/pages/forgot_password_page.h"

ForgotPasswordPage::ForgotPasswordPage() : PlaceholderPage(QStringLiteral("Forgot Password"), QStringLiteral("/forgot-password")) {}
