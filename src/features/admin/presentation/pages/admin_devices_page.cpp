#include "features/admin/presentation/pages/admin_devices_page.h"

AdminDevicesPage::AdminDevicesPage() : PlaceholderPage(QStringLiteral("Admin Devices"), QStringLiteral("/admin/devices")) {}
