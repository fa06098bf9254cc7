#include "features/auth/presentation/pages/email_login_page.h"

EmailLoginPage::EmailLoginPage() : PlaceholderPage(QStringLiteral("Email Login"), QStringLiteral("/email-login")) {}
