/*
 * Formats scalars by their stored type, so 64-bit integers never pass through a double, and leaves
 * the rest to nlohmann's serializer.
 */
#include "core/json/json.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <optional>

QString textOf(const Json& v) {
    switch (v.type()) {
    case Json::value_t::string: return qstr(v.get_ref<const std::string&>());
    case Json::value_t::number_integer: return QString::number(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return QString::number(v.get<std::uint64_t>());
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (std::isnan(d)) return QStringLiteral("NaN");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        char buf[64];
        // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        std::string s(buf, res.ptr);
        // 100000.0 arrives as "1e+05" and stays so; 5.0 arrives as "5" and needs the suffix to
        // differ from an integer.
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        return qstr(s);
    }
    case Json::value_t::boolean: return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::discarded: return QStringLiteral("null");
    // Invalid UTF-8 becomes U+FFFD; the default handler would throw.
    default: return qstr(v.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

// parseJson: json_parse.cpp
