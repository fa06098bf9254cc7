/*
 * Asks the server where the client connects from and reports a successful result whatever happens.
 */
#include "core/services/geo_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"

Result<GeoResult> GeoResult::fromJson(const Json& reply) {
    return readRecord(reply, [](JsonReader& r) {
        return GeoResult{r.optText("country_code"), r.optText("country_name"), r.flag("blocked")};
    });
}

void GeoService::detect(QObject* context, Callback<GeoResult> done) const {
    ApiClient::instance().get("/geo", context, [done = std::move(done)](Result<Json> r) {
        // Two fallbacks are needed: this one replaces a failed request, the next a reply that
        // fromJson rejects.
        Result<GeoResult> read = r.ok() ? GeoResult::fromJson(r.value()) : Result<GeoResult>(GeoResult{});
        done(read.ok() ? read : Result<GeoResult>(GeoResult{}));
    });
}
