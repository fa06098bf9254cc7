#pragma once

#include "features/system/presentation/pages/status_scaffold.h"

// The result of a failed payment ("/payment-failure").
class PaymentFailurePage : public StatusScaffold {
    Q_OBJECT
public:
    PaymentFailurePage();
};
