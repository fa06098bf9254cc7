#include "communication_fixture.h"

#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "core/ui/label.h"
#include "support/pusher_server.h"
#include "support/test_registry.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

namespace {

BackendJson conversation(std::initializer_list<std::pair<bool, const char*>> messages) {
    BackendJson out = BackendJson::array();
    for (const auto& [mine, body] : messages) out.push_back({{"mine", mine}, {"body", body}});
    return {{"messages", out}};
}

// A conversation with user 4 in a window of its own; the signed-in user is 7
// (cached user), with a loopback real-time server and manual timers.
struct Chat {
    TestScope scope;
    TestBackend backend;
    PusherServer realtime{QStringLiteral("chatkey")};
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::unique_ptr<QWidget> window;
    ChatScreen* chat = nullptr;

    explicit Chat(const std::optional<Json>& cachedUser = Json{{"id", 7}, {"name", "Ama"}}) {
        ApiClient::Options signedIn;
        signedIn.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
        useBackend(scope, backend, signedIn);
        scope.provide<Timers>(timers);
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("tok-7")) return 7;
            return std::nullopt;
        });
        if (cachedUser) TokenStore::saveUser(*cachedUser);
    }
    void open(int width = 1000) {
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        chat = new ChatScreen(CommunicationService(), 4, QStringLiteral("Kwame & <b>Co</b>"));
        box->addWidget(chat);
        window->resize(width, 800);
        window->show();
    }
    ScreenDriver driver() { return ScreenDriver(window.get(), &backend); }
    QStringList bodies() const {
        QStringList out;
        for (const ChatMessage& m : chat->messages()) out << (m.mine() ? "me: " : "them: ") + m.body();
        return out;
    }
    // Waits for the next GET of the conversation, and a moment for its answer
    // (checks of a change wait for the change itself).
    bool nextRead() {
        if (!backend.waitForRequest("GET", "/messages/4")) return false;
        QTest::qWait(150);
        return true;
    }
};

}  // namespace

class TestChatScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first read fills the list; mine at the right, theirs at the left.
    void showsTheConversation() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Hi"}, {true, "Hello & welcome"}})).after(50));
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Kwame & <b>Co</b>")));
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(d.waitFor([&] { return !c.chat->isLoading(); }));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Hello & welcome"}));
        ui::Label* theirs = qobject_cast<ui::Label*>(d.find(QAccessible::StaticText, QStringLiteral("Hi")));
        ui::Label* mine = qobject_cast<ui::Label*>(d.find(QAccessible::StaticText, QStringLiteral("Hello & welcome")));
        QVERIFY(theirs && mine);
        const int listRight = c.chat->messageList()->viewport()->width();
        QVERIFY(theirs->parentWidget()->geometry().left() < listRight / 2);
        QVERIFY(mine->parentWidget()->geometry().right() > listRight / 2);
        QCOMPARE(mine->resolvedStyle().color, QColor(Qt::white));
        QVERIFY(d.has(QAccessible::EditableText, QStringLiteral("Message\u2026")));
    }

    // A long message wraps inside 72 % of the window's width.
    void bubblesTakeAtMost72PercentOfTheWindow() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{true, "word "}})));
        c.open(1000);
        QVERIFY(QTest::qWaitFor([&] { return !c.chat->isLoading(); }));
        QString longText;
        for (int i = 0; i < 80; ++i) longText += QStringLiteral("word ");
        c.chat->input()->setText(longText);
        QVERIFY(c.driver().click(QAccessible::Button, QStringLiteral("Send")));
        QTest::qWait(50);
        auto* label = qobject_cast<ui::Label*>(c.driver().find(QAccessible::StaticText, longText.trimmed()));
        QVERIFY(label);
        QVERIFY(label->parentWidget()->width() <= 720);
        QVERIFY(label->shownLines().size() > 1);
    }

    // Sending shows the text at once, clears the field and posts the trimmed
    // text; blanks send nothing and stay typed; a failure is silent.
    void sending() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Hi"}})));
        c.backend.reply("POST", "/messages/4", Reply::message(500, "Down").after(100));
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(d.waitFor([&] { return !c.chat->isLoading(); }));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("   ")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Send")));
        QCOMPARE(c.chat->input()->text(), QStringLiteral("   "));
        QCOMPARE(c.bodies().size(), 1);

        c.chat->input()->clear();
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("  See you at 3 ")));
        QVERIFY(d.press(Qt::Key_Return));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: See you at 3"}));
        QVERIFY(c.chat->input()->text().isEmpty());
        auto req = d.waitForRequest("POST", "/messages/4");
        QVERIFY(req);
        QCOMPARE(req->json(), BackendJson({{"body", "See you at 3"}}));
        QTest::qWait(200);
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: See you at 3"}));
        QVERIFY(c.backend.requestsTo("POST", "/messages/4").size() == 1);
        // The view went to the newest message.
        QScrollBar* bar = c.chat->messageList()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // Every 5 seconds the conversation is read again; only a change in the
    // number of messages replaces the list.
    void pollingReplacesOnlyOnAChangeOfLength() {
        Chat c(std::nullopt);
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Hi"}})));
        c.open();
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), QStringList{"them: Hi"});
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Edited"}})));
        c.timers->advance(4999);
        QTest::qWait(50);
        QCOMPARE(c.backend.requestsTo("GET", "/messages/4").size(), 1);
        c.timers->advance(1);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), QStringList{"them: Hi"});
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Edited"}, {false, "New"}})));
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Edited", "them: New"}));
        // A failing poll changes nothing.
        c.backend.reply("GET", "/messages/4", Reply::message(500, "Down"));
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies().size(), 2);
    }

    // A failed first read shows an empty conversation; a later poll fills it.
    void aFailedFirstReadIsFilledByAPoll() {
        Chat c(std::nullopt);
        c.backend.reply("GET", "/messages/4", Reply::message(500, "Down"));
        c.open();
        QVERIFY(c.nextRead());
        QTRY_VERIFY(!c.chat->isLoading());
        QVERIFY(c.bodies().isEmpty());
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Back"}})));
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), QStringList{"them: Back"});
    }

    // The own channel's "message.sent" from the peer refreshes at once; the
    // same event from anybody else, or with the id as text, does not.
    void aMessageFromThePeerRefreshesAtOnce() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Hi"}})));
        c.open();
        QVERIFY(c.nextRead());
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({{false, "Hi"}, {false, "Are you there?"}})));
        for (const BackendJson& from : {BackendJson("4"), BackendJson(5), BackendJson(nullptr)}) {
            c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", from}});
        }
        c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.read"), {{"from", 4}});
        QTest::qWait(200);
        QCOMPARE(c.backend.requestsTo("GET", "/messages/4").size(), 1);
        c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}});
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "them: Are you there?"}));
    }

    // No cached user, or one without an id: no real-time connection, polling only.
    void withoutAnOwnIdOnlyPolling_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("no cached user") << false;
        QTest::newRow("no id") << true;
    }
    void withoutAnOwnIdOnlyPolling() {
        QFETCH(bool, cached);
        Chat c(cached ? std::optional<Json>(Json{{"name", "Ama"}}) : std::nullopt);
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({})));
        c.open();
        QVERIFY(c.nextRead());
        QTest::qWait(100);
        QCOMPARE(c.realtime.connectionCount(), 0);
        QVERIFY(!c.chat->reverb()->isConnected());
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
    }

    // Closing stops the poll, the event subscription and the socket.
    void closingStopsEverything() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({})));
        c.open();
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QCOMPARE(c.timers->activeCount(), 1);
        c.window.reset();
        QCOMPARE(c.timers->activeCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return c.realtime.openConnections() == 0; }, 3000));
        c.timers->advance(10000);
        QTest::qWait(50);
        QCOMPARE(c.backend.requestsTo("GET", "/messages/4").size(), 1);
    }
};

QUORVIN_TEST(TestChatScreen)
#include "test_chat_screen.moc"
