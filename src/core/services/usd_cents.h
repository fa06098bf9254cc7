#pragma once

#include <QString>
#include <QtGlobal>

// Money travels as integer cents and is shown as "$", the whole dollars, "."
// and two digits, without grouping; a negative amount keeps its sign after
// the "$" (-250 gives "$-2.50"). Lives below the UI so that record labels
// (plan and resource prices) and screens share the one rule.
QString formatUsdCents(qint64 cents);
