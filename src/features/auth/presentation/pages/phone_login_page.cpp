#include "features/auth/presentation/pages/phone_login_page.h"

PhoneLoginPage::PhoneLoginPage() : PlaceholderPage(QStringLiteral("Phone Login"), QStringLiteral("/phone-login")) {}
