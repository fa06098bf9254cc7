/*
 * Passes snack messages to the overlay host of the context's window and reads typed dollar amounts
 * as whole cents. The text overload of centsFromDollars() parses first, then shares the rounding
 * and range check of the other.
 */
#include "core/ui/ui_helpers.h"

#include "core/ui/overlay_host.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

void showSnack(QWidget* context, const QString& message) {
    if (ui::OverlayHost* host = ui::OverlayHost::of(context)) host->showSnack(message);
}

std::optional<double> parseDollars(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    const QString t = text.trimmed();
    // from_chars would also take "inf" and stop quietly before trailing text, so the pattern
    // decides first.
    if (!number.match(t).hasMatch()) return std::nullopt;
    std::string s = t.toStdString();
    if (s.front() == '+') s.erase(0, 1);  // from_chars takes no plus sign
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<qint64> centsFromDollars(double dollars) {
    if (!std::isfinite(dollars)) return std::nullopt;
    const double product = dollars * 100.0;
    constexpr double limit = 9007199254740992.0;  // 2^53
    // Checked before the cast, since converting a double outside qint64's range is undefined;
    // 1e307 dollars already overflows to infinity here.
    if (!std::isfinite(product) || std::fabs(product) > limit) return std::nullopt;
    return qint64(std::round(product));  // std::round: halves away from zero
}

std::optional<qint64> centsFromDollars(const QString& text) {
    const std::optional<double> dollars = parseDollars(text);
    if (!dollars) return std::nullopt;
    return centsFromDollars(*dollars);
}
