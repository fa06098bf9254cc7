#include "features/settings/presentation/pages/settings_page.h"

SettingsPage::SettingsPage() : PlaceholderPage(QStringLiteral("Settings"), QStringLiteral("/settings")) {}
