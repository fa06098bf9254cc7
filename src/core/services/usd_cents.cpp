#include "core/services/usd_cents.h"

QString formatUsdCents(qint64 cents) {
    // The magnitude as unsigned, so that INT64_MIN does not overflow.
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
