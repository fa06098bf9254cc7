#pragma once

#include "core/services/usd_cents.h"  // formatUsdCents
#include "core/session/initials.h"      // initialsOf

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

// Shows `message` in a floating snack bar of `context`'s window in the
// theme's snack-bar colours for 4 seconds, after dropping the snack bar shown
// and every queued one. For a colour, a duration or a place in the queue, use
// ui::OverlayHost::of(context) (core/ui/overlay_host.h).
void showSnack(QWidget* context, const QString& message);

// An amount typed in dollars, read as a real number ("12", "12.5", ".5",
// "1e3", surrounding blanks allowed; no grouping, no comma, no "inf" or
// "nan"); none when it does not parse or is not finite.
std::optional<double> parseDollars(const QString& text);

// The same amount in cents: dollars × 100 in double precision, rounded to the
// nearest integer with halves away from zero (0.125 gives 13, 1.005 gives 100).
// None when the text does not parse, or the cents lie beyond ±2^53 where
// doubles stop holding whole numbers exactly.
std::optional<qint64> centsFromDollars(const QString& text);
std::optional<qint64> centsFromDollars(double dollars);
