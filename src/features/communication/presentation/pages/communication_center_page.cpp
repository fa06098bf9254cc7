#include "features/communication/presentation/pages/communication_center_page.h"

CommunicationCenterPage::CommunicationCenterPage() : PlaceholderPage(QStringLiteral("Communication Center"), QStringLiteral("/communication")) {}
