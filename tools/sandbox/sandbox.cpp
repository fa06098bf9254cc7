/*
 * Keeps the sandbox's accounts and sign-in tokens in memory and wraps each route in a handler that
 * works out who is calling before the route runs. A Sandbox moves its Data into a shared pointer
 * and every handler holds a copy of that pointer, so what one request changes the next one sees.
 * signIn() ties a new token to an account's id, and byToken() leads from the token in a request
 * back to the account. The route then gets a Call with the request, its body, the user and the
 * data.
 */
#include "sandbox/sandbox.h"

#include <QRandomGenerator>

namespace sandbox {

std::string s(const QString& text) { return text.toStdString(); }

Json Account::toJson() const {
    Json j = {
        {"id", id},
        {"name", s(name)},
        {"email", s(email)},
        {"phone", s(phone)},
        {"role", s(role)},
        {"email_verified", emailVerified},
        {"phone_verified", phoneVerified},
        {"country_name", countryName.isEmpty() ? Json() : Json(s(countryName))},
        {"joined_on", s(joinedOn)},
        {"timezone", s(timezone)},
        {"locale", s(locale)},
    };
    // Extra fields only fill gaps: a key already set above, such as "role", keeps its value from
    // the account.
    for (const auto& [k, v] : extra.items())
        if (!j.contains(k)) j[k] = v;
    return j;
}

Data Data::seeded() {
    Data d;
    struct Seed {
        const char* role;
        const char* name;
        const char* email;
        const char* country;
        const char* timezone;
        bool emailVerified;
        bool phoneVerified;
        // Rows may leave this out; only the last one sets it to false.
        bool withPhone = true;
    };
    const Seed seeds[] = {
        {"teacher", "Ama Mensah", "teacher@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"student", "Kofi Boateng", "student@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"parent", "Efua Owusu", "parent@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"school_admin", "Yaw Asante", "school@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"district_officer", "Akosua Darko", "district@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"gov_officer", "Chidi Okafor", "gov@quorvin.test", "Nigeria", "UTC +1:00", true, true},
        {"curriculum_authority", "Thandi Nkosi", "curriculum@quorvin.test", "South Africa", "UTC +2:00", true, true},
        {"seller", "Kwame Adjei", "seller@quorvin.test", "Ghana", "UTC +0:00", true, true},
        {"buyer", "Mei Lin Tan", "buyer@quorvin.test", "Singapore", "UTC +8:00", true, true},
        {"admin", "Platform Admin", "admin@quorvin.test", "", "UTC +0:00", true, true},
        // Still to verify: the e-mail (then the phone), and only the phone.
        {"teacher", "Nana Addo", "unverified@quorvin.test", "Ghana", "UTC +0:00", false, false},
        {"student", "Esi Quaye", "phone-pending@quorvin.test", "Ghana", "UTC +0:00", true, false},
        // No phone on record yet: the phone check asks for one first.
        {"teacher", "Kojo Antwi", "no-phone@quorvin.test", "Ghana", "UTC +0:00", true, false, false},
    };
    int n = 0;
    for (const Seed& seed : seeds) {
        Account a;
        a.role = QString::fromLatin1(seed.role);
        a.name = QString::fromUtf8(seed.name);
        a.email = QString::fromLatin1(seed.email);
        ++n;
        // The counter is padded to four digits, so the first account gets +233200000001. It also
        // advances for an account without a phone, which keeps it equal to the id that add()
        // assigns.
        if (seed.withPhone) a.phone = QStringLiteral("+23320000%1").arg(n, 4, 10, QLatin1Char('0'));
        a.password = kDemoPassword;
        a.emailVerified = seed.emailVerified;
        a.phoneVerified = seed.phoneVerified;
        a.countryName = QString::fromUtf8(seed.country);
        // The counter doubles as the day of the month, so this holds for up to 31 seeds.
        a.joinedOn = QStringLiteral("Jan %1, 2024").arg(n);
        a.timezone = QString::fromLatin1(seed.timezone);
        d.add(std::move(a));
    }
    return d;
}

Account* Data::byEmail(const QString& email) {
    const QString wanted = email.trimmed();
    for (Account& a : accounts)
        if (a.email.compare(wanted, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

static QString digitsOf(const QString& phone) {
    QString out;
    for (QChar c : phone)
        if (c.isDigit()) out += c;
    return out;
}

Account* Data::byPhone(const QString& phone) {
    // Only digits are compared, so "+233 20-000 0001" finds +233200000001. The country code still
    // counts: the number without it does not match.
    const QString wanted = digitsOf(phone);
    // Without this check, input with no digits would match the first account that has no phone.
    if (wanted.isEmpty()) return nullptr;
    for (Account& a : accounts)
        if (digitsOf(a.phone) == wanted) return &a;
    return nullptr;
}

Account* Data::byId(qint64 id) {
    for (Account& a : accounts)
        if (a.id == id) return &a;
    return nullptr;
}

Account& Data::add(Account account) {
    // The new id is one above the highest in use, so ids 1, 2 and 5 lead to 6. An id set by the
    // caller is overwritten.
    qint64 next = 1;
    for (const Account& a : accounts) next = std::max(next, a.id + 1);
    account.id = next;
    accounts.push_back(std::move(account));
    return accounts.back();
}

QString Data::signIn(const Account& account) {
    QString token = QStringLiteral("sandbox-");
    // Each of the four random numbers is padded to 16 hex digits, so a token always has 64 of them
    // after its prefix. Earlier tokens of the same account stay valid.
    for (int i = 0; i < 4; ++i)
        token += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    tokens[token] = account.id;
    return token;
}

Account* Data::byToken(const QString& token) {
    auto it = tokens.find(token);
    // A token whose account no longer exists gives null, just like an unknown token.
    return it == tokens.end() ? nullptr : byId(it->second);
}

// A missing key and a null both give an empty text. Strings are returned as they are, because
// dump() would put quotes around them; other values come as their JSON text, so 5 gives "5" and
// true gives "true".
QString Call::text(const char* key) const {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Null counts as absent, but an empty string, 0 and false count as present.
bool Call::has(const char* key) const {
    auto it = body.find(key);
    return it != body.end() && !it->is_null();
}

Reply ok(const Json& body) { return Reply::json(body, 200); }

Reply fail(int status, const QString& message) { return Reply::message(status, message); }

Reply invalid(const char* field, const QString& message) {
    // The message appears twice: at the top level and in a list under the field's name inside
    // "errors".
    return Reply::json(Json{{"message", s(message)}, {"errors", {{field, Json::array({s(message)})}}}}, 422);
}

Sandbox::Sandbox(quorvin::test::TestBackend& server, Data data)
    : server_(server), data_(std::make_shared<Data>(std::move(data))) {
    data_->origin = server.origin();
}

// A public route still gets the user when the request carries a known token; otherwise the user in
// its Call is null, and the route has to allow for that.
void Sandbox::publicRoute(const QByteArray& method, const QString& path, Route route) {
    add(method, path, false, {}, std::move(route));
}

void Sandbox::userRoute(const QByteArray& method, const QString& path, Route route) {
    add(method, path, true, {}, std::move(route));
}

// An empty role list lets in every signed-in user.
void Sandbox::roleRoute(const QByteArray& method, const QString& path, QStringList roles, Route route) {
    add(method, path, true, std::move(roles), std::move(route));
}

void Sandbox::add(const QByteArray& method, const QString& path, bool needsUser, QStringList roles, Route route) {
    server_.on(method, path,
               [data = data_, needsUser, roles = std::move(roles), route = std::move(route)](
                   const RecordedRequest& request, const PathArgs& args) {
                   QString token;
                   // The 7 is the length of "Bearer " with its space. With any other scheme the
                   // token stays empty and the caller counts as not signed in.
                   if (auto auth = request.header("Authorization"); auth && auth->startsWith("Bearer "))
                       token = QString::fromUtf8(auth->mid(7)).trimmed();
                   Account* user = token.isEmpty() ? nullptr : data->byToken(token);
                   if (needsUser && !user) return fail(401, QStringLiteral("Unauthenticated."));
                   // This reads the user's role without a null check, so a route with roles must
                   // also need a user, as roleRoute() ensures.
                   if (!roles.isEmpty() && !roles.contains(user->role))
                       return fail(403, QStringLiteral("This action is unauthorized."));
                   // A missing, unreadable or non-object body becomes an empty object, so routes
                   // can look up keys without checking its type first.
                   Json body = Json::object();
                   if (auto parsed = request.json(); parsed && parsed->is_object()) body = std::move(*parsed);
                   Call call{request, args, std::move(body), user, *data, token};
                   return route(call);
               });
}

void installAllRoutes(Sandbox& s) {
    addAuthRoutes(s);
    addHomeRoutes(s);
    addRealtimeRoutes(s);
    addBillingRoutes(s);
    addMarketplaceRoutes(s);
    addMessagingRoutes(s);
    addCurriculumRoutes(s);
    addSchoolRoutes(s);
    addAdminRoutes(s);
}

}  // namespace sandbox
