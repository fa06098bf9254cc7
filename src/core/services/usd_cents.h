#pragma once

#include <QString>
#include <QtGlobal>

// The text of formatUsdCents (core/ui/ui_helpers.h): "$", the whole dollars,
// "." and two digits, without grouping; a negative amount keeps its sign
// after the "$". The services sit below the UI library and cannot call it,
// so the price labels use this one copy of the rule.
inline QString usdCentsText(qint64 cents) {
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    QString out = QStringLiteral("$");
    if (cents < 0) out += QLatin1Char('-');
    out += QString::number(magnitude / 100);
    out += QLatin1Char('.');
    const quint64 rest = magnitude % 100;
    if (rest < 10) out += QLatin1Char('0');
    out += QString::number(rest);
    return out;
}
