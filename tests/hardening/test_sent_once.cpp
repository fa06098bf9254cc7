// A server that reads a request and closes the connection before answering:
// for one change of every service family, over plain http and over TLS,
// exactly one request arrives and the call fails as a broken connection
// (no status), so the user decides whether to try again.

#include "core/network/api_client.h"
#include "core/services/admin_api.h"
#include "core/services/ai_service.h"
#include "core/services/auth_service.h"
#include "core/services/billing_service.h"
#include "core/services/communication_service.h"
#include "core/services/curriculum_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/media_service.h"
#include "core/services/school_service.h"
#include "core/storage/token_store.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/https_file_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// Compared with the exception's message word for word, so a change of the client's wording has to
// be made here too.
const QString kCannotReach = QStringLiteral("Cannot reach the server. Is the API running?");

// What is left of a Result<T> once its type is dropped, so that calls with different answer types
// fit one table. `apiError` stays false both for a success and for an error that is not an
// ApiException.
struct Failure {
    bool apiError = false;
    QString message;
    std::optional<int> status;
};

// Copies the message and status out of the exception, because the result it belongs to is gone
// once the callback returns.
template <class T>
Failure failureOf(const Result<T>& r) {
    if (const ApiException* e = r.apiError()) return {true, e->message, e->statusCode};
    return {};
}

using Start = std::function<void(QObject*, std::function<void(Failure)>)>;

// Turns a typed service call into a Start. T has to be named, as in call<AppUser>(...), because it
// cannot be deduced from the lambda; the lambda itself is held by copy, so the table can start it
// again for each row.
template <class T, class Call>
Start call(Call c) {
    return [c](QObject* context, std::function<void(Failure)> done) {
        c(context, Callback<T>([done](Result<T> r) { done(failureOf(r)); }));
    };
}

// One row of the table: how to start a change, and the method and path the backend must then have
// recorded. The ids in the call and in the path belong together: send(7, ...) is expected at
// /messages/7.
struct Change {
    const char* name;
    QByteArray method;
    QByteArray path;
    Start start;
};

// Built on first use and kept, so the indexes that the data rows store and the references taken
// from them stay valid for the whole run. The service objects in the calls are temporaries,
// destroyed as soon as the request has been started.
const std::vector<Change>& changes() {
    static const std::vector<Change> all{
        {"AuthService.login", "POST", "/auth/login", call<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().login("ama@school.example", "pw-1", c, cb); })},
        {"AuthService.updateProfile", "PUT", "/profile", call<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().updateProfile(Json{{"name", "Ama"}}, c, cb); })},
        {"BillingService.checkout", "POST", "/billing/checkout", call<QString>([](QObject* c, Callback<QString> cb) { BillingService().checkout("pro", c, cb); })},
        {"BillingService.removeGrade", "DELETE", "/billing/grades", call<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().removeGrade("P1", c, cb); })},
        {"MarketplaceService.purchase", "POST", "/marketplace/fractions/purchase", call<QString>([](QObject* c, Callback<QString> cb) { MarketplaceService().purchase("fractions", c, cb); })},
        {"CommunicationService.send", "POST", "/messages/7", call<Json>([](QObject* c, Callback<Json> cb) { CommunicationService().send(7, "Hello", c, cb); })},
        {"CurriculumService.translate", "POST", "/curriculum/translate", call<TranslationResult>([](QObject* c, Callback<TranslationResult> cb) { CurriculumService().translate("GES", "P1", "Maths", {"CCSS"}, c, cb); })},
        {"AiService.copilot", "POST", "/ai/copilot/teacher", call<AiResult>([](QObject* c, Callback<AiResult> cb) { AiService().copilot("teacher", "Plan a lesson", std::nullopt, c, cb); })},
        {"MediaService.ocr", "POST", "/documents/ocr", call<QString>([](QObject* c, Callback<QString> cb) { MediaService().ocr("aGk=", c, cb); })},
        {"SchoolService.payInvoice", "POST", "/school/fees/42/pay", call<Json>([](QObject* c, Callback<Json> cb) { SchoolService().payInvoice(42, 500, c, cb); })},
        {"SchoolService.payPayslip", "POST", "/school/payroll/9/pay", call<Json>([](QObject* c, Callback<Json> cb) { SchoolService().payPayslip(9, c, cb); })},
        {"AdminApi.deleteUser", "DELETE", "/admin/users/5", call<Json>([](QObject* c, Callback<Json> cb) { AdminApi().deleteUser(5, c, cb); })},
    };
    return all;
}

// The certificates are made once and shared by the https rows. A failed attempt is kept as well:
// the pointer stays null and each https row then stops at its first check.
std::shared_ptr<TestTls> testTls() {
    static std::shared_ptr<TestTls> tls = TestTls::make(nullptr);
    return tls;
}

}  // namespace

class TestSentOnce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Crosses the 12 changes with http and https and with two ways of breaking off, 48 rows in
    // all, such as "AuthService.login / http / closed unanswered". The change travels as its
    // index, since a column needs a type that Qt's meta-type system knows.
    void oncePerCall_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("answer");
        for (int i = 0; i < static_cast<int>(changes().size()); ++i)
            for (bool tls : {false, true})
                for (const QByteArray& answer : {QByteArray(), QByteArray("HTTP/1.1 garbage\r\n\r\n")})
                    QTest::addRow("%s / %s / %s", changes()[i].name, tls ? "https" : "http",
                                  answer.isEmpty() ? "closed unanswered" : "garbage status line")
                        << i << tls << answer;
    }

    void oncePerCall() {
        QFETCH(int, change);
        QFETCH(bool, tls);
        QFETCH(QByteArray, answer);
        const Change& ch = changes()[static_cast<std::size_t>(change)];

        // The default TLS configuration belongs to the whole process, so it is put back for the
        // tests that follow. The one early return before the guard exists comes before the default
        // is replaced.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        std::unique_ptr<TestBackend> backend;
        if (tls) {
            QVERIFY2(testTls(), "no test certificates (openssl)");
            QSslConfiguration::setDefaultConfiguration(testTls()->clientConfiguration());
            backend = std::make_unique<TestBackend>(testTls()->serverConfiguration());
        } else {
            backend = std::make_unique<TestBackend>();
        }
        auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(saved); });
        QVERIFY(backend->isListening());
        // No route is set, so a request with a wrong method or path is still recorded and shows up
        // in the comparisons below.
        backend->setFallback([answer](const RecordedRequest&, const PathArgs&) { return Reply::hangUpAfter(answer); });

        TestScope scope;
        ApiClient::Options options;
        // Both limits lie below the 8 s wait further down, so a stalled call can report its own
        // failure before the test gives up.
        options.connectTimeoutMs = 5000;
        options.receiveTimeoutMs = 5000;
        useBackend(scope, *backend, options);
        // The client reads its token from TokenStore, so the save has to finish before the change
        // starts.
        auto stored = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) {
            TokenStore::save(QStringLiteral("sent-once-token"), Json{{"name", "Ama"}, {"role", "teacher"}}, c, cb);
        });
        QVERIFY(stored && stored->ok());

        // Declared before `context` and so destroyed after it, also when a check below returns
        // early.
        std::optional<Failure> got;
        QObject context;
        ch.start(&context, [&got](Failure f) { got = std::move(f); });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 8000);
        QVERIFY2(got->apiError, "the call ended in something other than an ApiException");
        QCOMPARE(got->message, kCannotReach);
        // A status here would mean that an answer had been read.
        QVERIFY(!got->status);

        QTest::qWait(200);  // checks that nothing is sent again
        // Fails and returns on an empty list too, so constFirst() below has an element to read.
        QCOMPARE(backend->requests().size(), 1);
        const RecordedRequest& r = backend->requests().constFirst();
        QCOMPARE(r.method, ch.method);
        QCOMPARE(r.path, ch.path);
        // The call must also leave the client's count of open requests, which may happen a little
        // after the callback.
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::instance().pendingCount(), 0, 3000);
    }
};

QUORVIN_TEST(TestSentOnce)
#include "test_sent_once.moc"
