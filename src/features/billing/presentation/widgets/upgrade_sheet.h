#pragma once

#include "core/services/billing_service.h"

class QWidget;
namespace ui {
class Modal;
}  // namespace ui

// Opens the upgrade sheet over `context`'s window: the paid class plans the
// server offers, each with "Choose", which asks `service` for a checkout and
// hands the payment page to the system browser. Nobody waits for the sheet:
// closing it changes nothing on the screen that opened it. The sheet's
// layer, or none when `context` has no window to show it in.
ui::Modal* showUpgradeSheet(QWidget* context, const BillingService& service);
