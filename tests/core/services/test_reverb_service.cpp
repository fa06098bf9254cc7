#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

using quorvin::test::ManualTimers;
using quorvin::test::PusherServer;
using quorvin::test::Reply;
using quorvin::test::TestBackend;
using quorvin::test::TestScope;

namespace {

const QString kKey = QStringLiteral("testappkey");

// A scope whose ApiClient talks to a loopback backend with the token of user
// 7, and whose real-time endpoint is a loopback Pusher server.
struct Rig {
    TestScope scope;
    TestBackend backend;
    PusherServer realtime{kKey};
    QList<ReverbEvent> events;
    std::shared_ptr<ManualTimers> timers;

    Rig() {
        ApiClient::Options o;
        o.connectTimeoutMs = 2000;
        o.receiveTimeoutMs = 5000;
        o.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
        scope.provide(std::make_shared<ApiClient>(backend.baseUrl(), o));
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        quorvin::test::addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("tok-7")) return 7;
            return std::nullopt;
        });
    }

    // Time passes only when the test says so (before the service connects).
    ManualTimers& manualTime() {
        timers = std::make_shared<ManualTimers>();
        scope.provide<Timers>(timers);
        return *timers;
    }

    void listen(ReverbService& s) {
        QObject::connect(s.events(), &ReverbEventStream::received, s.events(),
                         [this](const ReverbEvent& e) { events.push_back(e); });
    }

    // Connects and waits for the connection message.
    bool connectAndWait(ReverbService& s) {
        s.connect();
        return QTest::qWaitFor([&] { return s.isConnected(); }, 5000);
    }

    // Sends an event behind whatever was sent before and waits for it, so
    // that everything before it has been handled.
    bool flush(const QString& channel = QStringLiteral("private-chat.7")) {
        const qsizetype before = events.size();
        realtime.sendText(QStringLiteral(R"({"event":"flush","channel":"%1","data":"{}"})").arg(channel));
        return QTest::qWaitFor([&] { return events.size() > before && events.back().event == QLatin1String("flush"); },
                               5000);
    }
};

QByteArray compact(const Json& j) { return QByteArray::fromStdString(j.dump()); }

}  // namespace

class TestReverbService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionUrlOfTheSettings() {
        QCOMPARE(ReverbEndpoint::connectionUrl(true, QStringLiteral("ws.example.com"), 443, QStringLiteral("abcdefghij"),
                                               QStringLiteral("quorvin-desktop")),
                 QUrl(QStringLiteral("wss://ws.example.com:443/app/abcdefghij?protocol=7&client=quorvin-desktop&version=1.0")));
        QCOMPARE(ReverbEndpoint::connectionUrl(false, QStringLiteral("127.0.0.1"), 8080, QStringLiteral("k"),
                                               QStringLiteral("c")).toString(),
                 QStringLiteral("ws://127.0.0.1:8080/app/k?protocol=7&client=c&version=1.0"));
    }

    void createdIdle() {
        Rig rig;
        ReverbService s;
        QVERIFY(!s.isConnected());
        QVERIFY(!s.socketId());
        QVERIFY(s.pendingChannels().isEmpty());
        QVERIFY(!s.events()->isClosed());
        QTest::qWait(50);  // checks that nothing opens before connect
        QCOMPARE(rig.realtime.connectionCount(), 0);
    }

    // A channel asked for before connect waits; the connection message sends
    // its authorisation and then its subscription with the returned auth.
    void pendingSubscriptionIsSentAfterConnection() {
        Rig rig;
        ReverbService s;
        s.subscribePrivate(QStringLiteral("chat.7"));
        QCOMPARE(s.pendingChannels(), QStringList{QStringLiteral("private-chat.7")});
        QVERIFY(rig.connectAndWait(s));
        QCOMPARE(*s.socketId(), rig.realtime.socketIds().value(0));

        auto auth = rig.backend.waitForRequest("POST", "/broadcasting/auth");
        QVERIFY(auth);
        QCOMPARE(auth->header("Authorization").value_or(""), QByteArray("Bearer tok-7"));
        QCOMPARE(auth->body, compact(Json{{"socket_id", sstr(*s.socketId())}, {"channel_name", "private-chat.7"}}));

        auto sub = rig.realtime.waitForFrame(QStringLiteral("pusher:subscribe"));
        QVERIFY(sub);
        const QString signature = rig.realtime.authSignature(*s.socketId(), QStringLiteral("private-chat.7"));
        QCOMPARE(sub->text.toUtf8(), compact(Json{{"event", "pusher:subscribe"},
                                                  {"data", {{"auth", sstr(signature)}, {"channel", "private-chat.7"}}}}));
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QVERIFY(s.pendingChannels().isEmpty());
    }

    // Socket open, connection message not yet there: the channel still waits.
    void subscriptionWaitsForTheConnectionMessage() {
        Rig rig;
        rig.realtime.setAutoGreet(false);
        ReverbService s;
        s.connect();
        QVERIFY(rig.realtime.waitForConnections(1));
        s.subscribePrivate(QStringLiteral("chat.7"));
        QTest::qWait(100);  // checks that nothing is authorised before the connection message
        QVERIFY(rig.backend.requests().isEmpty());
        rig.realtime.greet();
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
    }

    void privatePrefix_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("subscribed");
        QTest::newRow("plain name gets the prefix") << "chat.7" << "private-chat.7";
        QTest::newRow("prefixed name unchanged") << "private-chat.7" << "private-chat.7";
        QTest::newRow("prefix must lead") << "chat.private-7" << "private-chat.private-7";
        QTest::newRow("no dash is no prefix") << "privatechat.7" << "private-privatechat.7";
    }
    void privatePrefix() {
        QFETCH(QString, asked);
        QFETCH(QString, subscribed);
        Rig rig;
        ReverbService s;
        QVERIFY(rig.connectAndWait(s));
        s.subscribePrivate(asked);  // connected: at once
        auto auth = rig.backend.waitForRequest("POST", "/broadcasting/auth");
        QVERIFY(auth);
        QCOMPARE(auth->json().value().value("channel_name", ""), sstr(subscribed));
    }

    // The server refuses another user's channel: no subscription goes out.
    void refusedAuthorisationSubscribesNothing() {
        Rig rig;
        ReverbService s;
        QVERIFY(rig.connectAndWait(s));
        s.subscribePrivate(QStringLiteral("chat.8"));
        s.subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QCOMPARE(rig.backend.requestsTo("POST", "/broadcasting/auth").size(), 2);
        const auto subs = rig.realtime.framesOf(QStringLiteral("pusher:subscribe"));
        QCOMPARE(subs.size(), 1);
        QCOMPARE(subs[0].data().value("channel", ""), std::string("private-chat.7"));
        QVERIFY(s.isConnected());
    }

    // An auth reply without "auth" subscribes with null, as it came; the
    // server refuses it and nothing breaks.
    void authReplyWithoutAuthSendsNull() {
        Rig rig;
        rig.backend.reply("POST", "/broadcasting/auth", Reply::json(Json{{"token", "x"}}));
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        s.subscribePrivate(QStringLiteral("chat.7"));
        auto sub = rig.realtime.waitForFrame(QStringLiteral("pusher:subscribe"));
        QVERIFY(sub);
        QCOMPARE(sub->text.toUtf8(),
                 compact(Json{{"event", "pusher:subscribe"}, {"data", {{"auth", nullptr}, {"channel", "private-chat.7"}}}}));
        QTest::qWait(100);  // checks that the refused subscription does not take
        QVERIFY(!rig.realtime.isSubscribed(QStringLiteral("private-chat.7")));
        QVERIFY(s.isConnected());
        QVERIFY(rig.events.isEmpty());  // the server's "pusher:error" is the protocol's own
    }

    void applicationEventsWithDecodedData() {
        Rig rig;
        ReverbService s;
        rig.listen(s);
        // A second listener gets the same events.
        QList<QString> second;
        QObject::connect(s.events(), &ReverbEventStream::received, s.events(),
                         [&](const ReverbEvent& e) { second.push_back(e.event); });
        s.subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.connectAndWait(s));
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QCOMPARE(rig.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"),
                                      Json{{"from", 9}, {"body", "hi"}}),
                 1);
        QTRY_COMPARE(rig.events.size(), 1);
        QCOMPARE(rig.events[0].event, QStringLiteral("message.sent"));
        QCOMPARE(compact(rig.events[0].data), QByteArray(R"({"from":9,"body":"hi"})"));
        QCOMPARE(second, QList<QString>{QStringLiteral("message.sent")});
    }

    // Frames the server might send, and what the events stream shows for each.
    void framesToEvents_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("event");  // empty: nothing emitted
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("data text holding an object") << "{\"event\":\"message.sent\",\"data\":\"{\\\"from\\\":9}\"}"
                                                     << "message.sent" << QByteArray(R"({"from":9})");
        QTest::newRow("data text holding a list") << R"({"event":"message.sent","data":"[1,2]"})" << "message.sent"
                                                  << QByteArray("{}");
        QTest::newRow("data text holding a number") << R"({"event":"e","data":"42"})" << "e" << QByteArray("{}");
        QTest::newRow("data an object") << R"({"event":"e","data":{"a":[1]}})" << "e" << QByteArray(R"({"a":[1]})");
        QTest::newRow("data a list") << R"({"event":"e","data":[1]})" << "e" << QByteArray("{}");
        QTest::newRow("data a number") << R"({"event":"e","data":5})" << "e" << QByteArray("{}");
        QTest::newRow("no data") << R"({"event":"e"})" << "e" << QByteArray("{}");
        QTest::newRow("data text not JSON") << "{\"event\":\"e\",\"data\":\"{oops\"}" << "" << QByteArray();
        QTest::newRow("protocol ping") << R"({"event":"pusher:ping","data":"{}"})" << "" << QByteArray();
        QTest::newRow("subscription confirmation")
            << R"({"event":"pusher_internal:subscription_succeeded","channel":"private-chat.7","data":"{}"})" << ""
            << QByteArray();
        QTest::newRow("any name starting with pusher") << R"({"event":"pushers.meeting","data":"{}"})" << ""
                                                       << QByteArray();
        QTest::newRow("not JSON") << "hello" << "" << QByteArray();
        QTest::newRow("JSON list") << R"([{"event":"e"}])" << "" << QByteArray();
        QTest::newRow("event a number") << R"({"event":5,"data":"{}"})" << "" << QByteArray();
        QTest::newRow("no event") << "{\"data\":\"{\\\"a\\\":1}\"}" << "" << QByteArray();
        QTest::newRow("event null") << R"({"event":null,"data":"{}"})" << "" << QByteArray();
    }
    void framesToEvents() {
        QFETCH(QString, frame);
        QFETCH(QString, event);
        QFETCH(QByteArray, data);
        Rig rig;
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        rig.realtime.sendText(frame);
        QVERIFY(rig.flush());
        QCOMPARE(rig.events.size(), event.isEmpty() ? 1 : 2);
        if (!event.isEmpty()) {
            QCOMPARE(rig.events[0].event, event);
            QCOMPARE(compact(rig.events[0].data), data);
        }
        QVERIFY(s.isConnected());
    }

    void binaryFramesAreDropped() {
        Rig rig;
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        rig.realtime.sendBinary(QByteArray(R"({"event":"message.sent","data":"{}"})"));
        rig.realtime.sendBinary(QByteArray("\x00\xff\x10", 3));
        QVERIFY(rig.flush());
        QCOMPARE(rig.events.size(), 1);
        QVERIFY(s.isConnected());
    }

    // The connection message must carry its data as JSON text of an object
    // with a text "socket_id"; otherwise it is dropped and nothing is subscribed.
    void badConnectionMessage_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("connects");
        QTest::newRow("data an object") << R"({"event":"pusher:connection_established","data":{"socket_id":"1.2"}})"
                                        << false;
        QTest::newRow("socket_id a number")
            << "{\"event\":\"pusher:connection_established\",\"data\":\"{\\\"socket_id\\\":123.456}\"}" << false;
        QTest::newRow("data text not JSON") << R"({"event":"pusher:connection_established","data":"socket"})" << false;
        QTest::newRow("data text a list") << "{\"event\":\"pusher:connection_established\",\"data\":\"[\\\"1.2\\\"]\"}" << false;
        QTest::newRow("no data") << R"({"event":"pusher:connection_established"})" << false;
        QTest::newRow("good") << "{\"event\":\"pusher:connection_established\",\"data\":\"{\\\"socket_id\\\":\\\"11.22\\\"}\"}"
                              << true;
    }
    void badConnectionMessage() {
        QFETCH(QString, frame);
        QFETCH(bool, connects);
        Rig rig;
        rig.realtime.setAutoGreet(false);
        ReverbService s;
        rig.listen(s);
        s.subscribePrivate(QStringLiteral("chat.7"));
        s.connect();
        QVERIFY(rig.realtime.waitForConnections(1));
        QTRY_COMPARE(rig.realtime.openConnections(), 1);
        rig.realtime.sendText(frame);
        rig.realtime.sendText(QStringLiteral(R"({"event":"flush","data":"{}"})"));
        QTRY_COMPARE(rig.events.size(), 1);
        QCOMPARE(s.isConnected(), connects);
        if (connects) {
            QCOMPARE(s.socketId().value_or(QString()), QStringLiteral("11.22"));
            QVERIFY(rig.backend.waitForRequest("POST", "/broadcasting/auth"));
        } else {
            QVERIFY(!s.socketId());
            QCOMPARE(s.pendingChannels(), QStringList{QStringLiteral("private-chat.7")});
            QVERIFY(rig.backend.requests().isEmpty());
        }
    }

    void pingIsAnsweredWithPong() {
        Rig rig;
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        rig.realtime.ping();
        auto pong = rig.realtime.waitForFrame(QStringLiteral("pusher:pong"));
        QVERIFY(pong);
        QCOMPARE(pong->text, QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
        QVERIFY(rig.events.isEmpty());
        // Subscription confirmations get no answer.
        rig.realtime.sendText(QStringLiteral(R"({"event":"pusher_internal:subscription_succeeded","data":"{}"})"));
        QVERIFY(rig.flush());
        QCOMPARE(rig.realtime.frames().size(), 1);
    }

    // The quiet time the client pings after: the server's, never longer than
    // the protocol's 120 s, never under a second; 120 s when it names none.
    void activityTimeoutOfTheServer_data() {
        QTest::addColumn<QString>("data");  // the connection message's data
        QTest::addColumn<int>("ms");
        QTest::newRow("30 s") << R"({"socket_id":"1.2","activity_timeout":30})" << 30000;
        QTest::newRow("a fraction") << R"({"socket_id":"1.2","activity_timeout":2.5})" << 2500;
        QTest::newRow("over 120 s") << R"({"socket_id":"1.2","activity_timeout":200})" << 120000;
        QTest::newRow("under a second") << R"({"socket_id":"1.2","activity_timeout":0.01})" << 1000;
        QTest::newRow("zero") << R"({"socket_id":"1.2","activity_timeout":0})" << 120000;
        QTest::newRow("negative") << R"({"socket_id":"1.2","activity_timeout":-5})" << 120000;
        QTest::newRow("text") << R"({"socket_id":"1.2","activity_timeout":"30"})" << 120000;
        QTest::newRow("absent") << R"({"socket_id":"1.2"})" << 120000;
    }
    void activityTimeoutOfTheServer() {
        QFETCH(QString, data);
        QFETCH(int, ms);
        Rig rig;
        rig.manualTime();
        rig.realtime.setAutoGreet(false);
        ReverbService s;
        s.connect();
        QTRY_COMPARE(rig.realtime.openConnections(), 1);
        QCOMPARE(s.activityTimeoutMs(), 0);
        rig.realtime.sendText(QString::fromStdString(
            Json{{"event", "pusher:connection_established"}, {"data", data.toStdString()}}.dump()));
        QTRY_VERIFY(s.isConnected());
        QCOMPARE(s.activityTimeoutMs(), ms);
    }

    // Quiet for the server's activity timeout: the client pings; the pong
    // keeps the connection, and the next quiet stretch pings again.
    void pingsAfterTheServersQuietTime() {
        Rig rig;
        ManualTimers& time = rig.manualTime();
        rig.realtime.setActivityTimeout(30);
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        time.advance(29999);
        QTest::qWait(50);  // checks that nothing is sent before the time is up
        QVERIFY(rig.realtime.framesOf(QStringLiteral("pusher:ping")).isEmpty());
        time.advance(1);
        auto ping = rig.realtime.waitForFrame(QStringLiteral("pusher:ping"));
        QVERIFY(ping);
        QCOMPARE(ping->text, QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        QVERIFY(rig.flush());  // behind the pong, so the pong has been read

        time.advance(ReverbService::kPongTimeoutMs);  // answered: no drop
        QVERIFY(s.isConnected());
        QVERIFY(rig.realtime.waitForFrame(QStringLiteral("pusher:ping")));  // quiet again since the flush
        QCOMPARE(rig.realtime.openConnections(), 1);
        QVERIFY(rig.events.size() == 1 && rig.events[0].event == QLatin1String("flush"));  // pongs are not events
    }

    // Any frame from the server counts as activity: the quiet time starts again.
    void serverFramesPutThePingOff() {
        Rig rig;
        ManualTimers& time = rig.manualTime();
        ReverbService s;
        rig.listen(s);
        QVERIFY(rig.connectAndWait(s));
        time.advance(20000);
        QVERIFY(rig.flush());
        time.advance(20000);
        QTest::qWait(50);  // checks that no ping goes out 20 s after the last frame
        QVERIFY(rig.realtime.framesOf(QStringLiteral("pusher:ping")).isEmpty());
        time.advance(10000);
        QVERIFY(rig.realtime.waitForFrame(QStringLiteral("pusher:ping")));
    }

    // A ping left unanswered for the pong timeout: the connection counts as
    // dropped and is closed; nothing reconnects and later channels wait.
    void missingPongDropsTheConnection() {
        Rig rig;
        ManualTimers& time = rig.manualTime();
        rig.realtime.setAnswersPings(false);
        ReverbService s;
        rig.listen(s);
        s.subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.connectAndWait(s));
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QVERIFY(rig.flush());
        time.advance(30000);
        QVERIFY(rig.realtime.waitForFrame(QStringLiteral("pusher:ping")));
        time.advance(ReverbService::kPongTimeoutMs - 1);
        QVERIFY(s.isConnected());
        time.advance(1);
        QVERIFY(!s.isConnected());
        QTRY_COMPARE(rig.realtime.openConnections(), 0);
        QCOMPARE(time.activeCount(), 0);  // no more pings on a closed socket

        s.subscribePrivate(QStringLiteral("chat.7"));
        QCOMPARE(s.pendingChannels(), QStringList{QStringLiteral("private-chat.7")});
        time.advance(10 * ReverbService::kDefaultActivityTimeoutMs);
        QTest::qWait(100);  // checks that nothing reconnects or is sent
        QCOMPARE(rig.realtime.connectionCount(), 1);
        QCOMPARE(rig.realtime.framesOf(QStringLiteral("pusher:ping")).size(), 1);
        QCOMPARE(rig.backend.requestsTo("POST", "/broadcasting/auth").size(), 1);
    }

    // After the server closes the connection the service stays unconnected:
    // a later channel is queued and never authorised or sent; no reconnection.
    void nothingIsSentAfterClose() {
        Rig rig;
        ReverbService s;
        QVERIFY(rig.connectAndWait(s));
        rig.realtime.closeAll();
        QTRY_VERIFY(!s.isConnected());
        s.subscribePrivate(QStringLiteral("chat.7"));
        QCOMPARE(s.pendingChannels(), QStringList{QStringLiteral("private-chat.7")});
        QVERIFY(s.socketId());  // kept, but no longer used
        QTest::qWait(200);  // checks that nothing is authorised or reconnected
        QVERIFY(rig.backend.requests().isEmpty());
        QCOMPARE(rig.realtime.connectionCount(), 1);
    }

    // An authorisation answered after the socket closed sends nothing.
    void authAnsweredAfterCloseSendsNothing() {
        Rig rig;
        rig.backend.on("POST", "/broadcasting/auth", [&](const quorvin::test::RecordedRequest& r, const auto&) {
            return quorvin::test::broadcastAuthReply(rig.realtime, 7, r).hold();
        });
        ReverbService s;
        QVERIFY(rig.connectAndWait(s));
        s.subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.backend.waitForHeld(1));
        rig.realtime.closeAll();
        QTRY_VERIFY(!s.isConnected());
        QVERIFY(rig.backend.release());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QTest::qWait(50);  // checks that no subscription follows the late answer
        QVERIFY(rig.realtime.framesOf(QStringLiteral("pusher:subscribe")).isEmpty());
    }

    void openingFailureIsIgnored() {
        Rig rig;
        rig.scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{
            QUrl(QStringLiteral("ws://127.0.0.1:%1/app/k?protocol=7").arg(quorvin::test::refusedPort()))}));
        ReverbService s;
        s.subscribePrivate(QStringLiteral("chat.7"));
        s.connect();
        QTest::qWait(200);  // checks that the failure neither connects nor authorises
        QVERIFY(!s.isConnected());
        QVERIFY(rig.backend.requests().isEmpty());
    }

    void refusedConnection_data() {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::newRow("another application key") << "/app/otherappky?protocol=7&client=c&version=1.0";
        QTest::newRow("an old protocol") << "/app/testappkey?protocol=4&client=c&version=1.0";
    }
    // The server refuses with "pusher:error" and closes: the service stays unconnected.
    void refusedConnection() {
        QFETCH(QString, pathAndQuery);
        Rig rig;
        rig.scope.provide(std::make_shared<ReverbEndpoint>(
            ReverbEndpoint{QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(rig.realtime.port()) + pathAndQuery)}));
        ReverbService s;
        rig.listen(s);
        s.subscribePrivate(QStringLiteral("chat.7"));
        s.connect();
        QVERIFY(rig.realtime.waitForConnections(1));
        QTRY_COMPARE(rig.realtime.openConnections(), 0);
        QVERIFY(!s.isConnected());
        QVERIFY(rig.events.isEmpty());  // "pusher:error" is the protocol's own
        QVERIFY(rig.backend.requests().isEmpty());
    }

    void disposeEndsEverything() {
        Rig rig;
        auto s = std::make_unique<ReverbService>();
        rig.listen(*s);
        QSignalSpy closed(s->events(), &ReverbEventStream::closed);
        s->subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.connectAndWait(*s));
        QVERIFY(rig.realtime.waitForSubscription(QStringLiteral("private-chat.7")));

        s->dispose();
        QCOMPARE(closed.count(), 1);
        QVERIFY(s->events()->isClosed());
        QVERIFY(!s->isConnected());
        QTRY_COMPARE(rig.realtime.openConnections(), 0);
        rig.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), Json::object());
        s->subscribePrivate(QStringLiteral("chat.7"));
        s->connect();  // disposed: opens nothing
        s->dispose();
        QTest::qWait(100);  // checks that nothing opens, arrives or closes again
        QCOMPARE(closed.count(), 1);
        QVERIFY(rig.events.isEmpty());
        QCOMPARE(rig.realtime.connectionCount(), 1);
        QCOMPARE(rig.backend.requests().size(), 1);
        s.reset();  // the destructor disposes again without harm
    }

    // Destroyed while an authorisation is on its way: the late reply reaches nobody.
    void destroyedWithAuthorisationInFlight() {
        Rig rig;
        rig.backend.on("POST", "/broadcasting/auth", [&](const quorvin::test::RecordedRequest& r, const auto&) {
            return quorvin::test::broadcastAuthReply(rig.realtime, 7, r).hold();
        });
        auto s = std::make_unique<ReverbService>();
        QVERIFY(rig.connectAndWait(*s));
        s->subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(rig.backend.waitForHeld(1));
        s.reset();
        QVERIFY(rig.backend.release());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QTest::qWait(50);  // checks that the late answer sends no subscription
        QVERIFY(rig.realtime.framesOf(QStringLiteral("pusher:subscribe")).isEmpty());
    }
};

QUORVIN_TEST(TestReverbService)
#include "test_reverb_service.moc"
