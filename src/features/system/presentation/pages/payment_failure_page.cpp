#include "features/system/presentation/pages/payment_failure_page.h"

PaymentFailurePage::PaymentFailurePage() : PlaceholderPage(QStringLiteral("Payment Failure"), QStringLiteral("/payment-failure")) {}
