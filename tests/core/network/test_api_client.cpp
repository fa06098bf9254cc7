/*
 * Drives ApiClient over real sockets and checks both ends of a call: the Result handed to the
 * caller and the requests the server recorded. A typical test scripts a reply on a TestBackend,
 * builds a client on its base URL, makes the call through getOnce or awaitResult, then reads the
 * outcome. Tests about timing or lifetime call the client directly instead, so they can act while
 * a reply is held back or the thread pool is blocked. The reply must be scripted before the call
 * starts, and objects captured by a callback must outlive the wait. Process-wide state (default
 * TLS settings, proxy setting, global thread pool) is changed through guard objects that live for
 * a scope.
 */
#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/network/proxy_answers.h"
#include "core/services/reply_reading.h"
#include "support/await_result.h"
#include "support/https_file_server.h"
#include "support/proxy_environment.h"
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <type_traits>

using quorvin::test::awaitResult;
using quorvin::test::PathArgs;
using quorvin::test::ProxyEnvironment;
using quorvin::test::RecordedRequest;
using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

// The tests compare these texts whole, so a change of wording in the client has to be made here
// too. This one covers a refused port, an unanswered handshake, a connection that breaks midway
// and a proxy's 503.
const QString kCannotReach = QStringLiteral("Cannot reach the server. Is the API running?");
const QString kServerFault = QStringLiteral("Something went wrong on our end. Please try again shortly.");
const QString kTooLarge = QStringLiteral("The server sent a reply that is too large.");
const QString kTooLong = QStringLiteral("The server took too long to answer.");
// Expected when the proxy answers the tunnel request with 403; a 407 gives the sign-in text below,
// and a 503 gives kCannotReach instead.
const QString kProxyRefused = QStringLiteral("The network's proxy refused the connection to the server.");
const QString kProxyNeedsSignIn =
    QStringLiteral("The network's proxy needs a sign-in. Check the user name and password in the proxy setting.");

// The test CA is trusted by every client while this lives.
class TrustTestCa {
public:
    // The old default is saved in the initializer list, before the body replaces it; saving it
    // later would store the test CA's settings and leave them in force for the rest of the
    // process.
    explicit TrustTestCa(const quorvin::test::TestTls& tls) : saved_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration::setDefaultConfiguration(tls.clientConfiguration());
    }
    // Puts back whatever was in force at construction, so nested instances must end in reverse
    // order of their creation.
    ~TrustTestCa() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    // The default found at construction, not necessarily Qt's own: an outer guard may already have
    // changed it.
    QSslConfiguration saved_;
};

// The certificates are made on the first call and shared by later ones; a failed attempt is
// remembered too and not repeated. The reason for a failure is dropped (nullptr), so a caller has
// to check for null before it dereferences the result.
std::shared_ptr<quorvin::test::TestTls> testTls() {
    static std::shared_ptr<quorvin::test::TestTls> tls = quorvin::test::TestTls::make(nullptr);
    return tls;
}

// One call of each kind that changes something on the server.
void sendChange(ApiClient& api, const QByteArray& kind, QObject* ctx, Callback<Json> cb) {
    // The kind is the verb, followed by " empty" where no body goes along. A kind that matches
    // none of the tests ends in the last branch as a DELETE without a body, which is how "DELETE
    // empty" gets there.
    if (kind == "POST") api.post("/pay", Json{{"amount_cents", 500}}, ctx, cb);
    else if (kind == "POST empty") api.post("/pay", std::nullopt, ctx, cb);
    else if (kind == "PUT") api.put("/pay", Json{{"name", "Ama"}}, ctx, cb);
    else if (kind == "DELETE") api.del("/pay", Json{{"grade", "P1"}}, ctx, cb);
    else api.del("/pay", std::nullopt, ctx, cb);
}

// "POST empty" splits into "POST" and "empty" and gives "POST"; a kind without a space is its own
// first part.
QByteArray methodOf(const QByteArray& kind) { return kind.split(' ').value(0); }

// Limits short enough for a local server, with the receive time longer than the connect time so
// that a test can tell from the clock which timer fired. Without an argument the client has no
// token to send.
ApiClient::Options fastOptions(std::optional<QString> token = std::nullopt) {
    ApiClient::Options o;
    o.connectTimeoutMs = 2000;
    o.receiveTimeoutMs = 5000;
    // The token is copied into the lambda because the client calls it after this function has
    // returned. Tests that change the token between calls replace this function with their own.
    o.token = [token] { return token; };
    return o;
}

// Turns the callback call into a plain value. When no callback came while waiting, the result is
// an error with its own text and no status, so the caller's comparison fails readably instead of
// reading an empty optional.
Result<Json> getOnce(ApiClient& api, const ApiPath& path, const ApiQuery& query = {}) {
    auto r = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) { api.get(path, query, ctx, cb); });
    if (!r) return ApiException{QStringLiteral("test: no answer"), std::nullopt};
    return *r;
}

// Makes an optional status printable in a failed comparison, and gives "none" for the -1 that the
// tables use for a missing status.
QString statusText(const std::optional<int>& s) { return s ? QString::number(*s) : QStringLiteral("none"); }

// Keeps every thread of the global pool waiting while it lives, so work
// handed to the pool meanwhile waits too.
class BusyPool {
public:
    // One blocking task per thread the pool may have. The count is taken once here, so the pool's
    // maximum must not be raised while the object lives, or a free worker would appear.
    BusyPool() : count_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < count_; ++i)
            QThreadPool::globalInstance()->start([this] {
                // Reports that a worker is now taken, then parks it until release() hands out a
                // permit.
                started_.release();
                release_.acquire();
            });
        // Waits until the blockers are really running and not just queued; without this, work
        // handed over right after construction could still find a free worker. It also means the
        // constructor waits for tasks already running in the pool.
        started_.acquire(count_);
    }
    ~BusyPool() { release(); }
    // Gives one permit to each parked worker. Setting the count to zero afterwards makes a second
    // call, such as the destructor's after an explicit release, add nothing.
    void release() {
        release_.release(count_);
        count_ = 0;
    }

private:
    // Workers still to be let go: the pool's size at first, zero once release() has run.
    int count_;
    // Counts up to the pool's size while the blockers start; release_ is the opposite gate, the
    // one they wait at.
    QSemaphore started_;
    QSemaphore release_;
};

// A JSON reply body of about `bytes`: a list of records, or one long message.
QByteArray bigBody(const QByteArray& shape, qsizetype bytes) {
    // The text around the filler adds 23 bytes to the size asked for. Any other shape, "cut"
    // included, falls through to the list below.
    if (shape == "message") return "{\"message\":\"" + QByteArray(bytes, 'w') + "\",\"code\":7}";
    QByteArray out = "{\"users\":[";
    // The size is tested before a record is added, so the list ends a little above the size asked
    // for: by up to one record and the two closing bytes. At 128 KiB that is less than 50 bytes,
    // so a request for 200 bytes under the bound stays under it.
    for (int i = 0; out.size() < bytes; ++i) {
        if (i) out += ',';
        out += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"User " + QByteArray::number(i) + "\",\"score\":" +
               QByteArray::number(i % 7) + ".5}";
    }
    // Closes the array and the object. A test that wants broken JSON chops exactly these two bytes
    // off.
    return out + "]}";
}

// A handler that reads records is never turned into a plain callback, which
// would read them on the UI thread once the reply is handed over.
static_assert(!std::is_convertible_v<ReplyHandler, Callback<Json>>);

}  // namespace

// QtTest runs the private slots, and a slot named with "_data" fills the rows for the slot of the
// same name without it. The tests build their own servers and clients, so they do not depend on
// the order they run in.
class TestApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // status, content type, body -> the JSON object, or message and status.
    void replyTable_data() {
        // The values streamed into a row must match these columns in order and in type; QtTest
        // aborts on a mismatch. That is why the byte columns get explicit QByteArray values, while
        // a bare literal is taken as a QString.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("result");  // JSON text of the object when ok
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode");      // -1: none

        const QByteArray json = "application/json";
        // These two lengths sit on either side of the bound for server faults: a 5xx message of
        // 139 units is shown, one of 140 gives way to the general text.
        const QString ch139(139, QLatin1Char('x'));
        const QString ch140(140, QLatin1Char('x'));
        QString emoji70, emoji69;
        // Seventy emoji make 140 UTF-16 units but 70 characters and 280 UTF-8 bytes, so the rows
        // using them show which of the three the limit counts.
        for (int i = 0; i < 70; ++i) emoji70 += QString::fromUtf8("\xF0\x9F\x98\x80");  // 2 UTF-16 units each
        // Taking 138 units leaves 69 whole emoji, since an even cut splits no surrogate pair; the
        // "!" brings it to 139 units, just inside the bound.
        emoji69 = emoji70.left(138) + QLatin1Char('!');
        // The text goes through the JSON library, which quotes and escapes it, before it is placed
        // in the object.
        auto msg = [](const QString& m) { return QByteArray("{\"message\":") + Json(m.toStdString()).dump().c_str() + "}"; };

        // "b" stands before "a" in the reply and in the expected text, so a JSON type that sorts
        // its keys would fail this row.
        QTest::newRow("200 object kept in server order") << 200 << json << QByteArray(R"({"b":1,"a":[2]})") << true << QByteArray(R"({"b":1,"a":[2]})") << QString() << -1;
        // A success whose body is no JSON object still succeeds, with an empty object. The rows
        // down to 204 cover the ways to get there: wrong shape, broken text, no body and a type
        // that is not JSON.
        QTest::newRow("201 array becomes {}") << 201 << json << QByteArray("[1,2]") << true << QByteArray("{}") << QString() << -1;
        QTest::newRow("200 invalid JSON becomes {}") << 200 << json << QByteArray("{\"a\":") << true << QByteArray("{}") << QString() << -1;
        QTest::newRow("200 empty body becomes {}") << 200 << json << QByteArray() << true << QByteArray("{}") << QString() << -1;
        QTest::newRow("200 HTML becomes {}") << 200 << QByteArray("text/html") << QByteArray("<html>hi</html>") << true << QByteArray("{}") << QString() << -1;
        QTest::newRow("200 object sent as text is not read") << 200 << QByteArray("text/plain") << QByteArray(R"({"a":1})") << true << QByteArray("{}") << QString() << -1;
        QTest::newRow("200 charset parameter") << 200 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"a":1})") << true << QByteArray(R"({"a":1})") << QString() << -1;
        QTest::newRow("204 no content") << 204 << QByteArray() << QByteArray() << true << QByteArray("{}") << QString() << -1;
        // An empty message counts as a message for a 4xx and is passed on as it is; the 500 row
        // with an empty message gets the general text instead.
        QTest::newRow("404 empty message kept") << 404 << json << msg(QString()) << false << QByteArray() << QString() << 404;
        QTest::newRow("404 without message") << 404 << json << QByteArray("{}") << false << QByteArray() << QStringLiteral("Request failed (404).") << 404;
        QTest::newRow("404 HTML") << 404 << QByteArray("text/html") << QByteArray("<h1>Not Found</h1>") << false << QByteArray() << QStringLiteral("Request failed (404).") << 404;
        QTest::newRow("401 like any 4xx") << 401 << json << msg(QStringLiteral("Unauthenticated.")) << false << QByteArray() << QStringLiteral("Unauthenticated.") << 401;
        // Here the 407 comes from the server itself, so it keeps its status. The same number from
        // a proxy is another case, tested in proxyAnswers.
        QTest::newRow("407 like any 4xx") << 407 << json << QByteArray("{}") << false << QByteArray() << QStringLiteral("Request failed (407).") << 407;
        QTest::newRow("418 like any 4xx") << 418 << json << msg(QStringLiteral("teapot")) << false << QByteArray() << QStringLiteral("teapot") << 418;
        QTest::newRow("422 errors not read") << 422 << json << QByteArray(R"({"message":"The email is taken.","errors":{"email":["x"]}})") << false << QByteArray() << QStringLiteral("The email is taken.") << 422;
        // A number is turned into its text, while null in the next row is treated as if there were
        // no message.
        QTest::newRow("400 message number 42") << 400 << json << QByteArray(R"({"message":42})") << false << QByteArray() << QStringLiteral("42") << 400;
        QTest::newRow("400 message null") << 400 << json << QByteArray(R"({"message":null})") << false << QByteArray() << QStringLiteral("Request failed (400).") << 400;
        // The length bound applies to server faults; 300 characters pass unshortened with a 4xx.
        QTest::newRow("402 long message kept") << 402 << json << msg(QString(300, QLatin1Char('y'))) << false << QByteArray() << QString(300, QLatin1Char('y')) << 402;
        QTest::newRow("500 139 characters kept") << 500 << json << msg(ch139) << false << QByteArray() << ch139 << 500;
        QTest::newRow("500 140 characters") << 500 << json << msg(ch140) << false << QByteArray() << kServerFault << 500;
        QTest::newRow("500 140 UTF-16 units") << 500 << json << msg(emoji70) << false << QByteArray() << kServerFault << 500;
        QTest::newRow("500 139 UTF-16 units kept") << 500 << json << msg(emoji69) << false << QByteArray() << emoji69 << 500;
        QTest::newRow("500 empty message") << 500 << json << msg(QString()) << false << QByteArray() << kServerFault << 500;
        QTest::newRow("500 HTML") << 500 << QByteArray("text/html") << QByteArray("<html>oops</html>") << false << QByteArray() << kServerFault << 500;
        // A boolean becomes text as a number does, and being short it also passes the length bound
        // for a 5xx.
        QTest::newRow("502 message true") << 502 << json << QByteArray(R"({"message":true})") << false << QByteArray() << QStringLiteral("true") << 502;
        // The highest status still treated as the server's answer; 600 is tested in
        // transportFaults and carries no status.
        QTest::newRow("599 without message") << 599 << json << QByteArray("{}") << false << QByteArray() << kServerFault << 599;
        QTest::newRow("400 problem+json") << 400 << QByteArray("application/problem+json") << msg(QStringLiteral("Bad")) << false << QByteArray() << QStringLiteral("Bad") << 400;
    }
    void replyTable() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        QFETCH(int, statusCode);

        TestBackend backend;
        backend.reply("GET", "/probe", Reply::raw(status, contentType, body));
        ApiClient api(backend.baseUrl(), fastOptions());
        const Result<Json> r = getOnce(api, "/probe");
        QCOMPARE(r.ok(), ok);
        if (ok) {
            // Compared as text, so the order of the keys counts as well as their values.
            QCOMPARE(QByteArray::fromStdString(r.value().dump()), result);
        } else {
            // A failed QVERIFY leaves the function, which keeps the next lines from dereferencing
            // a null error.
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, message);
            QCOMPARE(statusText(r.apiError()->statusCode), statusCode < 0 ? QStringLiteral("none") : QString::number(statusCode));
        }
    }

    // Failures where no usable reply arrived: message, and never a status.
    void transportFaults() {
        {   // nothing listens
            // The refused port gives an immediate failure, so neither timer plays a part here.
            ApiClient api(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(quorvin::test::refusedPort())), fastOptions());
            const Result<Json> r = getOnce(api, "/geo");
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, kCannotReach);
            QVERIFY(!r.apiError()->statusCode);
        }
        {   // the TCP handshake never completes: the connect timer fires
            quorvin::test::UnansweredPort port;
            auto o = fastOptions();
            // The receive time stays at 5000 ms, so an end before 3000 ms can be told apart from
            // the receive timer, and a kCannotReach from kTooLong.
            o.connectTimeoutMs = 300;
            ApiClient api(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port.port())), o);
            QElapsedTimer t;
            t.start();
            const Result<Json> r = getOnce(api, "/geo");
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, kCannotReach);
            QVERIFY(!r.apiError()->statusCode);
            QVERIFY2(t.elapsed() < 3000, "the connect timeout is our own, not the system's");
        }
        // The blocks below share this server and client. The connect time is far below the receive
        // time, so a wait between the two shows which limit applies once a connection stands.
        TestBackend backend;
        auto o = fastOptions();
        o.connectTimeoutMs = 200;
        o.receiveTimeoutMs = 600;
        ApiClient api(backend.baseUrl(), o);
        {   // connected, but no answer: the receive timer fires
            backend.reply("GET", "/stall", Reply::silence());
            const Result<Json> r = getOnce(api, "/stall");
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, QStringLiteral("The server took too long to answer."));
            QVERIFY(!r.apiError()->statusCode);
        }
        {   // a slow answer within the receive time is no connect timeout
            backend.reply("GET", "/slow", Reply::json({{"late", true}}).hold());
            // Declared before ctx so that it is destroyed after it: if a check fails and the
            // function returns early, the context is gone before the optional the callback writes
            // to.
            std::optional<Result<Json>> r;
            QObject ctx;
            api.get("/slow", &ctx, [&](Result<Json> got) { r.emplace(std::move(got)); });
            QVERIFY(backend.waitForHeld(1));
            // 400 ms lies past the connect time of 200 ms and before the receive time of 600 ms.
            // The call must still be open here, and the release must follow soon enough to beat
            // the receive timer.
            QTest::qWait(400);  // checks that no timer ends the call past the connect time
            QVERIFY(!r);
            QVERIFY(backend.release());
            QTRY_VERIFY(r);
            QVERIFY2(r->ok(), qPrintable(r->apiError() ? r->apiError()->message : QString()));
            QCOMPARE(r->value()["late"], Json(true));
        }
        {   // cut off after status 200: the connection broke
            // The status line did arrive, but a body that stops short makes the reply unusable, so
            // the caller gets no 200 and no partial data.
            backend.reply("GET", "/cut", Reply::json({{"long", std::string(4000, 'z')}}).cutOff());
            const Result<Json> r = getOnce(api, "/cut");
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, kCannotReach);
            QVERIFY(!r.apiError()->statusCode);
        }
        {   // a status of 600 or more is the client's own failure
            // The body has a readable message, and the last check makes sure it is not shown: with
            // such a status the body is not taken as the server's word.
            backend.reply("GET", "/600", Reply::raw(600, "application/json", R"({"message":"x"})"));
            const Result<Json> r = getOnce(api, "/600");
            QVERIFY(r.apiError());
            QVERIFY(!r.apiError()->statusCode);
            QVERIFY(!r.apiError()->message.isEmpty());
            QVERIFY(r.apiError()->message != QStringLiteral("x"));
        }
    }

    // A connection that drops after the request was read: a change is not
    // sent again on a new connection, over plain http or TLS, and fails as a
    // broken connection. A GET may be tried again.
    void changesLeaveOnce_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("answer");  // sent before closing
        // Six kinds, two schemes and two ways of ending give 24 rows. An empty answer closes the
        // connection without a byte; the other sends text that is not an HTTP status line first.
        const QByteArray kinds[] = {"POST", "POST empty", "PUT", "DELETE", "DELETE empty", "GET"};
        for (bool tls : {false, true})
            for (const QByteArray& kind : kinds)
                for (const QByteArray& answer : {QByteArray(), QByteArray("garbage\r\n\r\n")})
                    QTest::addRow("%s %s %s", tls ? "https" : "http", kind.constData(), answer.isEmpty() ? "closed" : "garbage")
                        << tls << kind << answer;
    }
    void changesLeaveOnce() {
        QFETCH(bool, tls);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, answer);
        // Empty for plain http, so those rows leave the process's TLS defaults alone. Being
        // declared before the server and the client, it is destroyed after both.
        std::optional<TrustTestCa> trust;
        std::unique_ptr<TestBackend> backend;
        if (tls) {
            // Must come before the two dereferences below, since testTls() is null when no
            // certificates could be made.
            QVERIFY2(testTls(), "no test certificates (openssl)");
            trust.emplace(*testTls());
            backend = std::make_unique<TestBackend>(testTls()->serverConfiguration());
        } else {
            backend = std::make_unique<TestBackend>();
        }
        QVERIFY(backend->isListening());
        // Registered as the fallback so that a repeated request, too, would be recorded and cut
        // off in the same way. The answer is captured by value because the handler runs later,
        // once per request.
        backend->setFallback([answer](const RecordedRequest&, const quorvin::test::PathArgs&) { return Reply::hangUpAfter(answer); });
        ApiClient api(backend->baseUrl(), fastOptions());

        auto r = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) {
            // GET is called directly because sendChange would take it for its last case and send a
            // DELETE.
            if (kind == "GET") api.get("/pay", ctx, cb);
            else sendChange(api, kind, ctx, cb);
        });
        QVERIFY(r && r->apiError());
        QCOMPARE(r->apiError()->message, kCannotReach);
        QVERIFY(!r->apiError()->statusCode);
        // The error has already reached the caller, but a resend could still be on its way; the
        // count below is meaningful only after this pause.
        QTest::qWait(200);  // checks that nothing is sent again
        const auto arrived = backend->requestsTo(methodOf(kind), "/pay");
        // A repeated GET does no harm, so one or more may arrive. A repeated POST to a payment
        // would be carried out twice, hence exactly one for the other kinds.
        if (kind == "GET") QVERIFY(!arrived.isEmpty());
        else QCOMPARE(arrived.size(), 1);
        QCOMPARE(api.pendingCount(), 0);
    }

    // A 307 or 308 says the server did not act on the change and where it
    // goes: the client sends the same method, body and token there, once,
    // as a new request of its own.
    void redirectedChangeIsSentOnceMore_data() {
        // The rows mix both statuses, both forms of Location and calls with and without a body, so
        // that keeping the method and keeping the body are both covered.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("relative");  // Location as a path, not a URL
        QTest::newRow("POST 307") << QByteArray("POST") << 307 << false;
        QTest::newRow("POST 308 relative") << QByteArray("POST") << 308 << true;
        QTest::newRow("POST empty 307") << QByteArray("POST empty") << 307 << false;
        QTest::newRow("PUT 308") << QByteArray("PUT") << 308 << false;
        QTest::newRow("DELETE 307 relative") << QByteArray("DELETE") << 307 << true;
        QTest::newRow("DELETE empty 308") << QByteArray("DELETE empty") << 308 << false;
    }
    void redirectedChangeIsSentOnceMore() {
        QFETCH(QByteArray, kind);
        QFETCH(int, status);
        QFETCH(bool, relative);
        TestBackend backend;
        const QByteArray method = methodOf(kind);
        // A relative Location starts at the root of the origin and so has to carry the "/api" that
        // the base URL already contains. The server records paths without that prefix, which is
        // why the check below expects "/paid".
        const QUrl to = relative ? QUrl(QStringLiteral("/api/paid?via=moved"))
                                 : QUrl(backend.baseUrl().toString() + QStringLiteral("/paid?via=moved"));
        backend.reply(method, "/pay", Reply::redirect(to, status));
        backend.reply(method, "/paid", Reply::json({{"paid", true}}));
        ApiClient api(backend.baseUrl(), fastOptions(QStringLiteral("tok-1")));
        auto r = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) { sendChange(api, kind, ctx, cb); });
        QVERIFY(r);
        QVERIFY2(r->ok(), qPrintable(r->apiError() ? r->apiError()->message : QString()));
        QCOMPARE(r->value()["paid"], Json(true));

        // One request to the old address and one to the new: fewer means the redirect was not
        // followed, more means the change was repeated.
        QCOMPARE(backend.requests().size(), 2);
        const RecordedRequest first = backend.requests()[0];
        const RecordedRequest second = backend.requests()[1];
        QCOMPARE(second.method, method);
        QCOMPARE(second.path, QByteArray("/paid"));
        QCOMPARE(second.query, QByteArray("via=moved"));
        // Compared with the first request, not with a fixed text, so the same check serves kinds
        // with a body and those without; for the latter the next line compares two missing
        // Content-Type headers.
        QCOMPARE(second.body, first.body);
        QCOMPARE(second.header("Content-Type"), first.header("Content-Type"));
        // The token goes along because the new address has the same origin; redirects to another
        // origin are not followed at all.
        QCOMPARE(second.header("Authorization").value_or(""), QByteArray("Bearer tok-1"));
        QCOMPARE(api.pendingCount(), 0);
    }

    // Every other redirect of a change leaves it undone, without a status:
    // other statuses, another origin, a second redirect, no usable Location.
    // Nothing reaches another origin, and nothing is sent more than allowed.
    void redirectedChangeIsNotSentOn_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");  // "{home}"/"{other}": the origins
        // What the first server should see: 1 when the redirect is not followed, 2 when one hop is
        // allowed and the next is refused.
        QTest::addColumn<int>("homeRequests");
        QTest::newRow("POST 302") << QByteArray("POST") << 302 << "{home}/api/paid" << 1;
        QTest::newRow("POST 303") << QByteArray("POST") << 303 << "{home}/api/paid" << 1;
        QTest::newRow("PUT 301") << QByteArray("PUT") << 301 << "{home}/api/paid" << 1;
        QTest::newRow("POST empty 302") << QByteArray("POST empty") << 302 << "{home}/api/paid" << 1;
        QTest::newRow("DELETE 300") << QByteArray("DELETE") << 300 << "{home}/api/paid" << 1;
        QTest::newRow("POST 307 to another origin") << QByteArray("POST") << 307 << "{other}/api/paid" << 1;
        QTest::newRow("PUT 308 to another origin") << QByteArray("PUT") << 308 << "{other}/api/paid" << 1;
        // Both scheme and port differ from the first server's, and no test server takes part at
        // that address; the result is judged by the error and the request count.
        QTest::newRow("POST 307 to https") << QByteArray("POST") << 307 << "https://127.0.0.1:1/api/paid" << 1;
        QTest::newRow("POST 307 with user info") << QByteArray("POST") << 307 << "{home-userinfo}/api/paid" << 1;
        QTest::newRow("POST 307 without Location") << QByteArray("POST") << 307 << "" << 1;
        // The first 307 leads to "/pay-again", which answers with another 307 to "/paid". The
        // client takes the first hop and stops at the second, so "/paid" stays unrequested.
        QTest::newRow("POST 307 twice") << QByteArray("POST") << 307 << "{home}/api/pay-again" << 2;
    }
    void redirectedChangeIsNotSentOn() {
        QFETCH(QByteArray, kind);
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(int, homeRequests);
        TestBackend backend;
        TestBackend other;
        const QByteArray method = methodOf(kind);
        QString home = backend.origin().toString();
        location.replace(QLatin1String("{home-userinfo}"), home.replace(QLatin1String("://"), QLatin1String("://eve@")));
        location.replace(QLatin1String("{home}"), backend.origin().toString());
        location.replace(QLatin1String("{other}"), other.origin().toString());
        // An empty location in the table means a redirect status sent as an ordinary page, with no
        // Location header.
        Reply redirect = location.isEmpty() ? Reply::raw(status, "text/html", "<p>moved</p>")
                                            : Reply::redirect(QUrl(location), status);
        backend.reply(method, "/pay", redirect);
        backend.reply(method, "/pay-again", Reply::redirect(QUrl(backend.baseUrl().toString() + "/paid"), 307));
        // This address and the other server would both answer with success, so a redirect followed
        // by mistake shows up as a good result and a recorded request, not as some other error.
        backend.reply(method, "/paid", Reply::json({{"paid", true}}));
        other.setFallback([](const RecordedRequest&, const PathArgs&) { return Reply::json({{"paid", true}}); });
        ApiClient api(backend.baseUrl(), fastOptions(QStringLiteral("tok-1")));
        auto r = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) { sendChange(api, kind, ctx, cb); });
        QVERIFY(r && r->apiError());
        // Not kCannotReach: the server was reached and did answer, but the change was not carried
        // out.
        QCOMPARE(r->apiError()->message, QStringLiteral("Network error."));
        QVERIFY(!r->apiError()->statusCode);
        QTest::qWait(100);  // checks that nothing more is sent
        QCOMPARE(backend.requests().size(), homeRequests);
        QVERIFY(backend.requestsTo(method, "/paid").isEmpty());
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(api.pendingCount(), 0);
    }

    // The desktop's proxy answers the tunnel to the server itself: a refusal
    // and a demand for credentials each say so, without a status and marked
    // as the proxy's; the credentials of the proxy setting are offered to it,
    // and the bearer token never is.
    void proxyAnswers_data() {
        QTest::addColumn<int>("status");
        // The values are in URL form, so the "@" in the password is written %40; a bare "@" would
        // be read as the end of the user info.
        QTest::addColumn<QString>("credentials");  // user info of the proxy setting
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fromProxy");
        QTest::newRow("403") << 403 << "" << kProxyRefused << true;
        QTest::newRow("407 without credentials") << 407 << "" << kProxyNeedsSignIn << true;
        QTest::newRow("407 refusing the credentials") << 407 << "alice:s%40cret" << kProxyNeedsSignIn << true;
        // A 503 is reported as a server out of reach and is not marked as the proxy's, unlike the
        // refusals above.
        QTest::newRow("503, the server out of reach") << 503 << "" << kCannotReach << false;
    }
    void proxyAnswers() {
        QFETCH(int, status);
        QFETCH(QString, credentials);
        QFETCH(QString, message);
        QFETCH(bool, fromProxy);
        TestBackend proxy;
        // Answers whatever arrives, including CONNECT, with the same page. No TLS is needed on
        // this server because the tunnel is turned down before a handshake could begin.
        proxy.setFallback([status](const RecordedRequest&, const PathArgs&) {
            Reply r = Reply::raw(status, "text/html", "<html><body>School network</body></html>");
            // The challenge names the scheme; without it the client has no basis for offering its
            // user name and password.
            if (status == 407) r.header("Proxy-Authenticate", "Basic realm=\"School\"");
            return r;
        });
        QUrl setting = proxy.origin();
        setting.setUserInfo(credentials);
        // In place before the clients below are built and kept until the test ends, so both kinds
        // of call go through the proxy.
        ProxyEnvironment env(setting);
        for (const QByteArray& kind : {QByteArray("GET"), QByteArray("POST")}) {
            // An https address makes the client ask the proxy for a tunnel, and the name is left
            // to the proxy. A new client for each kind keeps connections and remembered
            // credentials from passing from the GET to the POST.
            ApiClient api(QUrl(QStringLiteral("https://api.quorvin.test/api")), fastOptions(QStringLiteral("tok-1")));
            auto r = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) {
                if (kind == "GET") api.get("/auth/me", ctx, cb);
                else api.post("/auth/login", Json{{"email", "a@b.test"}}, ctx, cb);
            });
            QVERIFY(r && r->apiError());
            QCOMPARE(r->apiError()->message, message);
            QVERIFY(!r->apiError()->statusCode);
            QCOMPARE(proxyAnswers::isProxyAnswer(*r->apiError()), fromProxy);
        }
        // The loop below would pass on an empty list, so this makes sure that the proxy was used
        // at all.
        QVERIFY(!proxy.requests().isEmpty());
        bool offered = false;
        for (const RecordedRequest& r : proxy.requests()) {
            QCOMPARE(r.method, QByteArray("CONNECT"));
            // The port is spelled out as 443 although the URL has none, since CONNECT takes a host
            // and a port.
            QCOMPARE(r.target, QByteArray("api.quorvin.test:443"));
            QVERIFY(!r.hasHeader("Authorization"));
            // Basic credentials are encoded from the decoded password: "alice:s%40cret" in the
            // setting has to arrive as the Base64 of "alice:s@cret".
            if (r.header("Proxy-Authorization") == QByteArray("Basic " + QByteArray("alice:s@cret").toBase64()))
                offered = true;
        }
        // Credentials may come with a later attempt and not the first, so the loop looks through
        // the whole list; rows without credentials must offer none.
        QCOMPARE(offered, !credentials.isEmpty());
    }

    // A reply body above the limit fails with the client's message as soon
    // as it is announced or received, whatever its status; one at the limit passes.
    void replySizeLimit_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<qint64>("announced");  // -1: the true length
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("ok");
        // 262144 bytes, repeated in the test itself; both have to change together or the rows no
        // longer sit on the edge.
        constexpr int limit = 256 * 1024;
        QTest::newRow("at the limit") << 200 << limit << qint64(-1) << false << true;
        QTest::newRow("one byte over") << 200 << limit + 1 << qint64(-1) << false << false;
        QTest::newRow("401 over") << 401 << 4 * limit << qint64(-1) << false << false;
        // The announced value 1 is just a switch: the test then announces 2^40 bytes. With no body
        // sent, the failure can come from the announcement alone.
        QTest::newRow("announced far over, nothing sent") << 200 << 0 << qint64(1) << false << false;
        // Blocks of 16 KiB reach the limit after sixteen and pass it with the seventeenth; there
        // is no announced length to go by.
        QTest::newRow("never-ending chunked") << 200 << 16 * 1024 << qint64(-1) << true << false;
    }
    void replySizeLimit() {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(qint64, announced);
        QFETCH(bool, endless);
        QFETCH(bool, ok);
        constexpr int limit = 256 * 1024;
        TestBackend backend;
        // A JSON string of the given size in all.
        QByteArray body = bodyBytes >= 8 ? "{\"m\":\"" + QByteArray(bodyBytes - 8, 'x') + "\"}" : QByteArray();
        // The wrapping {"m":""} is 8 bytes long, so the row at the limit holds 262136 letters and
        // comes to exactly 262144 bytes. A size below 8 cannot hold it and gives an empty body.
        Reply reply = Reply::raw(status, "application/json", body);
        // Replaces the body built above. Spaces are legal before a JSON value, so it is the size
        // that ends this reply and not its content.
        if (endless) reply = Reply::raw(status, "application/json", QByteArray(bodyBytes, ' ')).forEver();
        if (announced > 0) reply.announce(qint64(1) << 40);
        backend.reply("GET", "/list", reply);
        auto o = fastOptions();
        o.maxReplyBytes = limit;
        ApiClient api(backend.baseUrl(), o);
        QElapsedTimer clock;
        clock.start();
        const Result<Json> r = getOnce(api, "/list");
        if (ok) {
            QVERIFY(r.ok());
            // The whole string must come through, so a reply at the limit is neither refused nor
            // cut.
            QCOMPARE(r.value()["m"].get<std::string>().size(), size_t(bodyBytes - 8));
            return;
        }
        QVERIFY(r.apiError());
        QCOMPARE(r.apiError()->message, kTooLarge);
        QVERIFY(!r.apiError()->statusCode);
        // The receive time is 5000 ms, so an end before 3000 ms cannot be its doing.
        QVERIFY2(clock.elapsed() < 3000, "cut off as soon as the limit is passed, not at a timeout");
        QCOMPARE(api.pendingCount(), 0);
    }

    // The receive time counts for the whole reply: one that trickles in, each
    // byte well within the time, fails all the same.
    void trickledReplyTimesOut() {
        TestBackend backend;
        // The body is 71 bytes long; at 40 ms a byte it takes about 2.8 s, four times the 700 ms
        // allowed. A timer restarted by arriving data would let it finish.
        backend.reply("GET", "/me", Reply::json({{"name", std::string(60, 'a')}}).trickle(40));
        auto o = fastOptions();
        o.receiveTimeoutMs = 700;
        ApiClient api(backend.baseUrl(), o);
        QElapsedTimer clock;
        clock.start();
        const Result<Json> r = getOnce(api, "/me");
        QVERIFY(r.apiError());
        QCOMPARE(r.apiError()->message, kTooLong);
        QVERIFY(!r.apiError()->statusCode);
        // Below the time the whole reply would need, so the call ended while bytes were still
        // coming in.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    }

    // No route to the address at all: the kernel answers at once "Network
    // unreachable", which is no connection like a refused one.
    void unreachableNetwork_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("multicast") << QStringLiteral("224.0.0.1");
        QTest::newRow("broadcast") << QStringLiteral("255.255.255.255");
    }
    void unreachableNetwork() {
        QFETCH(QString, host);
        auto o = fastOptions();
        // Longer than the 3000 ms checked below. The connect timer gives the same message, so the
        // clock is what tells the two causes apart.
        o.connectTimeoutMs = 4000;
        ApiClient api(QUrl(QStringLiteral("http://%1:9/api").arg(host)), o);
        QElapsedTimer clock;
        clock.start();
        const Result<Json> r = getOnce(api, "/geo");
        QVERIFY(r.apiError());
        QCOMPARE(r.apiError()->message, kCannotReach);
        QVERIFY(!r.apiError()->statusCode);
        QVERIFY2(clock.elapsed() < 3000, "the system's own answer, not our connect timer");
    }

    // A 401 with an authentication challenge is still just a 401.
    void challengeIsJustA401() {
        TestBackend backend;
        // The challenge header invites an HTTP library to ask for credentials or try again. The
        // server's own message and a single request show that neither changes the outcome.
        backend.reply("GET", "/auth/me", Reply::message(401, QStringLiteral("Unauthenticated."))
                                             .header("WWW-Authenticate", "Bearer realm=\"api\""));
        ApiClient api(backend.baseUrl(), fastOptions(QStringLiteral("stale")));
        const Result<Json> r = getOnce(api, "/auth/me");
        QVERIFY(r.apiError());
        QCOMPARE(r.apiError()->message, QStringLiteral("Unauthenticated."));
        QCOMPARE(r.apiError()->statusCode, std::optional<int>(401));
        QCOMPARE(backend.requests().size(), 1);
    }

    // The same question for GET, with two servers as two origins: a redirect within the origin is
    // followed and its target's reply returned, one that leaves the origin is an error without a
    // status.
    void redirects() {
        TestBackend home;
        TestBackend other;
        ApiClient api(home.baseUrl(), fastOptions(QStringLiteral("secret-token")));
        // A real answer at the far end means that following the redirect would give a success and
        // a recorded request, so it could not go unnoticed.
        other.reply("GET", "/landing", Reply::json({{"other", true}}));
        home.reply("GET", "/away", Reply::redirect(QUrl(other.baseUrl().toString() + "/landing")));
        home.reply("GET", "/moved", Reply::redirect(QUrl(home.baseUrl().toString() + "/here")));
        home.reply("GET", "/here", Reply::json({{"here", true}}));

        const Result<Json> away = getOnce(api, "/away");
        QVERIFY(away.apiError());
        QVERIFY(!away.apiError()->statusCode);
        // Stands before the count, so a followed redirect that also carried the token fails on the
        // token first.
        for (const RecordedRequest& r : other.requests()) QVERIFY(!r.hasHeader("Authorization"));
        QCOMPARE(other.requests().size(), 0);

        const Result<Json> moved = getOnce(api, "/moved");
        QVERIFY(moved.ok());
        QCOMPARE(moved.value()["here"], Json(true));
    }

    void bearerToken_data() {
        // Separates no token from an empty one, which a string column alone could not do; both
        // must lead to a request without the header.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("header");  // empty: none sent
        QTest::newRow("absent") << false << QString() << QByteArray();
        QTest::newRow("empty") << true << QString() << QByteArray();
        QTest::newRow("set") << true << QStringLiteral("abc.123") << QByteArray("Bearer abc.123");
    }
    void bearerToken() {
        QFETCH(bool, stored);
        QFETCH(QString, token);
        QFETCH(QByteArray, header);
        TestBackend backend;
        backend.reply("GET", "/auth/me", Reply::json({}));
        ApiClient api(backend.baseUrl(), fastOptions(stored ? std::optional<QString>(token) : std::nullopt));
        QVERIFY(getOnce(api, "/auth/me").ok());
        const RecordedRequest r = backend.requests().value(0);
        QCOMPARE(r.header("Authorization").value_or(QByteArray()), header);
        // The line above cannot tell a missing header from one with an empty value, since both
        // read as empty; this one can.
        QCOMPARE(r.hasHeader("Authorization"), !header.isEmpty());
        QCOMPARE(r.header("Accept").value_or(QByteArray()), QByteArray("application/json"));
    }

    // The token is read for each request; an override replaces it for one call.
    void tokenPerRequestAndOverride() {
        TestBackend backend;
        backend.reply("POST", "/auth/logout", Reply::json({}));
        // Captured by reference below, so assigning to it changes what the client reads next. It
        // is declared before the client and so outlives it.
        std::optional<QString> stored = QStringLiteral("first");
        ApiClient::Options o = fastOptions();
        o.token = [&stored] { return stored; };
        ApiClient api(backend.baseUrl(), o);
        // Waits for the answer before returning, which keeps the four requests in a fixed order in
        // the server's list.
        auto post = [&](const ApiClient::RequestOptions& ro) {
            return awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) { api.post("/auth/logout", std::nullopt, ctx, cb, ro); });
        };
        QVERIFY(post({})->ok());
        stored = QStringLiteral("second");
        QVERIFY(post({})->ok());
        // With nothing stored, a token in the third request can only come from the override. This
        // is the case of a sign-out whose token has already been removed from the store.
        stored = std::nullopt;
        QVERIFY(post(ApiClient::RequestOptions::withToken(QStringLiteral("captured")))->ok());
        stored = QStringLiteral("third");
        // An override that holds no token differs from no override: the stored "third" is ignored
        // and the request goes out without the header.
        QVERIFY(post(ApiClient::RequestOptions::withToken(std::nullopt))->ok());
        const auto rs = backend.requests();
        QCOMPARE(rs.size(), 4);
        QCOMPARE(rs[0].header("Authorization").value_or(""), QByteArray("Bearer first"));
        QCOMPARE(rs[1].header("Authorization").value_or(""), QByteArray("Bearer second"));
        QCOMPARE(rs[2].header("Authorization").value_or(""), QByteArray("Bearer captured"));
        QVERIFY(!rs[3].hasHeader("Authorization"));
    }

    void pathAndQueryEncoding_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QByteArray>("path");  // empty: refused, nothing sent
        // The slash inside the segment becomes %2F, so it stays one path segment; left as it is,
        // "d/e" would be two and the route would not match.
        QTest::newRow("plus, ampersand, space, slash") << QStringLiteral("a+b&c d/e") << QByteArray("/m/a%2Bb%26c%20d%2Fe/x");
        QTest::newRow("percent and question mark") << QStringLiteral("50%?#") << QByteArray("/m/50%25%3F%23/x");
        QTest::newRow("unicode") << QStringLiteral("caf\u00e9") << QByteArray("/m/caf%C3%A9/x");
        // Three dots have no special meaning in a path, unlike the one and two dots refused below.
        QTest::newRow("three dots are a name") << QStringLiteral("...") << QByteArray("/m/.../x");
        // An empty segment or a dot segment would change the address: "/m/../x" resolves to "/x",
        // a different route. They are refused and not encoded.
        QTest::newRow("empty refused") << QString() << QByteArray();
        QTest::newRow("dot refused") << QStringLiteral(".") << QByteArray();
        QTest::newRow("dot dot refused") << QStringLiteral("..") << QByteArray();
    }
    void pathAndQueryEncoding() {
        QFETCH(QString, segment);
        QFETCH(QByteArray, path);
        TestBackend backend;
        // Sends back the decoded segment, so the test sees both the bytes on the wire and what the
        // server makes of them.
        backend.on("GET", "/m/{slug}/x", [](const RecordedRequest&, const quorvin::test::PathArgs& a) {
            return Reply::json({{"slug", a.value("slug").toStdString()}});
        });
        ApiClient api(backend.baseUrl(), fastOptions());
        const Result<Json> r = getOnce(api, ApiPath("/m").segment(segment).fixed("/x"));
        if (path.isEmpty()) {
            QVERIFY(r.apiError());
            QCOMPARE(r.apiError()->message, QStringLiteral("The request could not be sent (invalid address)."));
            QVERIFY(!r.apiError()->statusCode);
            // The refusal comes from the client itself, before a request goes out.
            QCOMPARE(backend.requests().size(), 0);
        } else {
            QVERIFY(r.ok());
            QCOMPARE(backend.requests().value(0).path, path);
            // A round trip: decoding on the server must give the very text that was put in.
            QCOMPARE(qstr(r.value()["slug"].get<std::string>()), segment);
        }
    }

    void queryAndIds() {
        TestBackend backend;
        backend.reply("GET", "/school/attendance", Reply::json({}));
        backend.reply("POST", "/school/fees/{id}/pay", Reply::json({}));
        ApiClient api(backend.baseUrl(), fastOptions());
        QVERIFY(getOnce(api, "/school/attendance",
                        {{QStringLiteral("date"), QStringLiteral("2024-05-01")},
                         {QStringLiteral("q"), QStringLiteral("a+b&c=d e\u00e9")}}).ok());
        const RecordedRequest r = backend.requests().value(0);
        // In the value, "+", "&" and "=" are escaped so they cannot be taken for separators, and a
        // space becomes %20, not "+". The "-" in the date needs no escaping.
        QCOMPARE(r.query, QByteArray("date=2024-05-01&q=a%2Bb%26c%3Dd%20e%C3%A9"));
        QCOMPARE(r.queryValue("q").value_or(QString()), QStringLiteral("a+b&c=d e\u00e9"));

        // The number becomes a segment of its own between the two fixed parts, giving
        // "/school/fees/42/pay".
        auto paid = awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) {
            api.post(ApiPath("/school/fees").id(42).fixed("/pay"), Json{{"amount_cents", 500}}, ctx, cb);
        });
        QVERIFY(paid && paid->ok());
        QCOMPARE(backend.requests().value(1).path, QByteArray("/school/fees/42/pay"));
        // Fixed parts are checked and not repaired: a dot-dot segment or a raw space makes the
        // whole path invalid.
        QVERIFY(!ApiPath("/a/../b").valid());
        QVERIFY(!ApiPath("/a b").valid());
    }

    // Verb, body bytes and content type of each kind of call.
    void bodies() {
        TestBackend backend;
        backend.setFallback([](const RecordedRequest&, const quorvin::test::PathArgs&) { return Reply::json({}); });
        ApiClient api(backend.baseUrl(), fastOptions());
        // A call without an answer becomes an error through value_or and so fails the check.
        // QVERIFY leaves just this lambda, so the test goes on after a failure and the count of
        // five below catches what is missing.
        auto run = [&](auto&& start) { QVERIFY(awaitResult<Json>(start).value_or(ApiException{}).ok()); };
        run([&](QObject* c, Callback<Json> cb) { api.post("/a", std::nullopt, c, cb); });
        run([&](QObject* c, Callback<Json> cb) { api.post("/b", Json::object(), c, cb); });
        run([&](QObject* c, Callback<Json> cb) { api.put("/c", Json{{"z", 1}, {"a", "\u00e9\"x"}, {"m", 1.5}}, c, cb); });
        run([&](QObject* c, Callback<Json> cb) { api.del("/d", Json{{"grade", "P1"}}, c, cb); });
        run([&](QObject* c, Callback<Json> cb) { api.del("/e", std::nullopt, c, cb); });
        const auto rs = backend.requests();
        QCOMPARE(rs.size(), 5);
        QCOMPARE(rs[0].method, QByteArray("POST"));
        // No body and an empty object are two different requests: nullopt sends no bytes and no
        // Content-Type, Json::object() sends "{}" with one.
        QCOMPARE(rs[0].body, QByteArray());
        QVERIFY(!rs[0].hasHeader("Content-Type"));
        QCOMPARE(rs[1].body, QByteArray("{}"));
        QCOMPARE(rs[1].header("Content-Type").value_or(""), QByteArray("application/json"));
        QCOMPARE(rs[2].method, QByteArray("PUT"));
        QCOMPARE(rs[2].body, QByteArray("{\"z\":1,\"a\":\"\xC3\xA9\\\"x\",\"m\":1.5}"));
        QCOMPARE(rs[3].method, QByteArray("DELETE"));
        QCOMPARE(rs[3].body, QByteArray(R"({"grade":"P1"})"));
        QCOMPARE(rs[4].method, QByteArray("DELETE"));
        QCOMPARE(rs[4].body, QByteArray());
    }

    void keepAliveAndOverlap() {
        TestBackend backend;
        backend.reply("GET", "/n", Reply::json({{"n", 1}}));
        backend.reply("GET", "/slow", Reply::json({{"slow", 1}}).hold());
        ApiClient api(backend.baseUrl(), fastOptions());
        // Each call is answered before the next begins, so one kept connection is enough for the
        // five; a count above 1 would mean that it was not reused.
        for (int i = 0; i < 5; ++i) QVERIFY(getOnce(api, "/n").ok());
        QCOMPARE(backend.connectionCount(), 1);

        // Overlapping calls are answered each for itself.
        QObject ctx;
        QStringList order;
        api.get("/slow", &ctx, [&](Result<Json> r) { order << (r.ok() ? "slow" : "fail"); });
        // The slow request has to be at the server before the second call starts, or the two might
        // not overlap.
        QVERIFY(backend.waitForHeld(1));
        api.get("/n", &ctx, [&](Result<Json> r) { order << (r.ok() ? "fast" : "fail"); });
        QTRY_COMPARE(order, QStringList{"fast"});
        QVERIFY(backend.release());
        QTRY_COMPARE(order.size(), 2);
        // The second call finishes first, so it did not have to wait behind the held one; the slow
        // answer still reaches its own callback.
        QCOMPARE(order, (QStringList{"fast", "slow"}));
    }

    // More slow calls than the host gets connections: the ones that wait for a
    // free connection are no connect timeout.
    void queuedCallsAreNoConnectTimeout() {
        TestBackend backend;
        backend.reply("GET", "/slow", Reply::json({{"slow", 1}}).hold());
        auto o = fastOptions();
        // The test waits 300 ms with the calls queued, twice this limit, so a connect timer
        // started at queueing would have ended them. The receive time is long enough not to
        // interfere.
        o.connectTimeoutMs = 150;
        o.receiveTimeoutMs = 2000;
        ApiClient api(backend.baseUrl(), o);
        QObject ctx;
        int ok = 0, failed = 0;
        // Qt opens at most six connections to a host for HTTP/1.1, so six of the nine calls reach
        // the server and three wait in the client.
        for (int i = 0; i < 9; ++i)
            api.get("/slow", &ctx, [&](Result<Json> r) { r.ok() ? ++ok : ++failed; });
        // The host's connections all wait on their answers.
        QVERIFY(backend.waitForHeld(6));
        QTest::qWait(300);  // checks that the calls queued behind them do not time out meanwhile
        QCOMPARE(failed, 0);
        QCOMPARE(int(backend.requests().size()), 6);
        // Answering the first six frees their connections for the three that wait; those are then
        // held in turn and need a second release.
        backend.releaseAll();
        QVERIFY(backend.waitForHeld(3));
        backend.releaseAll();
        QTRY_COMPARE_WITH_TIMEOUT(ok + failed, 9, 5000);
        QCOMPARE(failed, 0);
        // Fewer connections than calls, so the queued ones went out on connections already open.
        QVERIFY(backend.connectionCount() < 9);
    }

    // A closed screen hears nothing; a client that goes away calls nobody back.
    // Large replies come back with the very result a small one would give,
    // whatever their status or type.
    void largeRepliesReadAsSmallOnes_data() {
        // The rows sit on both sides of 128 KiB, where reading moves to another path, and also go
        // far beyond it; the outcome must not depend on the side.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<int>("bytes");
        QTest::newRow("200 list, 3 MB") << 200 << QByteArray("application/json") << QByteArray("list") << (3 << 20);
        // 131082 bytes asked for, and the list comes out slightly longer, so it is certainly above
        // 131072. The next row stays below that despite the same overshoot.
        QTest::newRow("200 list, just over the bound") << 200 << QByteArray("application/json") << QByteArray("list")
                                                       << (128 << 10) + 10;
        QTest::newRow("200 list, just under the bound") << 200 << QByteArray("application/json") << QByteArray("list")
                                                        << (128 << 10) - 200;
        QTest::newRow("429 with a 10 MB message") << 429 << QByteArray("application/json") << QByteArray("message")
                                                  << (10 << 20);
        QTest::newRow("500 with a 10 MB message") << 500 << QByteArray("application/problem+json")
                                                  << QByteArray("message") << (10 << 20);
        QTest::newRow("422 as text") << 422 << QByteArray("text/plain") << QByteArray("message") << (1 << 20);
        QTest::newRow("200 cut JSON") << 200 << QByteArray("application/json") << QByteArray("cut") << (1 << 20);
    }
    void largeRepliesReadAsSmallOnes() {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, shape);
        QFETCH(int, bytes);
        QByteArray body = bigBody(shape, bytes);
        // Removes the closing "]}". bigBody has no shape called "cut" and gives its list, so the
        // fault lies at the very end of a long valid text.
        if (shape == "cut") body.chop(2);
        TestBackend backend;
        backend.reply("GET", "/big", Reply::raw(status, type, body));
        ApiClient api(backend.baseUrl(), fastOptions());
        const Result<Json> r = getOnce(api, "/big");
        // The expected result is worked out from the same bytes by calling unwrapReply directly.
        // The test thus compares two ways of reading; what the right result is for each status is
        // settled in replyTable.
        const Result<Json> expected = unwrapReply(status, type, body);
        QCOMPARE(r.ok(), expected.ok());
        if (expected.ok()) {
            QVERIFY(r.value() == expected.value());
        } else {
            QVERIFY(r.apiError());
            // The lengths are compared first because they print well on failure; the texts, up to
            // 10 MB long, are compared with a plain == that prints nothing of them.
            QCOMPARE(r.apiError()->message.size(), expected.apiError()->message.size());
            QVERIFY(r.apiError()->message == expected.apiError()->message);
            QCOMPARE(statusText(r.apiError()->statusCode), statusText(expected.apiError()->statusCode));
        }
        QCOMPARE(api.pendingCount(), 0);
    }

    // A long list read by a record reader gives the records of the reply read
    // whole; one whose text is not JSON deep inside reads as any reply that is
    // not JSON.
    void longListsReadByReadersAsTheWholeReply() {
        // Puts the total in front of the names as a string, -1 when it is missing, so one list
        // carries both a single field and the records.
        const auto names = [](const JsonReader& r) {
            QList<QString> out = r.list("users", [](const JsonReader& user) { return user.text("name", QString()); });
            out.prepend(QString::number(r.integer("total", -1)));
            return out;
        };
        // mid(1) drops the opening brace of the list body, so the new field and the old ones form
        // one object: {"total":7,"users":[...]}.
        const QByteArray body = "{\"total\":7," + bigBody("list", 3 << 20).mid(1);
        QByteArray broken = body;
        // The offset of 4 lands between "User" and its space in the last record. A raw control
        // character is not allowed in a JSON string, so the text turns invalid only after almost 3
        // MB of good records.
        broken.insert(broken.lastIndexOf("User ") + 4, '\x01');
        for (const QByteArray& reply : {body, broken}) {
            TestBackend backend;
            backend.reply("GET", "/big", Reply::raw(200, "application/json", reply));
            ApiClient api(backend.baseUrl(), fastOptions());
            const auto got = awaitResult<QList<QString>>([&](QObject* ctx, Callback<QList<QString>> done) {
                // The reader travels with the call, so the callback receives finished records and
                // not the JSON they came from.
                api.get("/big", ctx, readingReply(std::move(done), names));
            });
            QVERIFY(got && got->ok());
            const Result<QList<QString>> whole = readRecord(unwrapReply(200, "application/json", reply).value(), names);
            // Guards against comparing two wrong results: the broken reply reads as an empty
            // object and leaves just the "-1" in front, while the good one must hold names as
            // well.
            QCOMPARE(whole.value().size() == 1, reply == broken);
            QVERIFY(got->value() == whole.value());
        }
    }

    // A large reply still being read counts as pending; its result reaches
    // only a context that still exists, and nothing once the client is gone.
    void largeReplyAnswersThroughItsContext() {
        TestBackend backend;
        backend.reply("GET", "/big", Reply::raw(200, "application/json", bigBody("list", 1 << 20)));
        ApiClient api(backend.baseUrl(), fastOptions());
        // Counted across the three parts below: still 0 after the first, 1 after the second and
        // still 1 after the third.
        int called = 0;
        {
            // The client reads large replies on the global pool. With its threads blocked, the
            // reply arrives but stays unread, which holds open the moment at which the context
            // goes away.
            BusyPool busy;
            auto gone = std::make_unique<QObject>();
            api.get("/big", gone.get(), [&](Result<Json>) { ++called; });
            QVERIFY(backend.waitForRequest("GET", "/big"));
            // The request has come in and the server has nothing left to send, so from here on it
            // is the reading that keeps the call open.
            QVERIFY(backend.waitForIdle());
            QTest::qWait(300);  // checks that nothing reads the reply while every worker is busy
            QCOMPARE(api.pendingCount(), 1);
            // The context goes while the pool is still blocked; busy is destroyed at the end of
            // the block and then lets the reading start.
            gone.reset();
        }
        // The call is still completed and taken off the count although nobody is left to hear of
        // it.
        QTRY_COMPARE(api.pendingCount(), 0);
        QTest::qWait(50);  // checks that nothing reaches the closed context
        QCOMPARE(called, 0);

        // Kept: it hears the result once.
        QObject kept;
        std::optional<Result<Json>> got;
        {
            BusyPool busy;
            api.get("/big", &kept, [&](Result<Json> r) {
                ++called;
                got.emplace(std::move(r));
            });
            QVERIFY(backend.waitForRequest("GET", "/big"));
            QVERIFY(backend.waitForIdle());
            QTest::qWait(300);  // checks that nothing reads the reply while every worker is busy
            QCOMPARE(api.pendingCount(), 1);
            // Arrived but not read: no result may come before the pool is free again.
            QVERIFY(!got);
        }
        QTRY_COMPARE(called, 1);
        QVERIFY(got->ok());
        // At about 45 bytes a record, 1 MiB holds over twenty thousand, so this easily tells a
        // full list from an empty or cut one.
        QVERIFY(got->value()["users"].size() > 1000);

        // The other way round: the context stays and the client goes. It is held by a pointer so
        // that it can be destroyed while its reply waits for a worker.
        auto doomed = std::make_unique<ApiClient>(backend.baseUrl(), fastOptions());
        {
            BusyPool busy;
            doomed->get("/big", &kept, [&](Result<Json>) { ++called; });
            QVERIFY(backend.waitForRequest("GET", "/big"));
            QVERIFY(backend.waitForIdle());
            QTest::qWait(300);  // checks that nothing reads the reply while every worker is busy
            QCOMPARE(doomed->pendingCount(), 1);
            // Has to happen inside the block, before the workers are freed, so that the reading
            // runs with its client already gone.
            doomed.reset();
        }
        // Lets the reading finish first; the pause after it gives the event loop time to deliver a
        // result that was posted by mistake.
        QThreadPool::globalInstance()->waitForDone(10000);
        QTest::qWait(100);  // checks that nothing reaches anyone after the client went
        QCOMPARE(called, 1);
    }

    // The same two endings as above, but for a reply that is still held at the server instead of
    // waiting for a worker.
    void contextAndClientLifetime() {
        TestBackend backend;
        backend.reply("GET", "/late", Reply::json({}).hold());
        ApiClient api(backend.baseUrl(), fastOptions());
        bool called = false;
        {
            // Destroyed at the end of this block, before an answer could arrive. The wait below
            // shows that the request still reaches the server, so losing the context does not
            // withdraw it.
            QObject gone;
            api.get("/late", &gone, [&](Result<Json>) { called = true; });
        }
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(backend.release());
        // Waiting for the count to reach zero makes the check after it meaningful: the call is
        // over and not merely late.
        QTRY_COMPARE(api.pendingCount(), 0);
        QVERIFY(!called);

        auto doomed = std::make_unique<ApiClient>(backend.baseUrl(), fastOptions());
        QObject ctx;
        doomed->get("/late", &ctx, [&](Result<Json>) { called = true; });
        QVERIFY(backend.waitForHeld(1));
        // The client goes with its request open at the server; the context is alive, so silence
        // here is due to the client alone.
        doomed.reset();
        QVERIFY(backend.release());
        QVERIFY(backend.waitForIdle());
        // Runs the event loop once the server is done, so a callback still queued would show
        // before the last check.
        QTest::qWait(200);  // checks that nobody is called back
        QVERIFY(!called);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included at the end of
// it; without that include its meta-object code would not be built in.
QUORVIN_TEST(TestApiClient)
#include "test_api_client.moc"
