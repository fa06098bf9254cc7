#include "features/certificates/presentation/pages/certificates_page.h"

CertificatesPage::CertificatesPage() : PlaceholderPage(QStringLiteral("Certificates"), QStringLiteral("/certificates")) {}
