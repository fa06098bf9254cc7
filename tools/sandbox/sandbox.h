#pragma once

#include "support/test_backend.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace quorvin::test {
class PusherServer;
}

// The sandbox backend: the test backend's HTTP server with routes over
// seeded in-memory data, so the client can be run and looked at without the
// real platform. Changes live as long as the process.
//
// Adding an operation is one small function in the area's file:
//
//   void addDashboardRoutes(Sandbox& s) {
//       s.userRoute("GET", "/me/dashboard", [](sandbox::Call& c) {
//           return sandbox::ok({{"stats", statsFor(*c.user)}});
//       });
//   }
//
// and one line in installAllRoutes (sandbox.cpp). Facts several areas share
// (accounts, configured providers) live in Data; an area's own state can be
// a shared_ptr captured by its route lambdas.
namespace sandbox {

using quorvin::test::BackendJson;
using quorvin::test::PathArgs;
using quorvin::test::RecordedRequest;
using quorvin::test::Reply;
using Json = BackendJson;

// The demo password of every seeded account and the one-time code that every
// code step accepts. Sandbox data only: the real platform has neither.
inline const QString kDemoPassword = QStringLiteral("quorvin-demo");
inline const QString kDemoCode = QStringLiteral("123456");

struct Account {
    qint64 id = 0;
    QString role;  // API string: "teacher", "school_admin", ...
    QString name;
    QString email;
    QString phone;
    QString password;
    bool emailVerified = false;
    bool phoneVerified = false;
    QString countryName;
    QString joinedOn;
    QString timezone;
    QString locale = QStringLiteral("English");
    QString plan = QStringLiteral("free");     // class plan (billing): "free" or a paid plan's slug
    QString status = QStringLiteral("active"); // "active", "suspended" or "banned" (administration)
    Json extra = Json::object();  // registration fields kept as given (curriculum, grade, ...)

    // The user object the API returns for this account.
    Json toJson() const;
};

struct Data {
    std::deque<Account> accounts;            // stable addresses
    std::map<QString, qint64> tokens;        // bearer token -> account id
    // Providers an administrator has configured: "ai", "ocr", "image", "payments", ...
    // An operation whose provider is missing answers 502.
    QSet<QString> providers{QStringLiteral("ai")};
    // Where the sandbox answers ("http://127.0.0.1:<port>"), for addresses it hands out.
    QUrl origin;
    // The real-time server events go out on (chat); none: real-time routes answer 503.
    quorvin::test::PusherServer* realtime = nullptr;

    // One account per role, verified, plus two that still need verifying.
    static Data seeded();

    Account* byEmail(const QString& email);
    Account* byPhone(const QString& phone);
    Account* byId(qint64 id);
    Account& add(Account account);           // gives it the next id
    QString signIn(const Account& account);  // a new bearer token for it
    Account* byToken(const QString& token);
};

// One request as a route sees it.
struct Call {
    const RecordedRequest& request;
    const PathArgs& args;
    Json body;              // the request's JSON object (empty when none)
    Account* user;          // the signed-in account; null on public routes
    Data& data;
    QString token;          // the bearer token sent, if any

    // A body member in text form ("" when absent or null).
    QString text(const char* key) const;
    bool has(const char* key) const;
};

using Route = std::function<Reply(Call&)>;

Reply ok(const Json& body);
Reply fail(int status, const QString& message);
// 422 with Laravel's shape: "message" and "errors" {field: [message]}.
Reply invalid(const char* field, const QString& message);
std::string s(const QString& text);

class Sandbox {
public:
    explicit Sandbox(quorvin::test::TestBackend& server, Data data = Data::seeded());

    Data& data() { return *data_; }
    quorvin::test::TestBackend& server() { return server_; }

    // Open to anyone.
    void publicRoute(const QByteArray& method, const QString& path, Route route);
    // A signed-in user only: 401 "Unauthenticated." without a known bearer token.
    void userRoute(const QByteArray& method, const QString& path, Route route);
    // A signed-in user of one of `roles` (API strings): 403 for any other role.
    void roleRoute(const QByteArray& method, const QString& path, QStringList roles, Route route);

private:
    void add(const QByteArray& method, const QString& path, bool needsUser, QStringList roles, Route route);
    quorvin::test::TestBackend& server_;
    std::shared_ptr<Data> data_;
};

// The areas of the API; each adds its routes.
void addAuthRoutes(Sandbox& s);
void addHomeRoutes(Sandbox& s);  // dashboard figures, AI, media, region, app version
void addRealtimeRoutes(Sandbox& s);  // private-channel authorisation
void addBillingRoutes(Sandbox& s);      // class plans and checkout
void addMarketplaceRoutes(Sandbox& s);  // teaching resources, purchases, earnings
void addMessagingRoutes(Sandbox& s);    // conversations and announcements
void addCurriculumRoutes(Sandbox& s);   // curricula, standards, translation
void addSchoolRoutes(Sandbox& s);       // the school ERP of the school administrator
void addAdminRoutes(Sandbox& s);        // platform overview, users, devices, integrations
// Every area's routes.
void installAllRoutes(Sandbox& s);

}  // namespace sandbox
