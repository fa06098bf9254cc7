#pragma once

#include "core/services/marketplace_service.h"

class QWidget;

// Opens the seller earnings sheet over `context`'s window: the user's totals
// and own listings, read once through `service`. Read-only.
void showEarningsSheet(QWidget* context, const MarketplaceService& service);

// The share the seller keeps, in whole percent: 100 − rate × 100, halves away
// from zero (0.2 → 80, 0.125 → 88).
int keptPercent(double commissionRate);
