#pragma once

#include "core/json/json.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Reading the entries of the school's lists, which the screen takes as the
// server sent them.
namespace school_erp {

// The member `key` as shown: a text as it is, another value in its text form;
// none when absent or null.
inline std::optional<QString> textAt(const Json& entry, const char* key) {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? qstr(it->get<std::string>()) : textOf(*it);
}

inline QString textOr(const Json& entry, const char* key, const QString& fallback = {}) {
    return textAt(entry, key).value_or(fallback);
}

// A whole number of cents; 0 when absent or not a number (a real is rounded).
// Beyond the 64-bit range it saturates, as the service records do.
inline qint64 centsAt(const Json& entry, const char* key) {
    if (!entry.is_object()) return 0;
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return 0;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        return u > std::uint64_t(most) ? most : qint64(u);
    }
    if (it->is_number_integer()) return it->get<qint64>();
    const double v = std::round(it->get<double>());
    if (std::isnan(v)) return 0;
    // 2^63 is exact as a double; anything at or past it is out of range.
    if (!(v < 9223372036854775808.0)) return most;
    if (!(v > -9223372036854775808.0)) return least;
    return qint64(v);
}

// An integer id; none when absent or not an integer.
inline std::optional<qint64> idAt(const Json& entry, const char* key = "id") {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// A typed value that is sent only when something is left after trimming.
inline std::optional<QString> given(const QString& typed) {
    const QString t = typed.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace school_erp
