/*
 * Serves the administrator's side of the API: platform figures, user management, signed-in
 * devices, and integrations with their test sends. addAdminRoutes builds one Admin state object,
 * seeds its devices from accounts already in Data, and hands a shared pointer to the handlers that
 * need it, so the state lives as long as the routes do. Accounts, tokens and providers sit in Data
 * and are shared with the other areas, so suspending a user or saving an integration here changes
 * what those areas answer. Devices are seeded by e-mail lookup, so the accounts must exist before
 * the routes are installed.
 */
#include "sandbox/sandbox.h"

#include <QDateTime>

#include <algorithm>

namespace sandbox {

namespace {

// Refers to its account by id, not by pointer, because erasing an account from the deque
// invalidates pointers into it.
struct Device {
    qint64 id;
    qint64 accountId;
    QString platform;
    QString location;
    QDateTime lastSeen;
};

// statuses and savedOrder change together: a key enters savedOrder once, when it first enters
// statuses. The map sorts by key, so the order of saving has to be kept apart.
struct Admin {
    std::vector<Device> devices;
    std::map<QString, QString> statuses;  // integration key -> status, for the keys saved here
    std::vector<QString> savedOrder;      // those keys in the order first saved
    qint64 nextDevice = 1;
};

// Integrations behind the sandbox's own providers: saving one configures it.
const std::map<QString, QString>& providerOf() {
    // Several keys share a provider. Saving "stripe" therefore also makes "paystack" and
    // "flutterwave" read as connected, since statusOf only asks whether "payments" is present.
    static const std::map<QString, QString> map = {
        {"gemini", "ai"},           {"deepseek", "ai"},        {"anthropic", "ai"},       {"openai", "ai"},
        {"zhipu_glm", "ai"},        {"google_vision", "ocr"},  {"paddleocr", "ocr"},      {"replicate", "image"},
        {"openai_images", "image"}, {"stripe", "payments"},    {"paystack", "payments"},  {"flutterwave", "payments"},
    };
    return map;
}

// Integrations the platform runs with out of the box.
const QStringList kConnected = {QStringLiteral("brevo"), QStringLiteral("arkesel"), QStringLiteral("laravel_sanctum"),
                                QStringLiteral("laravel_reverb")};

// A status saved here wins, then the state of the provider behind the key, then the built-in list.
// With nothing saved and only "ai" configured, "gemini" and "brevo" are connected, while
// "google_vision" and an unknown key are not_set.
QString statusOf(const Admin& a, const Data& d, const QString& key) {
    if (auto it = a.statuses.find(key); it != a.statuses.end()) return it->second;
    if (auto it = providerOf().find(key); it != providerOf().end())
        return d.providers.contains(it->second) ? QStringLiteral("connected") : QStringLiteral("not_set");
    return kConnected.contains(key) ? QStringLiteral("connected") : QStringLiteral("not_set");
}

// The account keeps only a day, as display text, so the time is fixed at 09:00 UTC. Text that
// doesn't parse falls back to today. The format must match the one used in sandbox_auth.cpp when
// an account is made.
QString isoCreated(const Account& a) {
    QDate joined = QDate::fromString(a.joinedOn, QStringLiteral("MMM d, yyyy"));
    if (!joined.isValid()) joined = QDate::currentDate();
    return QDateTime(joined, QTime(9, 0), Qt::UTC).toString(Qt::ISODate);
}

Json userJson(const Account& a) {
    return {{"id", a.id},         {"name", s(a.name)},     {"email", s(a.email)},
            {"role", s(a.role)},  {"status", s(a.status)}, {"created_at", s(isoCreated(a))}};
}

// Text that isn't a number gives -1. Device ids start at 1, so such a request ends in the same 404
// as an unknown device.
qint64 idArg(const Call& c) {
    bool ok = false;
    const qint64 id = c.args.value(QStringLiteral("id")).toLongLong(&ok);
    return ok ? id : -1;
}

const QStringList kAdmin = {QStringLiteral("admin")};
const QStringList kStatuses = {QStringLiteral("active"), QStringLiteral("suspended"), QStringLiteral("banned")};

}  // namespace

void addAdminRoutes(Sandbox& sb) {
    auto st = std::make_shared<Admin>();
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::tuple<const char*, const char*, const char*, int> seeds[] = {
            {"teacher@quorvin.test", "Windows", "Accra, Ghana", 20},
            {"student@quorvin.test", "Windows", "Kumasi, Ghana", 300},
            {"school@quorvin.test", "Windows", "Accra, Ghana", 3600},
            {"seller@quorvin.test", "Windows", "Tema, Ghana", 86400},
            {"buyer@quorvin.test", "Windows", "Singapore", 3 * 86400},
        };
        // An account that isn't found is skipped without using up a device id. The last column is
        // an age in seconds: 300 puts the device five minutes back, 3 * 86400 three days.
        for (const auto& [email, platform, where, ago] : seeds)
            if (Account* a = sb.data().byEmail(QString::fromLatin1(email)))
                st->devices.push_back({st->nextDevice++, a->id, QString::fromLatin1(platform), QString::fromUtf8(where),
                                       now.addSecs(-ago)});
    }

    sb.roleRoute("GET", "/admin/overview", kAdmin, [](Call& c) {
        qint64 schools = 0, subscriptions = 0;
        // Each comparison adds 0 or 1. Any plan other than "free" counts as a subscription,
        // whatever the account's status.
        for (const Account& a : c.data.accounts) {
            schools += a.role == QLatin1String("school_admin");
            subscriptions += a.plan != QLatin1String("free");
        }
        std::vector<const Account*> newest;
        for (const Account& a : c.data.accounts) newest.push_back(&a);
        // Sorts pointers so that the accounts themselves keep their places. Ids are handed out in
        // order, so the highest id is the newest account; at most five are returned.
        std::sort(newest.begin(), newest.end(), [](const Account* x, const Account* y) { return x->id > y->id; });
        Json users = Json::array();
        for (size_t i = 0; i < newest.size() && i < 5; ++i)
            users.push_back({{"id", newest[i]->id}, {"name", s(newest[i]->name)}, {"role", s(newest[i]->role)},
                             {"country", s(newest[i]->countryName)}, {"created_at", s(isoCreated(*newest[i]))}});
        return ok({{"stats", {{"total_users", c.data.accounts.size()}, {"schools", schools},
                              {"active_subscriptions", subscriptions}}},
                   {"newest_users", users}});
    });

    sb.roleRoute("GET", "/admin/users", kAdmin, [](Call& c) {
        Json users = Json::array();
        std::map<QString, qint64> counts;
        for (const Account& a : c.data.accounts) {
            users.push_back(userJson(a));
            ++counts[a.status];
        }
        // Indexing the map gives 0 for a status that no account has, so all three counts are
        // present in the reply.
        return ok({{"users", users},
                   {"counts", {{"total", c.data.accounts.size()}, {"active", counts["active"]},
                               {"suspended", counts["suspended"]}, {"banned", counts["banned"]}}}});
    });

    sb.roleRoute("PUT", "/admin/users/{id}", kAdmin, [](Call& c) {
        Account* a = c.data.byId(idArg(c));
        if (!a) return fail(404, QStringLiteral("There is no such user."));
        const QString name = c.text("name").trimmed();
        const QString status = c.text("status");
        // Both members are required: a missing status reads as "" and is refused below. Nothing is
        // written until every check has passed, so a refused request leaves the account as it was.
        if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
        if (!kStatuses.contains(status)) return invalid("status", QStringLiteral("The selected status is invalid."));
        // Administrators can still rename themselves, as long as they send "active" along with the
        // name.
        if (a == c.user && status != QLatin1String("active"))
            return invalid("status", QStringLiteral("You can't suspend or ban your own account."));
        a->name = name;
        a->status = status;
        // Tokens are keyed by their text, so finding one account's tokens means walking the whole
        // map. erase returns the following entry, which is why the loop has no step of its own.
        // Going back to "active" doesn't bring the tokens back.
        if (status != QLatin1String("active"))  // signed out everywhere
            for (auto it = c.data.tokens.begin(); it != c.data.tokens.end();)
                it = it->second == a->id ? c.data.tokens.erase(it) : std::next(it);
        return ok({{"user", userJson(*a)}});
    });

    sb.roleRoute("DELETE", "/admin/users/{id}", kAdmin, [st](Call& c) {
        const qint64 id = idArg(c);
        // Comes before any removal, so the account behind the running request can't be the one
        // that is erased.
        if (id == c.user->id) return invalid("id", QStringLiteral("You can't delete your own account."));
        auto it = std::find_if(c.data.accounts.begin(), c.data.accounts.end(), [id](const Account& a) { return a.id == id; });
        if (it == c.data.accounts.end()) return fail(404, QStringLiteral("There is no such user."));
        // Tokens and devices name the account by id, so they are cleared along with it and none is
        // left pointing at a missing account.
        for (auto t = c.data.tokens.begin(); t != c.data.tokens.end();)
            t = t->second == id ? c.data.tokens.erase(t) : std::next(t);
        st->devices.erase(std::remove_if(st->devices.begin(), st->devices.end(),
                                         [id](const Device& d) { return d.accountId == id; }),
                          st->devices.end());
        c.data.accounts.erase(it);  // c.user is not used after this: the deque moved
        return ok({{"deleted", true}});
    });

    sb.roleRoute("GET", "/admin/devices", kAdmin, [st](Call& c) {
        Json out = Json::array();
        for (const Device& d : st->devices) {
            // An account that can't be found gives "user": null and the device is still listed.
            const Account* a = c.data.byId(d.accountId);
            out.push_back({{"id", d.id},
                           {"platform", s(d.platform)},
                           {"user", a ? Json{{"name", s(a->name)}, {"email", s(a->email)}} : Json()},
                           {"last_location", s(d.location)},
                           {"last_seen_at", s(d.lastSeen.toString(Qt::ISODate))}});
        }
        return ok({{"devices", out}});
    });

    // Only the device entry goes; its owner's tokens stay valid.
    sb.roleRoute("DELETE", "/admin/devices/{id}", kAdmin, [st](Call& c) {
        const qint64 id = idArg(c);
        auto it = std::find_if(st->devices.begin(), st->devices.end(), [id](const Device& d) { return d.id == id; });
        if (it == st->devices.end()) return fail(404, QStringLiteral("There is no such device."));
        st->devices.erase(it);
        return ok({{"released", true}});
    });

    sb.roleRoute("GET", "/admin/integrations", kAdmin, [st](Call& c) {
        // Every key the sandbox knows of, then the others saved here.
        QStringList keys;
        for (const auto& [key, provider] : providerOf()) keys << key;
        keys << kConnected;
        // A saved key such as "stripe" or "brevo" is already in the list, so only keys unknown to
        // both built-in tables are appended.
        for (const QString& key : st->savedOrder)
            if (!keys.contains(key)) keys << key;
        Json out = Json::array();
        for (const QString& key : keys) out.push_back({{"key", s(key)}, {"status", s(statusOf(*st, c.data, key))}});
        return ok({{"integrations", out}});
    });

    sb.roleRoute("PUT", "/admin/integrations/{key}", kAdmin, [st](Call& c) {
        const QString key = c.args.value(QStringLiteral("key"));
        if (c.text("name").trimmed().isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
        // Leaving the member out is fine, but an explicit null is refused because null isn't an
        // object. The same goes for config.
        if (c.body.contains("secrets") && !c.body["secrets"].is_object())
            return invalid("secrets", QStringLiteral("The secrets must be an object."));
        if (c.body.contains("config") && !c.body["config"].is_object())
            return invalid("config", QStringLiteral("The config must be an object."));
        // The secrets themselves are not kept: the sandbox only notes that the
        // integration is configured.
        if (!st->statuses.count(key)) st->savedOrder.push_back(key);
        // Must follow the savedOrder check: once the status is stored, the key looks already saved
        // and would never be put in the order.
        st->statuses[key] = QStringLiteral("connected");
        // Opens operations in other areas at once: the billing checkout, for one, answers 502
        // until "payments" is in this set.
        if (auto it = providerOf().find(key); it != providerOf().end()) c.data.providers.insert(it->second);
        return ok({{"integration", {{"key", s(key)}, {"name", s(c.text("name"))}, {"status", "connected"}}}});
    });

    // Nothing is sent. A malformed address is a validation error, while the outcome of the test
    // itself travels in the body's "ok" member.
    sb.roleRoute("POST", "/admin/integrations/brevo/test", kAdmin, [st](Call& c) {
        const QString to = c.text("to").trimmed();
        if (!to.contains(QLatin1Char('@'))) return invalid("to", QStringLiteral("The to must be a valid email address."));
        if (statusOf(*st, c.data, QStringLiteral("brevo")) != QLatin1String("connected"))
            return ok({{"ok", false}, {"message", "Brevo has no API key yet. Save one first."}});
        // Any address in this domain, in upper or lower case, brings up the blocked-IP answer, so
        // that the client's handling of it can be tried on demand.
        if (to.endsWith(QLatin1String("@ip-blocked.test"), Qt::CaseInsensitive))
            return ok({{"ok", false}, {"ip_blocked", true},
                       {"message", "Brevo refused this server's IP address. Add it under Authorized IPs."}});
        return ok({{"ok", true}, {"ip_blocked", false}, {"message", s(QStringLiteral("Test email sent to %1.").arg(to))}});
    });

    sb.roleRoute("POST", "/admin/integrations/arkesel/test", kAdmin, [st](Call& c) {
        const QString to = c.text("to").trimmed();
        int digits = 0;
        // Only digits count, so spaces, dashes and a leading plus are allowed: "+1 555 010" has
        // seven and is refused, "+1 555 010 0199" has eleven and passes.
        for (QChar ch : to) digits += ch.isDigit();
        if (digits < 9) return invalid("to", QStringLiteral("The to must be a phone number."));
        if (statusOf(*st, c.data, QStringLiteral("arkesel")) != QLatin1String("connected"))
            return ok({{"ok", false}, {"message", "Arkesel has no API key yet. Save one first."}});
        return ok({{"ok", true}, {"pending_approval", true}, {"delivery_status", "PENDING APPROVAL"}});
    });
}

}  // namespace sandbox
