#include "features/system/presentation/pages/payment_success_page.h"

PaymentSuccessPage::PaymentSuccessPage() : PlaceholderPage(QStringLiteral("Payment Success"), QStringLiteral("/payment-success")) {}
