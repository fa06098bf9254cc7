/*
 * Turns the admin console's calls into requests under "/admin" and the replies into typed records.
 * The reading calls wrap the caller's callback in readingReply, paired with the function that
 * builds the record; edits, deletes and test sends hand the callback straight to ApiClient and
 * deliver plain Json. saveIntegration stands between the two: a PUT whose reply is cut down to one
 * status text. listIfList and counters forgive a missing or wrongly typed container but not a bad
 * value inside it. The object holds nothing but the ApiClient pointer, so its calls need no
 * particular order.
 */
#include "core/services/admin_api.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/reply_reading.h"

namespace {

// Copies of the items of `key` when it is a list (each must be an object),
// else an empty list.
template <class Rec>
QList<Rec> listIfList(const JsonReader& r, const char* key) {
    return r.isArray(key) ? r.list(key, &Rec::read) : QList<Rec>{};
}

// Whole-number figures of `key` when it is an object, else none.
OrderedMap<qint64> counters(const JsonReader& r, const char* key, std::initializer_list<std::pair<const char*, qint64>> names) {
    const Json* v = r.find(key);
    const bool isObject = v && v->is_object();
    const JsonReader figures = r.objectOrEmpty(key);
    OrderedMap<qint64> out;
    // The names come from the caller, not from the reply, so the result has them all in the order
    // given and leaves out other figures: {"total": 7, "x": 1} read for "total" and "active" gives
    // total 7, active 0.
    for (const auto& [name, def] : names)
        out.set(QString::fromLatin1(name), isObject ? figures.wholeNumber(name, def) : def);
    return out;
}

}  // namespace

AdminUser AdminUser::read(const JsonReader& r) {
    return {r.wholeOrNone("id"), r.textForm("name"),       r.textForm("email"),  r.textForm("role"),
            r.textForm("status"), r.textForm("created_at"), r.textForm("country")};
}

AdminDevice AdminDevice::read(const JsonReader& r) {
    // Without a user object this is an empty reader, so the owner's name and email come out as
    // none and the device is still listed.
    const JsonReader user = r.objectOrEmpty("user");
    return {r.wholeOrNone("id"),    r.textForm("platform"),      user.textForm("name"),
            user.textForm("email"), r.textForm("last_location"), r.textForm("last_seen_at")};
}

AdminOverview AdminOverview::read(const JsonReader& r) {
    OrderedMap<qint64> stats = counters(r, "stats", {{"total_users", 0}, {"schools", 0}, {"active_subscriptions", 0}});
    return AdminOverview(listIfList<AdminUser>(r, "newest_users"), std::move(stats));
}

AdminUsers AdminUsers::read(const JsonReader& r) {
    QList<AdminUser> users = listIfList<AdminUser>(r, "users");
    // Read after the users because "total" falls back to their number: three users and no "counts"
    // give total 3 and the rest 0. It must also stay ahead of the return, which moves the list
    // away.
    OrderedMap<qint64> counts =
        counters(r, "counts", {{"total", users.size()}, {"active", 0}, {"suspended", 0}, {"banned", 0}});
    return AdminUsers(std::move(counts), std::move(users));
}

AdminApi::AdminApi() : api_(&ApiClient::instance()) {}
AdminApi::AdminApi(ApiClient& api) : api_(&api) {}

void AdminApi::overview(QObject* context, Callback<AdminOverview> done) const {
    api_->get("/admin/overview", context, readingReply(std::move(done), &AdminOverview::read));
}

void AdminApi::listUsers(QObject* context, Callback<AdminUsers> done) const {
    api_->get("/admin/users", context, readingReply(std::move(done), &AdminUsers::read));
}

void AdminApi::updateUser(qint64 userId, const QString& name, const QString& status, QObject* context,
                          Callback<Json> done) const {
    api_->put(ApiPath("/admin/users").id(userId), Json{{"name", sstr(name)}, {"status", sstr(status)}}, context,
              std::move(done));
}

void AdminApi::deleteUser(qint64 userId, QObject* context, Callback<Json> done) const {
    api_->del(ApiPath("/admin/users").id(userId), std::nullopt, context, std::move(done));
}

void AdminApi::listDevices(QObject* context, Callback<QList<AdminDevice>> done) const {
    api_->get("/admin/devices", context,
              readingReply(std::move(done), [](const JsonReader& r) { return listIfList<AdminDevice>(r, "devices"); }));
}

void AdminApi::releaseDevice(qint64 deviceId, QObject* context, Callback<Json> done) const {
    api_->del(ApiPath("/admin/devices").id(deviceId), std::nullopt, context, std::move(done));
}

void AdminApi::integrationStatuses(QObject* context, Callback<OrderedMap<QString>> done) const {
    api_->get("/admin/integrations", context, readingReply(std::move(done), [](const JsonReader& r) {
                  OrderedMap<QString> out;
                  const auto items = r.list("integrations", [](const JsonReader& item) {
                      return std::make_pair(item.text("key"), item.text("status", QStringLiteral("not_set")));
                  });
                  // Set in reply order, so a key sent twice ends with its last status.
                  for (const auto& [key, status] : items) out.set(key, status);
                  return out;
              }));
}

void AdminApi::saveIntegration(const QString& key, const IntegrationSettings& settings, QObject* context,
                               Callback<QString> done) const {
    Json body = {{"name", sstr(settings.name)}, {"category", sstr(settings.category)},
                 {"provider", sstr(settings.provider)}};
    // With no secrets typed the key is left out altogether, not sent as an empty object.
    if (!settings.secrets.isEmpty()) {
        Json secrets = Json::object();
        for (const auto& [field, value] : settings.secrets) secrets[sstr(field)] = sstr(value);
        body["secrets"] = std::move(secrets);
    }
    // The config can hold any Json, so null, a list and {} are all left out here.
    if (settings.config.is_object() && !settings.config.empty()) body["config"] = settings.config;
    api_->put(ApiPath("/admin/integrations").segment(key), body, context,
              readingReply(std::move(done), [](const JsonReader& r) {
                  // A reply without "integration" and one whose "integration" has no status both
                  // end as "connected".
                  return r.optObject("integration").text("status", QStringLiteral("connected"));
              }));
}

void AdminApi::testEmail(const QString& to, QObject* context, Callback<Json> done) const {
    api_->post("/admin/integrations/brevo/test", Json{{"to", sstr(to)}}, context, std::move(done));
}

void AdminApi::testSms(const QString& to, QObject* context, Callback<Json> done) const {
    api_->post("/admin/integrations/arkesel/test", Json{{"to", sstr(to)}}, context, std::move(done));
}
