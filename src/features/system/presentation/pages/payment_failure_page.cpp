/*
 * Gives StatusScaffold the failure notice; "Try Again" goes back to the plans at "/subscription"
 * and does not send the payment again, and no reason for the failure is passed in.
 */
#include "features/system/presentation/pages/payment_failure_page.h"

#include "core/ui/palette.h"

PaymentFailurePage::PaymentFailurePage()
    : StatusScaffold(QStringLiteral("error"), palette::red, QStringLiteral("Payment failed"),
                     QStringLiteral("We couldn't process your payment. No charge was made — please try again or use a different payment method."),
                     QStringLiteral("Try Again"), goTo(QStringLiteral("/subscription")),
                     QStringLiteral("Back to Dashboard"), goTo(QStringLiteral("/teacher"))) {}
