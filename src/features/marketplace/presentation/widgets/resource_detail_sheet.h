#pragma once

#include "core/services/marketplace_service.h"

#include <QString>

class QWidget;

// Opens the detail sheet of the resource `slug` over `context`'s window: its
// full record from `service`, the first reviews, and the one action that
// gets it (for free, by buying, or opening its file once owned). Nobody waits
// for the sheet.
void showResourceDetailSheet(QWidget* context, const MarketplaceService& service, const QString& slug);
