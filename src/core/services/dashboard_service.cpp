/*
 * Fetches the dashboard figures and passes on a failed request or an unreadable reply as a failed
 * Result.
 */
#include "core/services/dashboard_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"

DashStat DashStat::read(const JsonReader& r) { return {r.text("label", QString()), r.text("value", QString())}; }

Result<DashboardData> DashboardData::fromJson(const Json& reply) {
    return readRecord(reply, [](JsonReader& r) { return DashboardData{r.list("stats", &DashStat::read)}; });
}

void DashboardService::load(QObject* context, Callback<DashboardData> done) const {
    ApiClient::instance().get("/me/dashboard", context, [done = std::move(done)](Result<Json> r) {
        // The reply is parsed only on success; otherwise failureAs carries the error over to the
        // callback's result type.
        done(r.ok() ? DashboardData::fromJson(r.value()) : r.failureAs<DashboardData>());
    });
}
