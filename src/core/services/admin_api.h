#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "core/services/ordered_map.h"

#include <QList>
#include <QObject>
#include <QString>

class ApiClient;
class JsonReader;

// The platform overview.
class AdminOverview {
public:
    AdminOverview() = default;
    AdminOverview(QList<Json> newest, OrderedMap<qint64> stats)
        : newest_(std::move(newest)), stats_(std::move(stats)) {}
    static AdminOverview read(const JsonReader& r);

    // "newest_users": copies of its items when it is a list (each must be an
    // object), else empty. Members read: "name", "role", "country".
    const QList<Json>& newest() const { return newest_; }
    // "total_users", "schools", "active_subscriptions", in this order, from
    // "stats": whole numbers only (a real or a text fails the reading); 0 when
    // absent or when "stats" is not an object.
    const OrderedMap<qint64>& stats() const { return stats_; }

private:
    QList<Json> newest_;
    OrderedMap<qint64> stats_;
};

// The user list with its counts.
class AdminUsers {
public:
    AdminUsers() = default;
    AdminUsers(OrderedMap<qint64> counts, QList<Json> users) : counts_(std::move(counts)), users_(std::move(users)) {}
    static AdminUsers read(const JsonReader& r);

    // "total", "active", "suspended", "banned", in this order, from "counts"
    // (whole numbers only); "total" defaults to the number of users, the
    // others to 0.
    const OrderedMap<qint64>& counts() const { return counts_; }
    // "users": copies of its items when it is a list (each must be an object),
    // else empty. Members read: "id", "name", "email", "role", "status", "created_at".
    const QList<Json>& users() const { return users_; }

private:
    OrderedMap<qint64> counts_;
    QList<Json> users_;
};

// What a saved integration sends besides its key.
struct IntegrationSettings {
    QString name;
    QString category;
    QString provider;
    OrderedMap<QString> secrets;    // typed secret texts; sent only when not empty
    Json config = Json::object();   // the other option values; sent only when a non-empty object
};

// The administration console: overview, users, bound devices, integrations
// and the test sends of the e-mail and SMS providers. Ids in paths are
// integers; the integration key is one percent-encoded path segment.
class AdminApi {
public:
    // Over ApiClient::instance().
    AdminApi();
    explicit AdminApi(ApiClient& api);

    // GET "/admin/overview".
    void overview(QObject* context, Callback<AdminOverview> done) const;
    // GET "/admin/users".
    void listUsers(QObject* context, Callback<AdminUsers> done) const;
    // PUT "/admin/users/<id>" {"name", "status"}; the reply object.
    void updateUser(qint64 userId, const QString& name, const QString& status, QObject* context,
                    Callback<Json> done) const;
    // DELETE "/admin/users/<id>", no body; the reply object.
    void deleteUser(qint64 userId, QObject* context, Callback<Json> done) const;
    // GET "/admin/devices"; copies of the items of "devices" when it is a list
    // (each must be an object), else empty. Members read: "id", "platform",
    // "user" ("name", "email"), "last_location", "last_seen_at".
    void listDevices(QObject* context, Callback<QList<Json>> done) const;
    // DELETE "/admin/devices/<id>", no body; the reply object.
    void releaseDevice(qint64 deviceId, QObject* context, Callback<Json> done) const;
    // GET "/admin/integrations": each item's "key" (text form) to its "status"
    // (text form; "not_set" when absent), in the server's order, a later item
    // replacing an earlier one's status. "integrations" must be a list or absent.
    void integrationStatuses(QObject* context, Callback<OrderedMap<QString>> done) const;
    // PUT "/admin/integrations/<key>" {"name", "category", "provider", then
    // "secrets" and "config" each only when not empty}; the status in the
    // reply's "integration" ("connected" when there is none). The secrets
    // travel only in this body; nothing keeps them.
    void saveIntegration(const QString& key, const IntegrationSettings& settings, QObject* context,
                         Callback<QString> done) const;
    // POST "/admin/integrations/brevo/test" {"to"}; the reply object
    // ("ok", "ip_blocked", "message").
    void testEmail(const QString& to, QObject* context, Callback<Json> done) const;
    // POST "/admin/integrations/arkesel/test" {"to"}; the reply object
    // ("ok", "pending_approval", "delivery_status", "message").
    void testSms(const QString& to, QObject* context, Callback<Json> done) const;

private:
    ApiClient* api_;
};
