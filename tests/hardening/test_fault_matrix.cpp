// Every server-facing operation against every way a server or network can
// fail: each ends in its defined ApiException or read error (or, for the
// operations that never fail, in success), within its timeout, without the
// token reaching another origin.
//
// Adding a service: one line in operations(), naming the call, its route, a
// 200 reply whose shape is wrong for it and what that reply ends in.

#include "core/network/api_client.h"
#include "core/services/admin_api.h"
#include "core/services/ai_service.h"
#include "core/services/auth_service.h"
#include "core/services/billing_service.h"
#include "core/services/communication_service.h"
#include "core/services/curriculum_service.h"
#include "core/services/dashboard_service.h"
#include "core/services/geo_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/media_service.h"
#include "core/services/school_service.h"
#include "core/services/update_service.h"
#include "core/storage/token_store.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// matrix() saves this token before each call and expects it, after "Bearer ", in the first request
// the backend records.
const QString kToken = QStringLiteral("fault-matrix-token-5f2c");
const QString kCannotReach = QStringLiteral("Cannot reach the server. Is the API running?");
const QString kServerFault = QStringLiteral("Something went wrong on our end. Please try again shortly.");
// Only the receive stall ends in this text. A connect timeout ends in kCannotReach, so the message
// tells the two apart although neither carries a status.
const QString kTooLong = QStringLiteral("The server took too long to answer.");
// Short where the fault is a timeout, roomy elsewhere so a loaded machine
// cannot turn one fault into another.
constexpr int kShortConnectMs = 300;
constexpr int kShortReceiveMs = 500;
// Longer than the 8000 ms that matrix() waits for an outcome, so a case that wrongly ends by
// running into a roomy timeout fails there instead of passing late.
constexpr int kRoomyMs = 10000;

// Read also covers errors of the local store, which outcomeOf() folds in with a prefix on the
// message.
enum class Ends { Ok, Api, Read };

// A default-made Outcome means success: outcomeOf(), noOffer() and the expectation for neverFails
// all rely on that. A status is present only when the ApiException carried one.
struct Outcome {
    Ends ends = Ends::Ok;
    QString message;
    std::optional<int> status;
};

template <class T>
Outcome outcomeOf(const Result<T>& r) {
    // The value of a success is dropped, so calls with different result types can share one table.
    // The last return reads storeError() without a test: a failed Result that is neither an API
    // nor a read error must hold a store error.
    if (r.ok()) return {};
    if (const ApiException* e = r.apiError()) return {Ends::Api, e->message, e->statusCode};
    if (const ReadError* e = r.readError()) return {Ends::Read, e->what, std::nullopt};
    return {Ends::Read, QStringLiteral("store: ") + r.storeError()->what, std::nullopt};
}

using Run = std::function<void(QObject*, std::function<void(Outcome)>)>;

// T cannot be deduced from the callable, so each table entry names it, as in op<AppUser>(...),
// while Start is deduced.
template <class T, class Start>
Run op(Start start) {
    // The callable is held by value because the table outlives the expression that built it, and
    // the same Run is started again for each fault.
    return [start](QObject* context, std::function<void(Outcome)> done) {
        start(context, Callback<T>([done](Result<T> r) { done(outcomeOf(r)); }));
    };
}

// For an operation that reports nothing (it only changes state): waits until
// the client has nothing in flight, then tells `done` what `state` says.
Run quietly(std::function<void()> start, std::function<Outcome()> state) {
    // A failure of the call itself cannot be seen here; only the state it leaves behind is judged.
    // The request must count as pending by the first tick, or the poll takes the call for
    // finished.
    return [start, state](QObject* context, std::function<void(Outcome)> done) {
        start();
        // The timer is a child of the context, so when a test gives up and destroys the context,
        // polling ends and `done` is not called afterwards.
        auto* poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, context, [poll, state, done] {
            if (ApiClient::instance().pendingCount() != 0) return;
            // The timer repeats, so it is stopped before `done` runs; otherwise the outcome would
            // be reported again at the next tick.
            poll->stop();
            done(state());
        });
        poll->start(20);
    };
}

// An offer made from a failed or misshapen reply is reported as a read error. The update check is
// marked neverFails, so that outcome can never match the expected success.
Outcome noOffer() {
    if (UpdateService::instance().available().state().info) return {Ends::Read, QStringLiteral("an update was offered"), {}};
    return {};
}

struct Operation {
    const char* name;
    QByteArray method;
    // Used twice: as the pattern the backend's reply is registered under, and, unchanged with any
    // {slug} in it, as the path of the cross-origin redirect.
    const char* route;
    Run run;
    QByteArray wrongShape;  // a 200 reply with an array where an object is expected
    Ends wrongShapeEnds;    // a top-level array reads as {}, which some records accept
    // Makes success the expected end for each fault, whatever wrongShapeEnds says.
    bool neverFails = false;
};

// Built once on first use and then shared. Test rows carry an index into this list, so its order
// must stay fixed while the tests run.
const std::vector<Operation>& operations() {
    // The same wrong reply can end differently by record: "[]" is a read error for verifyEmail,
    // which needs a user, yet a success for BillingService.me, which accepts an empty object.
    // {"plans":[["pro"]]} fails because an array stands where a plan object belongs.
    static const std::vector<Operation> all{
        {"AuthService.login", "POST", "/auth/login", op<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().login("ama@school.example", "pw-1", c, cb); }), R"({"token":"t","user":[{"name":"A"}]})", Ends::Read},
        {"AuthService.me", "GET", "/auth/me", op<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().me(c, cb); }), R"({"user":[]})", Ends::Read},
        {"AuthService.verifyEmail", "POST", "/auth/email/verify", op<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().verifyEmail("123456", c, cb); }), "[]", Ends::Read},
        {"AuthService.requestEmailLogin", "POST", "/auth/login/email/request", op<Json>([](QObject* c, Callback<Json> cb) { AuthService().requestEmailLogin("ama@school.example", c, cb); }), "[1]", Ends::Ok},
        {"AuthService.logout", "POST", "/auth/logout", op<Unit>([](QObject* c, Callback<Unit> cb) { AuthService().logout(c, cb); }), "[]", Ends::Ok, true},
        {"BillingService.plans", "GET", "/billing/plans", op<QList<PlanInfo>>([](QObject* c, Callback<QList<PlanInfo>> cb) { BillingService().plans(c, cb); }), R"({"plans":[["pro"]]})", Ends::Read},
        {"BillingService.me", "GET", "/billing/me", op<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().me(c, cb); }), "[]", Ends::Ok},
        {"MarketplaceService.detail", "GET", "/marketplace/{slug}", op<MarketResource>([](QObject* c, Callback<MarketResource> cb) { MarketplaceService().detail("fractions", c, cb); }), R"({"reviews":[[5]]})", Ends::Read},
        {"CommunicationService.announcements", "GET", "/announcements", op<QList<Announcement>>([](QObject* c, Callback<QList<Announcement>> cb) { CommunicationService().announcements(c, cb); }), R"({"announcements":[[]]})", Ends::Read},
        {"CurriculumService.list", "GET", "/curricula", op<QList<CurriculumInfo>>([](QObject* c, Callback<QList<CurriculumInfo>> cb) { CurriculumService().list(c, cb); }), R"({"curricula":[[1]]})", Ends::Read},
        {"DashboardService.load", "GET", "/me/dashboard", op<DashboardData>([](QObject* c, Callback<DashboardData> cb) { DashboardService().load(c, cb); }), R"({"stats":[["Fees",1]]})", Ends::Read},
        {"GeoService.detect", "GET", "/geo", op<GeoResult>([](QObject* c, Callback<GeoResult> cb) { GeoService().detect(c, cb); }), R"({"country_code":["GH"]})", Ends::Ok, true},
        {"AiService.copilot", "POST", "/ai/copilot/{name}", op<AiResult>([](QObject* c, Callback<AiResult> cb) { AiService().copilot("teacher", "Plan a lesson", std::nullopt, c, cb); }), R"({"text":"x","provider":["a"]})", Ends::Read},
        {"MediaService.ocr", "POST", "/documents/ocr", op<QString>([](QObject* c, Callback<QString> cb) { MediaService().ocr("aGk=", c, cb); }), "[]", Ends::Ok},
        {"SchoolService.students", "GET", "/school/students", op<QList<StudentRec>>([](QObject* c, Callback<QList<StudentRec>> cb) { SchoolService().students(c, cb); }), R"({"students":[[3]]})", Ends::Read},
        {"UpdateService.check", "GET", "/app/version", quietly([] { UpdateService::instance().check(); }, &noOffer), R"({"windows":[{"build":99}]})", Ends::Ok, true},
        {"AdminApi.overview", "GET", "/admin/overview", op<AdminOverview>([](QObject* c, Callback<AdminOverview> cb) { AdminApi().overview(c, cb); }), "[]", Ends::Ok},
    };
    return all;
}

// Refused and ConnectTimeout are made by where the client points; the others are made by what the
// backend replies.
enum class Fault { Refused, ConnectTimeout, ReceiveStall, Html500, BadGateway502, Unauthorized401, CutOff, CrossOriginRedirect, WrongShape };

struct FaultCase {
    const char* name;
    Fault fault;
};

// A new fault needs a line here, its set-up in the switches of matrix() and its expected end
// there. Without the last, the expectation stays at the default, which is success.
const FaultCase kFaults[] = {
    {"refused connection", Fault::Refused},
    {"connect timeout", Fault::ConnectTimeout},
    {"receive stall", Fault::ReceiveStall},
    {"500 with HTML", Fault::Html500},
    {"502", Fault::BadGateway502},
    {"401", Fault::Unauthorized401},
    {"body cut off", Fault::CutOff},
    {"cross-origin redirect", Fault::CrossOriginRedirect},
    {"array for object", Fault::WrongShape},
};

// Shortens only the timeout under test, so for a receive stall connecting still has 10000 ms while
// the answer has 500 ms.
ApiClient::Options timeoutsFor(Fault f) {
    ApiClient::Options o;
    o.connectTimeoutMs = f == Fault::ConnectTimeout ? kShortConnectMs : kRoomyMs;
    o.receiveTimeoutMs = f == Fault::ReceiveStall ? kShortReceiveMs : kRoomyMs;
    // A function, not a stored value: matrix() builds the client before it saves the token, so a
    // token read at this point would be missing.
    o.token = [] { return TokenStore::token(); };
    return o;
}

QString describe(const Outcome& o) {
    const char* ends = o.ends == Ends::Ok ? "ok" : o.ends == Ends::Api ? "ApiException" : "read error";
    // The three values go in by one arg() call, so a server message that itself contains something
    // like %3 is printed as it is.
    return QStringLiteral("%1 \"%2\" status %3").arg(QLatin1String(ends), o.message,
                                                      o.status ? QString::number(*o.status) : QStringLiteral("none"));
}

}  // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Crosses 17 operations with 9 faults, which gives 153 rows. Both columns are plain ints, an
    // index and an enum value, so no type has to be registered with Qt Test.
    void matrix_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("fault");
        for (int o = 0; o < static_cast<int>(operations().size()); ++o)
            for (const FaultCase& f : kFaults)
                QTest::addRow("%s / %s", operations()[o].name, f.name) << o << static_cast<int>(f.fault);
    }

    // Each row points a client at the fault, saves a session, runs the operation once, and then
    // checks its end, its time, where requests went and that nothing is left pending.
    void matrix() {
        QFETCH(int, operation);
        QFETCH(int, fault);
        const Operation& op = operations()[static_cast<std::size_t>(operation)];
        const auto f = static_cast<Fault>(fault);

        TestScope scope;
        TestBackend backend;
        TestBackend elsewhere;  // another origin: another port
        QVERIFY(backend.isListening() && elsewhere.isListening());
        // Answers any path with a plausible user, so a followed redirect could even end in
        // success; either way the request is recorded and caught below.
        elsewhere.setFallback([](const RecordedRequest&, const PathArgs&) { return Reply::json({{"user", {{"name", "X"}}}}); });
        // Declared outside the switch so that the port stays held until the call has ended.
        std::optional<UnansweredPort> unanswered;

        switch (f) {
        case Fault::Refused:
            scope.provide(std::make_shared<ApiClient>(
                QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort())), timeoutsFor(f)));
            break;
        case Fault::ConnectTimeout:
            unanswered.emplace();
            scope.provide(std::make_shared<ApiClient>(
                QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(unanswered->port())), timeoutsFor(f)));
            break;
        default:
            useBackend(scope, backend, timeoutsFor(f));
        }
        // Stays in place for Refused and ConnectTimeout, whose clients never contact this backend.
        Reply reply = Reply::json({});
        switch (f) {
        case Fault::ReceiveStall: reply = Reply::silence(); break;
        case Fault::Html500: reply = Reply::raw(500, "text/html", "<html><body><h1>Internal Server Error</h1></body></html>"); break;
        case Fault::BadGateway502: reply = Reply::raw(502, "text/html", "<html><body>502 Bad Gateway</body></html>"); break;
        case Fault::Unauthorized401: reply = Reply::message(401, QStringLiteral("Unauthenticated.")); break;
        // The full body would be a valid sign-in reply, so for login the failure can come only
        // from the cut.
        case Fault::CutOff: reply = Reply::json({{"token", "t"}, {"user", {{"name", std::string(6000, 'z')}}}}).cutOff(); break;
        case Fault::CrossOriginRedirect: reply = Reply::redirect(QUrl(elsewhere.baseUrl().toString() + QLatin1String(op.route))); break;
        case Fault::WrongShape: reply = Reply::raw(200, "application/json", op.wrongShape); break;
        default: break;
        }
        backend.reply(op.method, QString::fromLatin1(op.route), reply);

        // A signed-in session, so every request carries the token.
        auto saved = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) {
            // Done before the clock starts, so the time to store the session does not count
            // against the operation.
            TokenStore::save(kToken, Json{{"name", "Ama"}, {"role", "teacher"}}, c, cb);
        });
        QVERIFY(saved && saved->ok());

        QElapsedTimer clock;
        clock.start();
        std::optional<Outcome> got;
        // Declared after `got` and so destroyed before it: a poll started by quietly() ends before
        // the variable it writes to is gone.
        QObject context;
        op.run(&context, [&got](Outcome o) { got = std::move(o); });
        // Longer than any bound checked below, so a call that is merely slow is reported with its
        // time rather than as missing.
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 8000);
        const qint64 tookMs = clock.elapsed();

        // What each fault must end in.
        Outcome want;
        switch (f) {
        case Fault::Refused:
        case Fault::ConnectTimeout:
        case Fault::CutOff: want = {Ends::Api, kCannotReach, std::nullopt}; break;
        case Fault::ReceiveStall: want = {Ends::Api, kTooLong, std::nullopt}; break;
        case Fault::Html500: want = {Ends::Api, kServerFault, 500}; break;
        case Fault::BadGateway502: want = {Ends::Api, kServerFault, 502}; break;
        case Fault::Unauthorized401: want = {Ends::Api, QStringLiteral("Unauthenticated."), 401}; break;
        // Taking the message from the result makes its comparison trivially true; the kind of end
        // and the missing status are what is tested, and the text only has to be non-empty.
        case Fault::CrossOriginRedirect: want = {Ends::Api, got->message, std::nullopt}; break;  // the HTTP client's words
        case Fault::WrongShape: want = {op.wrongShapeEnds, got->message, std::nullopt}; break;
        }
        // Comes after the switch because it must override each case, the wrong shape included.
        if (op.neverFails) want = {};
        // Texts are compared only for API errors; the wording of a read error is left free.
        QVERIFY2(got->ends == want.ends && got->status == want.status &&
                     (want.ends != Ends::Api || got->message == want.message),
                 qPrintable(QStringLiteral("got %1, want %2").arg(describe(*got), describe(want))));
        if (got->ends == Ends::Api) QVERIFY(!got->message.isEmpty());

        // Within the timeout that applies, with room for a loaded machine.
        const int boundMs = f == Fault::ConnectTimeout ? kShortConnectMs + 2500
                            : f == Fault::ReceiveStall ? kShortReceiveMs + 2500
                                                       : 5000;
        // The bound is 2800 ms for a connect timeout and 3000 ms for a stall, far below the roomy
        // 10000 ms, so a client that ignored its short timeout would fail.
        QVERIFY2(tookMs < boundMs, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));

        // The token never reaches another origin.
        QVERIFY2(elsewhere.requests().isEmpty(), "a request followed a redirect to another origin");
        // In the two excluded cases the client points at another port, so this backend has no
        // request to look at.
        if (f != Fault::Refused && f != Fault::ConnectTimeout) {
            // Must come before the next check, since constFirst() may not be called on an empty
            // list.
            QVERIFY(!backend.requests().isEmpty());
            // A missing header becomes an empty array, so it shows up as a failed comparison.
            QCOMPARE(backend.requests().constFirst().header("Authorization").value_or(QByteArray()),
                     QByteArray("Bearer ") + kToken.toUtf8());
        }
        // The client is left with nothing in flight, ready for the next call.
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::instance().pendingCount(), 0, 3000);
    }
};

QUORVIN_TEST(TestFaultMatrix)
#include "test_fault_matrix.moc"
