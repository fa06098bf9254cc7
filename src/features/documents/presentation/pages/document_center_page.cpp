#include "features/documents/presentation/pages/document_center_page.h"

DocumentCenterPage::DocumentCenterPage() : PlaceholderPage(QStringLiteral("Document Center"), QStringLiteral("/documents")) {}
