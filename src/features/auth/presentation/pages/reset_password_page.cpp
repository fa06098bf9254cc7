#include "features/auth/presentation/pages/reset_password_page.h"

ResetPasswordPage::ResetPasswordPage() : PlaceholderPage(QStringLiteral("Reset Password"), QStringLiteral("/reset-password")) {}
