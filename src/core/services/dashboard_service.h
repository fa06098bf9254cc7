#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QList>
#include <QObject>
#include <QString>

class JsonReader;

// One counter tile.
struct DashStat {
    QString label;  // "label", default ""
    QString value;  // "value" in text form (12 becomes "12"), default ""

    static DashStat read(const JsonReader& r);
};

// The whole reply of GET "/me/dashboard".
struct DashboardData {
    QList<DashStat> stats;  // "stats", default empty

    static Result<DashboardData> fromJson(const Json& reply);
};

// The signed-in user's dashboard figures. Holds nothing; uses
// ApiClient::instance() on every call.
class DashboardService {
public:
    // GET "/me/dashboard".
    void load(QObject* context, Callback<DashboardData> done) const;
};
