#include "core/network/proxy_answers.h"
#include "core/services/auth_service.h"
#include "core/services/communication_service.h"
#include "front_rig.h"
#include "support/await_result.h"
#include "support/proxy_environment.h"
#include "support/test_registry.h"

using namespace quorvin::test;

// The client behind squid as the desktop's proxy (http_proxy/https_proxy),
// squid in front of nginx in front of the test backend, the way a school
// network reaches a deployment. Host names resolve to 127.0.0.1 at squid
// only; nothing leaves the machine. Skipped, with the reason, where squid,
// nginx or openssl is missing.
namespace {

const QString kProxyRefused = QStringLiteral("The network's proxy refused the connection to the server.");
const QString kProxyNeedsSignIn =
    QStringLiteral("The network's proxy needs a sign-in. Check the user name and password in the proxy setting.");

Result<AppUser> signIn() {
    auto r = awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) {
        AuthService().login(QStringLiteral("ama@school.test"), QStringLiteral("secret-1"), c, cb);
    });
    if (!r) return ApiException{QStringLiteral("test: no answer"), std::nullopt};
    return *r;
}

template <class T>
QByteArray failureOf(const Result<T>& r) {
    if (r.ok()) return "ok";
    if (const ApiException* e = r.apiError()) return e->message.toUtf8();
    return "not an ApiException";
}

// squid's log line of a tunnel to `hostPort` (written when the tunnel ends),
// by `user` ("-": none); empty when none comes.
QString tunnelLogged(const SquidProxy& squid, const QString& hostPort, const QString& user = QStringLiteral("-")) {
    QString line;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString& l : squid.accessLog()) {
                const QStringList f = l.simplified().split(QLatin1Char(' '));
                if (f.value(5) == QLatin1String("CONNECT") && f.value(6) == hostPort && f.value(7) == user) line = l;
            }
            return !line.isEmpty();
        },
        6000);
    return line;
}

}  // namespace

class TestThroughSquid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sign-in and a list through the proxy's tunnel; nothing goes direct.
    void signInAndAList() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        SquidProxy squid(kFrontHosts);
        QUORVIN_REQUIRE(squid);
        ProxyEnvironment env(squid.openUrl());
        rig.useApi(rig.front->apiUrl(QStringLiteral("api.quorvin.test")));
        const Result<AppUser> user = signIn();
        QVERIFY2(user.ok(), failureOf(user));
        auto list = awaitResult<QList<ChatThread>>(
            [](QObject* c, Callback<QList<ChatThread>> cb) { CommunicationService().threads(c, cb); });
        QVERIFY2(list && list->ok(), list ? failureOf(*list) : QByteArray("no answer"));
        QCOMPARE(list->value().size(), 40);
        const QString tunnel = tunnelLogged(squid, QStringLiteral("api.quorvin.test:%1").arg(rig.front->port()));
        QVERIFY2(!tunnel.isEmpty(), qPrintable(squid.accessLog().join(QLatin1Char('\n'))));
    }

    // Credentials written into the proxy setting sign in to the proxy.
    void credentialsInTheProxySetting() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        SquidProxy squid(kFrontHosts);
        QUORVIN_REQUIRE(squid);
        ProxyEnvironment env(squid.signInUrl(QStringLiteral("alice:secret")));
        rig.useApi(rig.front->apiUrl(QStringLiteral("api.quorvin.test")));
        const Result<AppUser> user = signIn();
        QVERIFY2(user.ok(), failureOf(user));
        QVERIFY(!tunnelLogged(squid, QStringLiteral("api.quorvin.test:%1").arg(rig.front->port()),
                              QStringLiteral("alice"))
                     .isEmpty());
    }

    // The proxy's own answers reach the user as what they are; the server
    // never hears of the attempt.
    void proxyAnswers_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("signInPort");
        QTest::addColumn<QString>("credentials");
        QTest::addColumn<QString>("message");
        QTest::newRow("site refused (403)") << "blocked.quorvin.test" << false << "" << kProxyRefused;
        QTest::newRow("sign-in wanted (407)") << "api.quorvin.test" << true << "" << kProxyNeedsSignIn;
        QTest::newRow("wrong password (407)") << "api.quorvin.test" << true << "alice:wrong" << kProxyNeedsSignIn;
    }
    void proxyAnswers() {
        QFETCH(QString, host);
        QFETCH(bool, signInPort);
        QFETCH(QString, credentials);
        QFETCH(QString, message);
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        SquidProxy squid(kFrontHosts);
        QUORVIN_REQUIRE(squid);
        ProxyEnvironment env(signInPort ? squid.signInUrl(credentials) : squid.openUrl());
        rig.useApi(rig.front->apiUrl(host));
        const Result<AppUser> user = signIn();
        QVERIFY(user.apiError());
        QCOMPARE(user.apiError()->message, message);
        QVERIFY(!user.apiError()->statusCode);
        QVERIFY(proxyAnswers::isProxyAnswer(*user.apiError()));
        QVERIFY(rig.backend.requests().isEmpty());
        QVERIFY(!TokenStore::token());
    }

    // The real-time channel goes through the proxy's tunnel too, and its
    // pings keep the quiet socket open past nginx's read timeout.
    void realtimeThroughTheProxy() {
        FrontRig rig;
        QUORVIN_REQUIRE(rig);
        SquidProxy squid(kFrontHosts);
        QUORVIN_REQUIRE(squid);
        ProxyEnvironment env(squid.openUrl());
        rig.useApi(rig.front->apiUrl(QStringLiteral("api.quorvin.test")));
        rig.scope.provide(std::make_shared<ReverbEndpoint>(
            ReverbEndpoint{rig.front->realtimeUrl(kRealtimeKey, QStringLiteral("realtime.quorvin.test"))}));
        rig.realtime.setActivityTimeout(1);
        QVERIFY2(signIn().ok(), "sign-in");
        {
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
            QCOMPARE(rig.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 9}}),
                     1);
            QTRY_COMPARE(events.size(), 1);
        }
        QVERIFY(!tunnelLogged(squid, QStringLiteral("realtime.quorvin.test:%1").arg(rig.front->port())).isEmpty());
    }
};

QUORVIN_TEST(TestThroughSquid)
#include "test_through_squid.moc"
