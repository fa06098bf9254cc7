#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QObject>
#include <QString>

#include <optional>

// Where the client connects from, by the server's reckoning.
struct GeoResult {
    std::optional<QString> countryCode;  // "country_code"
    std::optional<QString> countryName;  // "country_name"
    bool blocked = false;                // "blocked": the server refuses this connection

    static Result<GeoResult> fromJson(const Json& reply);
};

// Holds nothing; uses ApiClient::instance() on every call.
class GeoService {
public:
    // GET "/geo". Never fails: any failure (no answer, an error status, a
    // reply of another shape) yields a GeoResult without country, not blocked.
    void detect(QObject* context, Callback<GeoResult> done) const;
};
