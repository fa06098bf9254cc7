/*
 * Gives StatusScaffold the success notice; it activates nothing itself and receives no payment
 * details, so the text is always the same, and "View Receipt" opens "/wallet".
 */
#include "features/system/presentation/pages/payment_success_page.h"

#include "core/ui/palette.h"

PaymentSuccessPage::PaymentSuccessPage()
    : StatusScaffold(QStringLiteral("check_circle"), palette::green, QStringLiteral("Payment successful!"),
                     QStringLiteral("Your Quorvin Pro subscription is now active. Enjoy unlimited AI generations, advanced analytics and the full Resource Studio."),
                     QStringLiteral("Go to Dashboard"), goTo(QStringLiteral("/teacher")),
                     QStringLiteral("View Receipt"), goTo(QStringLiteral("/wallet"))) {}
