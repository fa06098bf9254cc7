#include "core/services/auth_service.h"
#include "core/services/communication_service.h"
#include "core/services/media_service.h"
#include "front_rig.h"
#include "support/await_result.h"
#include "support/test_registry.h"

#include <QElapsedTimer>

using namespace quorvin::test;

// The client's services and real-time channel through Debian's nginx as a
// deployment runs it in front of the backend (see NginxFront). Skipped, with
// the reason, where nginx or openssl is missing.
namespace {

const QString kServerFault = QStringLiteral("Something went wrong on our end. Please try again shortly.");

Result<AppUser> signIn() {
    auto r = awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) {
        AuthService().login(QStringLiteral("ama@school.test"), QStringLiteral("secret-1"), c, cb);
    });
    if (!r) return ApiException{QStringLiteral("test: no answer"), std::nullopt};
    return *r;
}

Result<QList<ChatThread>> threads() {
    auto r = awaitResult<QList<ChatThread>>(
        [](QObject* c, Callback<QList<ChatThread>> cb) { CommunicationService().threads(c, cb); });
    if (!r) return ApiException{QStringLiteral("test: no answer"), std::nullopt};
    return *r;
}

template <class T>
QByteArray failureOf(const Result<T>& r) {
    if (r.ok()) return "ok";
    if (const ApiException* e = r.apiError())
        return (e->message + QStringLiteral(" (status %1)").arg(e->statusCode ? QString::number(*e->statusCode)
                                                                               : QStringLiteral("none")))
            .toUtf8();
    return "not an ApiException";
}

// The access-log line of the request that begins with `start` ("POST
// /api/auth/login 200"), once nginx has written it; empty when none comes.
QString logged(const NginxFront& front, const QString& start) {
    QString line;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString& l : front.accessLog())
                if (l.startsWith(start + QLatin1Char(' '))) line = l;
            return !line.isEmpty();
        },
        3000);
    return line;
}

}  // namespace

class TestThroughNginx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sign-in (a change: HTTP/1.1) and a list (HTTP/2, gzipped) over
    // nginx's TLS with the test CA; the list carries the stored token.
    void signInAndAList() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        const Result<AppUser> user = signIn();
        QVERIFY2(user.ok(), failureOf(user));
        QCOMPARE(user.value().name(), QStringLiteral("Ama Mensah"));
        const auto list = threads();
        QVERIFY2(list.ok(), failureOf(list));
        QCOMPARE(list.value().size(), 40);
        QCOMPARE(list.value().last().name(), QStringLiteral("Colleague 40"));

        const auto seen = rig.backend.requestsTo("GET", "/messages/threads");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].header("Authorization").value_or(""), QByteArray("Bearer ") + kToken.toUtf8());
        QVERIFY(logged(*rig.front, QStringLiteral("POST /api/auth/login 200 HTTP/1.1")).size() > 0);
        const QString get = logged(*rig.front, QStringLiteral("GET /api/messages/threads 200 HTTP/2.0"));
        QVERIFY2(!get.isEmpty(), qPrintable(rig.front->accessLog().join(QLatin1Char('\n'))));
        QVERIFY2(!get.endsWith(QLatin1String(" -")), qPrintable(get));  // a gzip ratio: the reply came compressed
    }

    // nginx closes idle connections after its short keep-alive; the next
    // change and list go out on new connections, each once.
    void afterTheKeepAlive() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        QVERIFY2(signIn().ok(), "first sign-in");
        QVERIFY2(threads().ok(), "first list");
        QTest::qWait(rig.front->settings().keepAliveS * 1000 + 800);  // the idle time past the keep-alive is the case
        const Result<AppUser> again = signIn();
        QVERIFY2(again.ok(), failureOf(again));
        const auto list = threads();
        QVERIFY2(list.ok(), failureOf(list));
        QCOMPARE(rig.backend.requestsTo("POST", "/auth/login").size(), 2);
        QCOMPARE(rig.backend.requestsTo("GET", "/messages/threads").size(), 2);
    }

    // A body over nginx's limit ends in its 413, which the user hears as a
    // picture too large for the server, and never reaches the backend.
    void bodyOverTheLimit() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        rig.backend.reply("POST", "/documents/ocr", Reply::json({{"text", "read"}}));
        const QString image(rig.front->settings().maxBodyKiB * 1024 * 4, QLatin1Char('A'));
        auto r = awaitResult<QString>([&](QObject* c, Callback<QString> cb) { MediaService().ocr(image, c, cb); });
        QVERIFY(r);
        QVERIFY2(r->apiError() && r->apiError()->statusCode == 413, failureOf(*r));
        QCOMPARE(r->apiError()->message, QStringLiteral("The picture is too large for the server. Choose a smaller one."));
        QVERIFY(rig.backend.requestsTo("POST", "/documents/ocr").isEmpty());
    }

    // A backend that does not answer within nginx's read time: nginx's 504,
    // read as a server fault with its status, well before the client's own bound.
    void silentBackendIs504() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        rig.backend.reply("GET", "/auth/me", Reply::silence());
        QElapsedTimer clock;
        clock.start();
        auto r = awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().me(c, cb); });
        QVERIFY(r);
        QVERIFY2(r->apiError() && r->apiError()->statusCode == 504, failureOf(*r));
        QCOMPARE(r->apiError()->message, kServerFault);
        QVERIFY(clock.elapsed() < rig.front->settings().apiReadTimeoutS * 1000 + 4000);
    }

    // nginx answers the sign-in with 307 to its new address: the client sends
    // it there once more, and the backend gets it once.
    void redirectedSignIn() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        rig.useApi(rig.front->apiUrl(QStringLiteral("127.0.0.1"), QStringLiteral("/moved")));
        const Result<AppUser> user = signIn();
        QVERIFY2(user.ok(), failureOf(user));
        QCOMPARE(TokenStore::token().value_or(QString()), kToken);
        const auto logins = rig.backend.requestsTo("POST", "/auth/login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].json().value().value("email", ""), std::string("ama@school.test"));
        QVERIFY(!logged(*rig.front, QStringLiteral("POST /moved/api/auth/login 307")).isEmpty());
        QVERIFY(!logged(*rig.front, QStringLiteral("POST /api/auth/login 200")).isEmpty());
    }

    // A quiet real-time socket outlives nginx's read timeout because the
    // client pings when the server's activity timeout passes; an event still
    // arrives afterwards.
    void quietSocketKeptAliveByPings() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        rig.realtime.setActivityTimeout(1);
        QVERIFY2(signIn().ok(), "sign-in");
        ReverbService s;
        QList<ReverbEvent> events;
        QObject::connect(s.events(), &ReverbEventStream::received, s.events(),
                         [&](const ReverbEvent& e) { events.push_back(e); });
        s.subscribePrivate(QStringLiteral("chat.7"));
        s.connect();
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7"), 10000));
        const int quietS = rig.front->settings().socketReadTimeoutS + 2;
        QTRY_VERIFY_WITH_TIMEOUT(rig.realtime.framesOf(QStringLiteral("pusher:ping")).size() >= quietS,
                                 (quietS + 4) * 1000);
        QVERIFY(s.isConnected());
        QCOMPARE(rig.realtime.openConnections(), 1);
        QCOMPARE(rig.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 9}}), 1);
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].event, QStringLiteral("message.sent"));
    }

    // What the pings are for: with the server's activity timeout beyond
    // nginx's read timeout, nginx closes the quiet socket.
    void quietSocketWithoutPingsIsClosed() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        rig.realtime.setActivityTimeout(120);
        QVERIFY2(signIn().ok(), "sign-in");
        ReverbService s;
        s.subscribePrivate(QStringLiteral("chat.7"));
        s.connect();
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7"), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(!s.isConnected(), (rig.front->settings().socketReadTimeoutS + 5) * 1000);
        QVERIFY(rig.realtime.framesOf(QStringLiteral("pusher:ping")).isEmpty());
    }
};

QUORVIN_TEST(TestThroughNginx)
#include "test_through_nginx.moc"
