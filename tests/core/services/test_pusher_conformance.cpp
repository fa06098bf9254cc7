#include "support/pusher_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using quorvin::test::BackendJson;
using quorvin::test::PusherServer;
using quorvin::test::TestBackend;

// Our Pusher server against peers nobody here wrote: the npm pusher-js client
// connects, authorises through our POST "/broadcasting/auth", subscribes,
// receives an event and trades pings with it; the npm pusher server library
// computes the auth signature our server must accept.
class TestPusherConformance : public QObject {
    Q_OBJECT

    QProcess node_;
    QList<BackendJson> lines_;
    QByteArray pending_;

    // Waits for the next line of `step` (and, if given, of that channel).
    std::optional<BackendJson> step(const char* name, const char* channel = nullptr, int timeoutMs = 15000) {
        std::optional<BackendJson> found;
        auto look = [&] {
            for (qsizetype i = 0; i < lines_.size(); ++i) {
                const BackendJson& l = lines_[i];
                if (l.value("step", "") != name) continue;
                if (channel && l.value("channel", "") != channel) continue;
                found = l;
                lines_.removeAt(i);
                return true;
            }
            return false;
        };
        (void)QTest::qWaitFor(look, timeoutMs);
        if (!found && timeoutMs > 0) qWarning().noquote() << "node said:" << node_.readAllStandardError();
        return found;
    }

private Q_SLOTS:
    void pusherJsAgainstOurServer() {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) QSKIP("node is not installed here: the pusher-js conformance check needs it (scripts/setup installs it)");
        const QString modules = QStringLiteral(QUORVIN_NPM_MODULES);
        if (!QFileInfo::exists(modules + QStringLiteral("/pusher-js/package.json")) ||
            !QFileInfo::exists(modules + QStringLiteral("/pusher/package.json")))
            QFAIL(qPrintable(QStringLiteral("pusher-js and pusher are not installed in %1: run scripts/setup").arg(modules)));

        PusherServer realtime(QStringLiteral("peerappkey"), QStringLiteral("peer-test-secret"));
        realtime.setActivityTimeout(1);  // so that pusher-js pings us soon
        TestBackend backend;
        QVERIFY(realtime.isListening());
        QVERIFY(backend.isListening());
        quorvin::test::addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("peer-token")) return 7;
            return std::nullopt;
        });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), modules);
        env.insert(QStringLiteral("PEER_KEY"), realtime.key());
        env.insert(QStringLiteral("PEER_SECRET"), realtime.secret());
        env.insert(QStringLiteral("PEER_WS_PORT"), QString::number(realtime.port()));
        env.insert(QStringLiteral("PEER_AUTH_ENDPOINT"), backend.baseUrl().toString() + QStringLiteral("/broadcasting/auth"));
        env.insert(QStringLiteral("PEER_TOKEN"), QStringLiteral("peer-token"));
        env.insert(QStringLiteral("PEER_OWN_CHANNEL"), QStringLiteral("private-chat.7"));
        env.insert(QStringLiteral("PEER_OTHER_CHANNEL"), QStringLiteral("private-chat.8"));
        node_.setProcessEnvironment(env);
        connect(&node_, &QProcess::readyReadStandardOutput, this, [this] {
            pending_ += node_.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending_.indexOf('\n')) >= 0) {
                const QByteArray line = pending_.left(nl);
                pending_.remove(0, nl + 1);
                BackendJson j = BackendJson::parse(line.constBegin(), line.constEnd(), nullptr, false);
                if (j.is_object()) lines_.push_back(std::move(j));
            }
        });
        node_.start(node, {QStringLiteral(QUORVIN_TESTS_SOURCE_DIR "/helpers/pusher_peer.js")});
        QVERIFY2(node_.waitForStarted(10000), qPrintable(node_.errorString()));

        // Connected, with the socket id our server gave.
        auto connected = step("connected");
        QVERIFY(connected);
        const QString socketId = QString::fromStdString(connected->value("socket_id", ""));
        QCOMPARE(realtime.socketIds(), QStringList{socketId});

        // The reference library's signature is the one our server demands.
        auto signature = step("signature");
        QVERIFY(signature);
        QCOMPARE(QString::fromStdString(signature->value("auth", "")),
                 realtime.authSignature(socketId, QStringLiteral("private-chat.7")));

        // pusher-js authorised its own channel through our route and our server accepted it;
        // another user's channel was refused with 403.
        QVERIFY(step("subscribed", "private-chat.7"));
        auto refused = step("subscription_error", "private-chat.8");
        QVERIFY(refused);
        QCOMPARE(refused->value("status", 0), 403);
        QVERIFY(realtime.isSubscribed(QStringLiteral("private-chat.7")));
        QVERIFY(!realtime.isSubscribed(QStringLiteral("private-chat.8")));
        const auto auths = backend.requestsTo("POST", "/broadcasting/auth");
        QCOMPARE(auths.size(), 2);
        QCOMPARE(auths[0].header("Authorization").value_or(""), QByteArray("Bearer peer-token"));

        // An event reaches it with its data decoded.
        QCOMPARE(realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"),
                                  BackendJson{{"from", 9}, {"body", "h\u00e9 & <b>"}}),
                 1);
        auto event = step("event");
        QVERIFY(event);
        QCOMPARE(event->at("data").dump(), BackendJson({{"from", 9}, {"body", "h\u00e9 & <b>"}}).dump());

        // Our ping gets its pong; its ping gets ours, so it keeps the connection
        // past its pong timeout (1 s) instead of reconnecting.
        realtime.ping();
        QVERIFY(realtime.waitForFrame(QStringLiteral("pusher:pong")));
        QVERIFY(realtime.waitForFrame(QStringLiteral("pusher:ping"), 10000));
        QTest::qWait(1500);  // checks that nothing reconnects past its pong timeout
        QCOMPARE(realtime.connectionCount(), 1);
        QCOMPARE(realtime.openConnections(), 1);
        QVERIFY(!step("connection_error", nullptr, 0));

        node_.write("quit\n");
        QVERIFY(step("bye"));
        QVERIFY(node_.waitForFinished(10000));
        QCOMPARE(node_.exitCode(), 0);
        QTRY_COMPARE(realtime.openConnections(), 0);
    }

    void cleanup() {
        if (node_.state() != QProcess::NotRunning) {
            node_.kill();
            node_.waitForFinished(5000);
        }
    }
};

QUORVIN_TEST(TestPusherConformance)
#include "test_pusher_conformance.moc"
