#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The result of a successful payment ("/payment-success").
class PaymentSuccessPage : public StatusScaffold {
    Q_OBJECT
public:
    PaymentSuccessPage();
};
