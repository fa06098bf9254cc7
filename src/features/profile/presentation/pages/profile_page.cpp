#include "features/profile/presentation/pages/profile_page.h"

ProfilePage::ProfilePage() : PlaceholderPage(QStringLiteral("Profile"), QStringLiteral("/profile")) {}
