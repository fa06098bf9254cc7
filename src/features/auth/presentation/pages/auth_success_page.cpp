#include "features/auth/presentation/pages/auth_success_page.h"

AuthSuccessPage::AuthSuccessPage() : PlaceholderPage(QStringLiteral("Auth Success"), QStringLiteral("/auth-success")) {}
