#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "core/services/ordered_map.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
class JsonReader;

// One account as the console shows it, an item of "users" or "newest_users".
// Texts are in their text form, none when absent or null.
struct AdminUser {
    std::optional<qint64> id;          // "id", when a JSON integer: only then can it be edited or deleted
    std::optional<QString> name;       // "name"
    std::optional<QString> email;      // "email"
    std::optional<QString> role;       // "role"
    std::optional<QString> status;     // "status"
    std::optional<QString> createdAt;  // "created_at"
    std::optional<QString> country;    // "country"

    static AdminUser read(const JsonReader& r);
};

// One bound device, an item of "devices". Texts as for AdminUser.
struct AdminDevice {
    std::optional<qint64> id;             // "id", when a JSON integer: only then can it be released
    std::optional<QString> platform;      // "platform"
    std::optional<QString> userName;      // "user"."name" ("user" counts only when an object)
    std::optional<QString> userEmail;     // "user"."email"
    std::optional<QString> lastLocation;  // "last_location"
    std::optional<QString> lastSeenAt;    // "last_seen_at"

    static AdminDevice read(const JsonReader& r);
};

// The platform overview.
class AdminOverview {
public:
    AdminOverview() = default;
    AdminOverview(QList<AdminUser> newest, OrderedMap<qint64> stats)
        : newest_(std::move(newest)), stats_(std::move(stats)) {}
    static AdminOverview read(const JsonReader& r);

    // "newest_users" when it is a list (each item must be an object), else empty.
    const QList<AdminUser>& newest() const { return newest_; }
    // "total_users", "schools", "active_subscriptions", in this order, from
    // "stats": whole numbers only (a real or a text fails the reading); 0 when
    // absent or when "stats" is not an object.
    const OrderedMap<qint64>& stats() const { return stats_; }

private:
    QList<AdminUser> newest_;
    OrderedMap<qint64> stats_;
};

// The user list with its counts.
class AdminUsers {
public:
    AdminUsers() = default;
    AdminUsers(OrderedMap<qint64> counts, QList<AdminUser> users)
        : counts_(std::move(counts)), users_(std::move(users)) {}
    static AdminUsers read(const JsonReader& r);

    // "total", "active", "suspended", "banned", in this order, from "counts"
    // (whole numbers only); "total" defaults to the number of users, the
    // others to 0.
    const OrderedMap<qint64>& counts() const { return counts_; }
    // "users" when it is a list (each item must be an object), else empty.
    const QList<AdminUser>& users() const { return users_; }
    // The users, taken out (left empty): a long list moves on without a copy.
    QList<AdminUser> takeUsers() { return std::move(users_); }

private:
    OrderedMap<qint64> counts_;
    QList<AdminUser> users_;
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
    // GET "/admin/devices"; "devices" when it is a list (each item must be an
    // object), else empty.
    void listDevices(QObject* context, Callback<QList<AdminDevice>> done) const;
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
