// A real-time server that sends events far beyond the protocol's size: each
// is refused before it is read, and the window keeps answering; an open
// conversation still gets its messages by its poll.

#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "features/communication/presentation/pages/chat_screen.h"
#include "support/backend_client.h"
#include "support/pusher_server.h"
#include "support/stall_meter.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

class TestBigEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Six 5 MB "message.sent" events: none reaches the listeners, the UI
    // thread is never held for long, and a key typed meanwhile lands at once.
    void fiveMegabyteEventsAreDropped() {
        TestScope scope;
        TestBackend backend;
        PusherServer realtime(QStringLiteral("bigkey"));
        ApiClient::Options o;
        o.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
        scope.provide(std::make_shared<ApiClient>(backend.baseUrl(), o));
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("tok-7")) return 7;
            return std::nullopt;
        });

        QWidget window;
        auto* field = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();

        ReverbService reverb;
        QList<ReverbEvent> events;
        QObject::connect(reverb.events(), &ReverbEventStream::received, &window,
                         [&](const ReverbEvent& e) { events.append(e); });
        reverb.connect();
        reverb.subscribePrivate(QStringLiteral("chat.7"));
        QVERIFY(realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        // One event the size of a chat message still comes through.
        const std::string small(20000, 'a');
        QCOMPARE(realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"body", small}}), 1);
        QTRY_COMPARE(events.size(), 1);

        const std::string huge(5 << 20, 'x');
        for (int i = 0; i < 6; ++i)
            realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}, {"body", huge}});
        StallMeter stalls;
        QTest::keyClicks(field, QStringLiteral("hello"));
        QCOMPARE(field->text(), QStringLiteral("hello"));
        // The client ends the connection the server abused; nothing of it is read.
        QVERIFY(QTest::qWaitFor([&] { return realtime.openConnections() == 0; }, 10000));
        QTest::qWait(200);  // checks that nothing of it is read
        const qint64 stall = stalls.longestMs();
        qInfo("six 5 MB events: longest UI stall %lld ms", stall);
        QCOMPARE(events.size(), 1);
        QVERIFY(!reverb.isConnected());
        QVERIFY2(stall < 100, qPrintable(QString::number(stall)));
    }

    // The same six events on an open conversation: the window answers while
    // they are dropped, and the 5 s poll brings the messages they told of.
    void aConversationPollsPastBigEvents() {
        TestScope scope;
        TestBackend backend;
        PusherServer realtime(QStringLiteral("bigkey"));
        auto timers = std::make_shared<ManualTimers>();
        ApiClient::Options o;
        o.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
        useBackend(scope, backend, o);
        scope.provide<Timers>(timers);
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("tok-7")) return 7;
            return std::nullopt;
        });
        TokenStore::saveUser(Json{{"id", 7}, {"name", "Ama"}});
        auto history = [](std::initializer_list<const char*> bodies) {
            BackendJson list = BackendJson::array();
            int id = 0;
            for (const char* body : bodies) list.push_back({{"id", ++id}, {"mine", false}, {"body", body}});
            return BackendJson{{"messages", list}};
        };
        backend.reply("GET", "/messages/4", Reply::json(history({"Hi"})));

        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* chat = new ChatScreen(CommunicationService(), 4, QStringLiteral("Kwame"));
        box->addWidget(chat);
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first read is answered.
        QTRY_VERIFY(backend.requestsTo("GET", "/messages/4").size() == 1 && ApiClient::instance().pendingCount() == 0);
        QVERIFY(realtime.waitForSubscription(QStringLiteral("private-chat.7")));

        backend.reply("GET", "/messages/4", Reply::json(history({"Hi", "Are you there?", "Hello?"})));
        const std::string huge(5 << 20, 'x');
        for (int i = 0; i < 6; ++i)
            realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}, {"body", huge}});
        // From here on (the server, in this thread too, has made its frames).
        StallMeter stalls;
        chat->input()->setFocus();
        QTest::keyClicks(chat->input(), QStringLiteral("hello"));
        QCOMPARE(chat->input()->text(), QStringLiteral("hello"));
        QVERIFY(QTest::qWaitFor([&] { return realtime.openConnections() == 0; }, 10000));
        QTest::qWait(200);  // checks that nothing reads the conversation again
        const qint64 stall = stalls.longestMs();
        const qint64 busy = stalls.longestBusyMs();
        qInfo("six 5 MB events on a conversation: longest UI stall %lld ms (%lld ms of UI-thread work)", stall, busy);
        // None of them read the conversation again.
        QCOMPARE(backend.requestsTo("GET", "/messages/4").size(), 1);
        // The UI thread's own work; the clock's figure also holds what else
        // a shared machine runs, so it has a looser bound.
        QVERIFY2(busy < 100, qPrintable(QString::number(busy)));
        QVERIFY2(stall < 1000, qPrintable(QString::number(stall)));

        timers->advance(ChatScreen::pollMs);
        QTRY_VERIFY(backend.requestsTo("GET", "/messages/4").size() == 2 && ApiClient::instance().pendingCount() == 0);
        QStringList bodies;
        for (const ChatMessage& m : chat->messages()) bodies << m.body();
        QCOMPARE(bodies, (QStringList{"Hi", "Are you there?", "Hello?"}));
        QCOMPARE(chat->input()->text(), QStringLiteral("hello"));
    }

    // Frames at the bound are taken; one byte over is not.
    void theBoundIsTheLimit() {
        TestScope scope;
        PusherServer realtime(QStringLiteral("bigkey"));
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        ReverbService reverb;
        QList<ReverbEvent> events;
        QObject::connect(reverb.events(), &ReverbEventStream::received, reverb.events(),
                         [&](const ReverbEvent& e) { events.append(e); });
        reverb.connect();
        QVERIFY(QTest::qWaitFor([&] { return reverb.isConnected(); }, 5000));
        auto frameOf = [](qsizetype bytes) {
            const QString head = QStringLiteral(R"({"event":"big","data":{"pad":")");
            const QString tail = QStringLiteral(R"("}})");
            return head + QString(bytes - head.size() - tail.size(), QLatin1Char('p')) + tail;
        };
        realtime.sendText(frameOf(qsizetype(ReverbService::maxIncomingBytes)));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.first().event, QStringLiteral("big"));
        realtime.sendText(frameOf(qsizetype(ReverbService::maxIncomingBytes) + 1));
        QVERIFY(QTest::qWaitFor([&] { return realtime.openConnections() == 0; }, 5000));
        QCOMPARE(events.size(), 1);
    }
};

QUORVIN_TEST(TestBigEvents)
#include "test_big_events.moc"
