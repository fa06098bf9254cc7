#include "communication_fixture.h"

#include "core/responsive/shell_parts.h"
#include "core/router/navigator_view.h"
#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/conversation_list.h"
#include "core/ui/label.h"
#include "support/pusher_server.h"
#include "support/stall_meter.h"
#include "support/test_registry.h"
#include "support/widget_births.h"

#include <QLineEdit>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <tuple>

using namespace quorvin::test;

namespace {

// Messages without ids, as a server that sends none.
BackendJson conversation(std::initializer_list<std::pair<bool, const char*>> messages) {
    BackendJson out = BackendJson::array();
    for (const auto& [mine, body] : messages) out.push_back({{"mine", mine}, {"body", body}});
    return {{"messages", out}};
}

// Messages with their ids, as the server sends them.
BackendJson history(std::initializer_list<std::tuple<int, bool, const char*>> messages) {
    BackendJson out = BackendJson::array();
    for (const auto& [id, mine, body] : messages) out.push_back({{"id", id}, {"mine", mine}, {"body", body}});
    return {{"messages", out}};
}

// `n` messages with ids 1 to n, "message <id>", every `mineEvery`th one own.
BackendJson numbered(int n, int mineEvery) {
    BackendJson list = BackendJson::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i}, {"mine", i % mineEvery == 0}, {"body", "message " + std::to_string(i)}});
    return list;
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

    explicit Chat(const std::optional<Json>& cachedUser = Json{{"id", 7}, {"name", "Ama"}}, int receiveTimeoutMs = 0) {
        ApiClient::Options signedIn;
        signedIn.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
        if (receiveTimeoutMs > 0) signedIn.receiveTimeoutMs = receiveTimeoutMs;
        useBackend(scope, backend, signedIn);
        scope.provide<Timers>(timers);
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));
        addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == QLatin1String("tok-7")) return 7;
            return std::nullopt;
        });
        if (cachedUser) TokenStore::saveUser(*cachedUser);
        shell::setAnimationsEnabled(false);
    }
    ~Chat() { shell::setAnimationsEnabled(true); }
    void open(int width = 1000) {
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        chat = new ChatScreen(CommunicationService(), 4, QStringLiteral("Kwame & <b>Co</b>"));
        box->addWidget(chat);
        window->resize(width, 800);
        window->show();
    }
    // The reads of the conversation get these replies in turn; the last one
    // answers every read after them.
    void reads(std::vector<Reply> replies) {
        auto queue = std::make_shared<std::deque<Reply>>(replies.begin(), replies.end());
        backend.on("GET", "/messages/4", [queue](const RecordedRequest&, const PathArgs&) {
            Reply r = queue->front();
            if (queue->size() > 1) queue->pop_front();
            return r;
        });
    }
    ScreenDriver driver() { return ScreenDriver(window.get(), &backend); }
    // Types `text` into the composer at once and presses Enter there.
    void sendText(const QString& text) {
        chat->input()->setFocus();
        chat->input()->setText(text);
        QTest::keyClick(chat->input(), Qt::Key_Return);
    }
    QStringList bodies() const {
        QStringList out;
        for (const ChatMessage& m : chat->messages()) out << (m.mine() ? "me: " : "them: ") + m.body();
        return out;
    }
    int reads() const { return int(backend.requestsTo("GET", "/messages/4").size()); }
    // Waits until `n` reads of the conversation were answered: they reached
    // the server, and every request it does not hold back has had its answer.
    bool answered(int n) {
        readsSeen = std::max(readsSeen, n);
        return QTest::qWaitFor([&] { return reads() >= n && settled(); }, 5000);
    }
    bool settled() const { return ApiClient::instance().pendingCount() <= int(backend.held().size()); }
    // The conversation as a screen reader finds it.
    ui::ConversationList* list() const {
        return qobject_cast<ui::ConversationList*>(findUnder(chat, QAccessible::List, QStringLiteral("Messages")));
    }
    // Of `total` messages, those not made as bubbles yet.
    int notShown(int total) const { return total - int(chat->messages().size()); }
    // Waits for the next read of the conversation and for its answer.
    bool nextRead() {
        if (!QTest::qWaitFor([&] { return reads() > readsSeen; }, 5000)) return false;
        return answered(reads());
    }
    int readsSeen = 0;  // reads waited for
    ui::ChatBubble* bubble(const QString& body) const {
        ui::ConversationList* shown = list();
        for (int i = 0; shown && i < shown->count(); ++i)
            if (auto* b = qobject_cast<ui::ChatBubble*>(shown->itemAt(i)); b && b->label()->text() == body) return b;
        return nullptr;
    }
    int shownWith(const QString& body) const {
        int n = 0;
        for (const ChatMessage& m : chat->messages()) n += m.body() == body;
        return n;
    }
    // The box of the bubble showing `body`, in the list's viewport: what the
    // bubble paints itself, without its text, avatar or footer.
    QRect box(const QString& body) const {
        ui::ChatBubble* b = bubble(body);
        if (!b) return {};
        QImage drawn(b->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        b->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        int left = drawn.width(), top = drawn.height(), right = -1, bottom = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) return {};
        return QRect(QPoint(left, top), QPoint(right, bottom)).translated(b->mapTo(list()->viewport(), QPoint(0, 0)));
    }
    ChatScreen::Delivery deliveryOf(const QString& body) const {
        const QList<ChatMessage>& all = chat->messages();
        for (int i = int(all.size()) - 1; i >= 0; --i)
            if (all[i].body() == body) return chat->delivery(i);
        return ChatScreen::Delivery::sent;
    }
};

// The centre with one conversation, Kwame Boateng's (user 4), whose reads
// answer `conversation`.
void withKwame(CentreScreen& s, const BackendJson& conversation) {
    s.backend.reply("GET", "/messages/threads",
                    Reply::json({{"threads", {{{"user_id", 4}, {"name", "Kwame Boateng"}, {"last_message", "Hi"}}}}}));
    s.backend.reply("GET", "/announcements", Reply::json({{"announcements", BackendJson::array()}}));
    s.backend.reply("GET", "/messages/4", Reply::json(conversation));
}

// Opens Kwame's conversation from the centre and waits for its first read.
bool openKwame(CentreScreen& s, ScreenDriver& d) {
    if (!d.waitFor([&] { return d.click(QAccessible::Button, QStringLiteral("Kwame Boateng")); }, 15000)) return false;
    return d.waitFor([&] { return s.chat() && !s.chat()->isLoading(); }, 15000);
}

QStringList shownBodies(const ChatScreen* chat) {
    QStringList out;
    for (const ChatMessage& m : chat->messages()) out << (m.mine() ? "me: " : "them: ") + m.body();
    return out;
}

// The bodies of the POSTs to user 4, in the order they arrived.
QStringList postedBodies(const TestBackend& backend) {
    QStringList out;
    for (const RecordedRequest& r : backend.requestsTo("POST", "/messages/4"))
        out << QString::fromStdString(r.json().value_or(BackendJson())["body"].get<std::string>());
    return out;
}

// A POST reply held for the first text sent until the test releases it;
// the others are answered at once.
Handler holdFirst(const char* first, Reply reply) {
    return [first = std::string(first), reply](const RecordedRequest& r, const PathArgs&) {
        Reply out = reply;
        if (r.json().value_or(BackendJson())["body"] == first) out.hold();
        return out;
    };
}

}  // namespace

class TestChatScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first read fills the list; mine at the right, theirs at the left.
    void showsTheConversation() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}, {2, true, "Hello & welcome"}})).hold());
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(c.backend.waitForHeld(1));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Kwame & <b>Co</b>")));
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(c.backend.release());
        QVERIFY(d.waitFor([&] { return !c.chat->isLoading(); }));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Hello & welcome"}));
        auto* theirs = qobject_cast<ui::Label*>(d.find(QAccessible::StaticText, QStringLiteral("Hi")));
        auto* mine = qobject_cast<ui::Label*>(d.find(QAccessible::StaticText, QStringLiteral("Hello & welcome")));
        QVERIFY(theirs && mine);
        const int listRight = c.list()->viewport()->width();
        QTRY_VERIFY(c.box(QStringLiteral("Hi")).left() < listRight / 4);
        QVERIFY(c.box(QStringLiteral("Hello & welcome")).right() > listRight * 3 / 4);
        // 10 apart.
        QCOMPARE(c.box(QStringLiteral("Hello & welcome")).top() - c.box(QStringLiteral("Hi")).bottom() - 1, 10);
        QCOMPARE(mine->resolvedStyle().color, QColor(Qt::white));
        QVERIFY(d.has(QAccessible::EditableText, QStringLiteral("Message\u2026")));
    }

    // A long message wraps inside 72 % of the window's width.
    void bubblesTakeAtMost72PercentOfTheWindow() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, true, "word "}})));
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201));
        c.open(1000);
        QVERIFY(QTest::qWaitFor([&] { return !c.chat->isLoading(); }));
        const QString longText = QStringLiteral("word ").repeated(80).trimmed();
        c.chat->input()->setText(longText);
        QVERIFY(c.driver().click(QAccessible::Button, QStringLiteral("Send")));
        auto* label = qobject_cast<ui::Label*>(c.driver().find(QAccessible::StaticText, longText));
        QVERIFY(label);
        QTRY_VERIFY(label->shownLines().size() > 1);
        QVERIFY(c.box(longText).width() <= 720);
        QVERIFY(c.box(longText).width() > 600);
    }

    // Sending shows the text at once, clears the field and posts the trimmed
    // text, then reads the conversation again; the server's copy takes over
    // the bubble. Blanks send nothing and stay typed.
    void sending() {
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "See you at 3"}, {3, false, "Great"}}))});
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}, {"body", "See you at 3"}}}}, 201).hold());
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
        QCOMPARE(c.deliveryOf(QStringLiteral("See you at 3")), ChatScreen::Delivery::sending);
        QVERIFY(c.chat->input()->text().isEmpty());
        ui::ChatBubble* sent = c.bubble(QStringLiteral("See you at 3"));
        auto req = d.waitForRequest("POST", "/messages/4");
        QVERIFY(req);
        QCOMPARE(req->json(), BackendJson({{"body", "See you at 3"}}));
        QVERIFY(c.backend.waitForHeld(1));
        QCOMPARE(c.deliveryOf(QStringLiteral("See you at 3")), ChatScreen::Delivery::sending);
        QVERIFY(c.backend.release());
        // The read after the send brings the server's copy and the reply.
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "me: See you at 3", "them: Great"}));
        QVERIFY(c.bubble(QStringLiteral("See you at 3")) == sent);
        QCOMPARE(c.deliveryOf(QStringLiteral("See you at 3")), ChatScreen::Delivery::sent);
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Not sent")));
        QCOMPARE(c.backend.requestsTo("POST", "/messages/4").size(), 1);
        // The view went to the newest message.
        QScrollBar* bar = c.list()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // A send that fails stays, marked "Not sent" with "Send again", and
    // never goes away at a later read; the read that follows the failure
    // shows the peer's reply.
    void aFailedSendStaysInTheConversation_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no answer") << "silence";
        QTest::newRow("connection cut") << "cut";
        QTest::newRow("500") << "500";
        QTest::newRow("422") << "422";
    }
    void aFailedSendStaysInTheConversation() {
        QFETCH(QString, failure);
        Chat c(Json{{"id", 7}}, failure == QLatin1String("silence") ? 400 : 0);
        Reply post = Reply::message(500, "Down");
        if (failure == QLatin1String("silence")) post = Reply::silence();
        if (failure == QLatin1String("cut")) post = Reply::json({{"message", {{"id", 9}}}}, 201).cutOff();
        if (failure == QLatin1String("422")) post = Reply::message(422, "The body field is required.");
        c.backend.reply("POST", "/messages/4", post);
        c.reads({Reply::json(history({{1, false, "Hi"}})), Reply::json(history({{1, false, "Hi"}, {2, false, "Are you there?"}}))});
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(d.waitFor([&] { return !c.chat->isLoading(); }));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("Running late")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.waitForRequest("POST", "/messages/4"));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Not sent")), d.why());
        QCOMPARE(c.deliveryOf(QStringLiteral("Running late")), ChatScreen::Delivery::failed);
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Send again")));
        // The failure set off a read; it shows the peer's reply, the unsent text after it.
        QVERIFY(c.answered(2));
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "them: Are you there?", "me: Running late"}));
        QCOMPARE(c.deliveryOf(QStringLiteral("Running late")), ChatScreen::Delivery::failed);
        // A poll with the server's list still keeps it, marked.
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "them: Are you there?", "me: Running late"}));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Not sent")));
        QCOMPARE(c.backend.requestsTo("POST", "/messages/4").size(), 1);
    }

    // A send whose answer was lost but that reached the server is not
    // marked unsent once a list shows it as a new own message.
    void aSendThatArrivedAfterAllIsNotMarked() {
        Chat c(Json{{"id", 7}}, 300);
        c.backend.reply("POST", "/messages/4", Reply::silence());
        c.reads({Reply::json(history({{1, false, "Hi"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "On my way"}}))});
        c.open();
        QVERIFY(c.answered(1));
        c.sendText(QStringLiteral("On my way"));
        ui::ChatBubble* mine = c.bubble(QStringLiteral("On my way"));
        QVERIFY(c.answered(2));
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "me: On my way"}));
        QCOMPARE(c.deliveryOf(QStringLiteral("On my way")), ChatScreen::Delivery::sent);
        QVERIFY(c.bubble(QStringLiteral("On my way")) == mine);
        QVERIFY(!c.driver().has(QAccessible::StaticText, QStringLiteral("Not sent")));
    }

    // A text the server took stays while lists read after it lag behind,
    // and its bubble stands for the server's copy when one shows it; after
    // three lists without it, the server's word counts.
    void aSentTextWaitsForALaggingList() {
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}})), Reply::json(history({{1, false, "Hi"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "Seen?"}}))});
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201));
        c.open();
        QVERIFY(c.answered(1));
        c.sendText(QStringLiteral("Seen?"));
        ui::ChatBubble* mine = c.bubble(QStringLiteral("Seen?"));
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Seen?"}));
        QCOMPARE(c.deliveryOf(QStringLiteral("Seen?")), ChatScreen::Delivery::sent);
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Seen?"}));
        QVERIFY(c.bubble(QStringLiteral("Seen?")) == mine);

        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 3}}}}, 201));
        c.sendText(QStringLiteral("Lost"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(c.nextRead());
            QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Seen?", "me: Lost"}));
            c.timers->advance(ChatScreen::pollMs);
        }
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Seen?"}));
    }

    // "Send again" is reached by the keyboard right before the composer and
    // posts the same text once more; the server's copy then takes its place.
    void resendAfterAFailure() {
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}})), Reply::json(history({{1, false, "Hi"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "Coming"}}))});
        c.backend.reply("POST", "/messages/4", Reply::message(503, "Maintenance"));
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(c.answered(1));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("Coming")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Send again")), d.why());
        QVERIFY(c.answered(2));
        // Shift+Tab from the field lands on it.
        c.chat->input()->setFocus(Qt::TabFocusReason);
        QVERIFY(d.press(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(d.focused(), QStringLiteral("button \"Send again\""));
        ui::ChatBubble* kept = c.bubble(QStringLiteral("Coming"));
        const int made = c.chat->bubblesMade();
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201));
        QVERIFY(d.press(Qt::Key_Space));
        auto again = d.waitForRequest("POST", "/messages/4");
        QVERIFY(again);
        QCOMPARE(again->json(), BackendJson({{"body", "Coming"}}));
        QTRY_VERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Not sent")));
        QVERIFY(c.answered(3));
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "me: Coming"}));
        QCOMPARE(c.deliveryOf(QStringLiteral("Coming")), ChatScreen::Delivery::sent);
        QVERIFY(c.bubble(QStringLiteral("Coming")) == kept);
        QCOMPARE(c.chat->bubblesMade(), made);
        QCOMPARE(c.backend.requestsTo("POST", "/messages/4").size(), 2);
    }

    // Reads that overlap: whichever order the answers come in, the newest
    // read's list is what stays.
    void theNewestReadWins_data() {
        QTest::addColumn<bool>("olderLast");
        QTest::addColumn<bool>("byEvent");
        QTest::newRow("poll, then event; the poll's answer last") << true << true;
        QTest::newRow("poll, then event; the event's answer last") << false << true;
        QTest::newRow("two polls; the first one's answer last") << true << false;
        QTest::newRow("two polls; the second one's answer last") << false << false;
    }
    void theNewestReadWins() {
        QFETCH(bool, olderLast);
        QFETCH(bool, byEvent);
        Chat c;
        const BackendJson older = history({{1, false, "Hi"}, {2, false, "One"}});
        const BackendJson newer = history({{1, false, "Hi"}, {2, false, "One"}, {3, false, "Two"}});
        c.reads({Reply::json(history({{1, false, "Hi"}})), Reply::json(older).hold(),
                 Reply::json(newer).hold()});
        c.open();
        QVERIFY(c.answered(1));
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        c.timers->advance(ChatScreen::pollMs);
        QTRY_COMPARE(c.reads(), 2);
        if (byEvent) c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}});
        else c.timers->advance(ChatScreen::pollMs);
        QTRY_COMPARE(c.reads(), 3);
        QVERIFY(c.backend.waitForHeld(2));
        QVERIFY(c.backend.release(olderLast ? 1 : 0));
        QVERIFY(c.answered(2));
        QVERIFY(c.backend.release(0));
        QVERIFY(c.answered(3));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "them: One", "them: Two"}));
    }

    // A poll that left before a send and answers after the send's own read
    // does not take the sent text away.
    void anOlderPollDoesNotUndoASend_data() {
        QTest::addColumn<bool>("pollLast");
        QTest::newRow("the poll answers last") << true;
        QTest::newRow("the send's read answers last") << false;
    }
    void anOlderPollDoesNotUndoASend() {
        QFETCH(bool, pollLast);
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}})), Reply::json(history({{1, false, "Hi"}})).hold(),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "Yes"}})).hold()});
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201));
        c.open();
        QVERIFY(c.answered(1));
        c.timers->advance(ChatScreen::pollMs);
        QTRY_COMPARE(c.reads(), 2);
        c.sendText(QStringLiteral("Yes"));
        QVERIFY(c.backend.waitForRequest("POST", "/messages/4"));
        QTRY_COMPARE(c.reads(), 3);
        QVERIFY(c.backend.waitForHeld(2));
        QStringList seen;
        // The text never leaves the screen while the reads come in.
        const auto keepsTextUntil = [&](int answered) {
            return QTest::qWaitFor([&] {
                if (c.bodies() != seen) seen = c.bodies();
                if (!seen.contains(QStringLiteral("me: Yes"))) return true;
                return c.reads() >= answered && c.settled();
            });
        };
        QVERIFY(c.backend.release(pollLast ? 1 : 0));
        QVERIFY(keepsTextUntil(2));
        QVERIFY(seen.contains(QStringLiteral("me: Yes")));
        QVERIFY(c.backend.release(0));
        QVERIFY(keepsTextUntil(3));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: Yes"}));
        QCOMPARE(c.deliveryOf(QStringLiteral("Yes")), ChatScreen::Delivery::sent);
    }

    // Messages are told apart by id: a list of the same length with a new
    // message shows it; a message edited under the same id stays as shown.
    void listsReconcileById() {
        Chat c(std::nullopt);
        c.reads({Reply::json(history({{1, false, "a"}, {2, true, "b"}})),
                 Reply::json(history({{1, false, "a, edited"}, {2, true, "b"}})),
                 Reply::json(history({{2, true, "b"}, {3, false, "c"}}))});
        c.open();
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: a", "me: b"}));
        ui::ChatBubble* b = c.bubble(QStringLiteral("b"));
        const int made = c.chat->bubblesMade();
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: a", "me: b"}));
        QCOMPARE(c.chat->bubblesMade(), made);
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"me: b", "them: c"}));
        QVERIFY(c.bubble(QStringLiteral("b")) == b);
        QCOMPARE(c.chat->bubblesMade(), made + 1);
        // A failing poll changes nothing.
        c.backend.reply("GET", "/messages/4", Reply::message(500, "Down"));
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"me: b", "them: c"}));
    }

    // Without ids, messages are told apart by place and content.
    void listsWithoutIdsReconcileByContent() {
        Chat c(std::nullopt);
        c.reads({Reply::json(conversation({{false, "Hi"}})), Reply::json(conversation({{false, "Edited"}})),
                 Reply::json(conversation({{false, "Edited"}, {false, "New"}}))});
        c.open();
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), QStringList{"them: Hi"});
        c.timers->advance(4999);
        QCOMPARE(c.reads(), 1);
        c.timers->advance(1);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), QStringList{"them: Edited"});
        const int made = c.chat->bubblesMade();
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.bodies(), (QStringList{"them: Edited", "them: New"}));
        QCOMPARE(c.chat->bubblesMade(), made + 1);
    }

    // A failed first read shows an empty conversation; a later poll fills it.
    void aFailedFirstReadIsFilledByAPoll() {
        Chat c(std::nullopt);
        c.backend.reply("GET", "/messages/4", Reply::message(500, "Down"));
        c.open();
        QVERIFY(c.nextRead());
        QTRY_VERIFY(!c.chat->isLoading());
        QVERIFY(c.bodies().isEmpty());
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Back"}})));
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), QStringList{"them: Back"});
    }

    // A long conversation takes a new message as one more bubble: nothing
    // else is made again or measured again.
    void aLongConversationGrowsByOneBubble() {
        Chat c;
        const int n = 3000;
        BackendJson list = numbered(n, 3);
        auto grow = [&](bool mine, const char* body) {
            list.push_back({{"id", list.size() + 1}, {"mine", mine}, {"body", body}});
            c.backend.reply("GET", "/messages/4", Reply::json({{"messages", list}}));
        };
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", list}}));
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", n + 3}}}}, 201));
        c.open();
        QVERIFY(c.answered(1));
        const int shown = ChatScreen::bubblesAtOnce;
        QCOMPARE(int(c.chat->messages().size()), shown);
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        ui::ConversationList* l = c.list();
        QTRY_VERIFY(l->isAtEnd() && l->verticalScrollBar()->maximum() > 0);
        QWidget* first = l->itemAt(0);
        const int passes = l->fullPasses();
        int measured = l->measuredItems();
        WidgetBirths births(c.chat);

        grow(false, "by the poll");
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(int(c.chat->messages().size()), shown + 1);
        QCOMPARE(births.count(), 2);  // the bubble and its label
        QVERIFY(l->measuredItems() - measured <= 3);  // the new one, a few times
        measured = l->measuredItems();

        grow(false, "by the event");
        c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}});
        QVERIFY(c.nextRead());
        QCOMPARE(int(c.chat->messages().size()), shown + 2);
        QCOMPARE(births.count(), 4);
        QVERIFY(l->measuredItems() - measured <= 3);  // the new one, a few times

        grow(true, "sent from here");
        c.sendText(QStringLiteral("sent from here"));
        QVERIFY(c.nextRead());
        QCOMPARE(int(c.chat->messages().size()), shown + 3);
        QCOMPARE(births.count(), 6);  // the server's copy took the sent bubble over

        QVERIFY(l->itemAt(0) == first);
        QCOMPARE(l->fullPasses(), passes);
        QTRY_VERIFY(l->isAtEnd());
        QCOMPARE(l->itemGeometry(l->count() - 1).bottom() + 12 + 1, l->column()->height());
    }

    // A long conversation opens with its newest bubbles; scrolling to the top
    // makes the older ones a page at a time, and what was in view stays put.
    void aLongConversationShowsOlderMessagesWhenScrolledBack() {
        Chat c;
        const int n = 450;
        BackendJson list = numbered(n, 2);
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", list}}));
        c.open();
        QVERIFY(c.answered(1));
        const int page = ChatScreen::bubblesAtOnce;
        QCOMPARE(c.chat->bubblesMade(), page);
        QCOMPARE(c.notShown(n), n - page);
        QCOMPARE(c.chat->messages().front().body(), QStringLiteral("message %1").arg(n - page + 1));
        ui::ConversationList* l = c.list();
        QTRY_VERIFY(l->isAtEnd() && l->verticalScrollBar()->maximum() > 0);

        // The list's own moves to its end reach for nothing older (checks that
        // nothing more is made).
        QTest::qWait(50);
        QCOMPARE(c.chat->bubblesMade(), page);

        // Up with the keys to the top, as a user without a mouse.
        auto toTop = [&] {
            l->setFocus();
            for (int i = 0; i < 200 && l->verticalScrollBar()->value() > 0; ++i) QTest::keyClick(l, Qt::Key_PageUp);
        };
        const QString oldest = c.chat->messages().front().body();
        toTop();
        QTRY_COMPARE(c.notShown(n), n - 2 * page);
        QCOMPARE(c.chat->bubblesMade(), 2 * page);
        // The message that was at the top is where it was on the screen.
        QTRY_VERIFY(qAbs(c.box(oldest).top() - 12) < 4);
        QVERIFY(l->verticalScrollBar()->value() > 0);

        toTop();
        QTRY_COMPARE(c.notShown(n), 0);
        QCOMPARE(int(c.chat->messages().size()), n);
        QCOMPARE(c.chat->messages().front().body(), QStringLiteral("message 1"));
        toTop();
        QTest::qWait(20);  // checks that the top makes no more bubbles
        QCOMPARE(c.chat->bubblesMade(), n);

        // A new message still comes in at the end, as one more bubble.
        list.push_back({{"id", n + 1}, {"mine", false}, {"body", "newest"}});
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", list}}));
        c.timers->advance(ChatScreen::pollMs);
        QVERIFY(c.nextRead());
        QCOMPARE(c.chat->messages().back().body(), QStringLiteral("newest"));
        QCOMPARE(c.chat->bubblesMade(), n + 1);
    }

    // Page Up at the top makes the next older page of bubbles a few at a time
    // between the loop's events, not all at once, and what was in view stays
    // where it was.
    void pageUpAtTheTopMakesOlderBubblesInSteps() {
        Chat c;
        const int n = 1000;
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", numbered(n, 2)}}));
        c.open();
        QVERIFY(c.answered(1));
        const int page = ChatScreen::bubblesAtOnce;
        ui::ConversationList* l = c.list();
        QScrollBar* bar = l->verticalScrollBar();
        QTRY_VERIFY(l->isAtEnd() && bar->maximum() > 0);
        l->setFocus();
        for (int i = 0; i < 200 && bar->value() > 0; ++i) QTest::keyClick(l, Qt::Key_PageUp);
        const QString top = c.chat->messages().front().body();
        const int topBefore = c.box(top).top();
        // What each turn of the loop has made so far.
        QList<int> seen;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (seen.isEmpty() || seen.back() != c.chat->bubblesMade()) seen << c.chat->bubblesMade();
        });
        sampler.start(0);
        StallMeter stalls;
        QTRY_COMPARE(c.notShown(n), n - 2 * page);
        sampler.stop();
        qInfo("%d older bubbles made in %lld steps; the loop waited at most %lld ms (%lld ms of its own work)", page,
              qint64(seen.size()), stalls.longestMs(), stalls.longestBusyMs());
        QCOMPARE(c.chat->bubblesMade(), 2 * page);
        QVERIFY2(seen.size() > 2, qPrintable(QStringLiteral("%1 steps").arg(seen.size())));
        QVERIFY(seen.front() < 2 * page);
        QTRY_VERIFY(qAbs(c.box(top).top() - topBefore) < 4);
        QVERIFY(bar->value() > 0);
        QCOMPARE(c.chat->messages().front().body(), QStringLiteral("message %1").arg(n - 2 * page + 1));
    }

    // The composer's field has no fill of its own inside the rounded box, and
    // the peer's bubbles stand out from the page in the light theme.
    void composerAndBubblesInTheLightTheme() {
        Chat c;
        ThemeCubit::instance().setLightMode();
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hello there"}})));
        c.open();
        QVERIFY(c.answered(1));
        QTRY_VERIFY(c.bubble(QStringLiteral("Hello there"))->label()->width() > 0);
        const QImage shot = c.chat->grab().toImage();
        QLineEdit* field = c.chat->input();
        const QPoint inField = field->mapTo(c.chat, QPoint(field->width() - 4, field->height() / 2));
        const QPoint inBox = field->mapTo(c.chat, QPoint(field->width() + 8, field->height() / 2));
        QCOMPARE(shot.pixelColor(inField), shot.pixelColor(inBox));
        QVERIFY(shot.pixelColor(inField) != QColor(Qt::white));

        const QRect box = c.box(QStringLiteral("Hello there"));
        const QPoint origin = c.list()->viewport()->mapTo(c.chat, QPoint(0, 0));
        const QColor page = shot.pixelColor(origin + QPoint(box.left() - 6, box.center().y()));
        int edge = 0;
        for (int x = box.left(); x <= box.left() + 2; ++x) {
            const QColor e = shot.pixelColor(origin + QPoint(x, box.center().y()));
            edge = std::max(edge, std::abs(qGray(page.rgb()) - qGray(e.rgb())));
        }
        QVERIFY2(edge >= 25, qPrintable(QStringLiteral("edge differs by %1").arg(edge)));
    }

    // The own channel's "message.sent" from the peer refreshes at once; the
    // same event from anybody else, or with the id as text, does not.
    void aMessageFromThePeerRefreshesAtOnce() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}})));
        c.open();
        QVERIFY(c.nextRead());
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}, {2, false, "Are you there?"}})));
        for (const BackendJson& from : {BackendJson("4"), BackendJson(5), BackendJson(nullptr)}) {
            c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", from}});
        }
        c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.read"), {{"from", 4}});
        // The events above come before this one on the same socket.
        c.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}});
        QVERIFY(c.nextRead());
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "them: Are you there?"}));
        QCOMPARE(c.backend.requestsTo("GET", "/messages/4").size(), 2);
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
        QCOMPARE(c.realtime.connectionCount(), 0);
        c.timers->advance(5000);
        QVERIFY(c.nextRead());
        QCOMPARE(c.realtime.connectionCount(), 0);
    }

    // Closing stops the poll, the event subscription and the socket.
    void closingStopsEverything() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(conversation({})));
        c.open();
        QVERIFY(c.realtime.waitForSubscription(QStringLiteral("private-chat.7")));
        QCOMPARE(c.timers->activeCount(), 2);  // the poll and the real-time channel's quiet time
        c.window.reset();
        QCOMPARE(c.timers->activeCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return c.realtime.openConnections() == 0; }, 3000));
        c.timers->advance(10000);
        QCoreApplication::processEvents();
        QCOMPARE(c.backend.requestsTo("GET", "/messages/4").size(), 1);
    }

    // Back right after a send: the message stays with the conversation. When
    // it fails while the user is elsewhere, a snack bar says so there, naming
    // the person, and the conversation opened again shows it "Not sent" with
    // "Send again"; it was posted once.
    void leavingTheChatLosesNothing_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << "500";
        QTest::newRow("no answer") << "silence";
    }
    void leavingTheChatLosesNothing() {
        QFETCH(QString, failure);
        const bool silent = failure == QLatin1String("silence");
        ApiClient::Options options;
        if (silent) options.receiveTimeoutMs = 700;
        CentreScreen s(options);
        withKwame(s, history({{1, false, "Hi"}}));
        s.backend.reply("POST", "/messages/4", silent ? Reply::silence() : Reply::message(500, "Down").hold());
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(openKwame(s, d), d.why());
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("Running late")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.waitForRequest("POST", "/messages/4"));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Back")));
        QVERIFY(d.waitFor([&] { return !s.chat(); }));
        QVERIFY(s.snack().isEmpty());
        if (!silent) QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return s.snack() == QLatin1String("Your message to Kwame Boateng was not sent."); }));

        QVERIFY2(openKwame(s, d), d.why());
        QCOMPARE(shownBodies(s.chat()), (QStringList{"them: Hi", "me: Running late"}));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Not sent")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Send again")));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, not sent: Running late")));
        QCOMPARE(s.backend.requestsTo("POST", "/messages/4").size(), 1);
    }

    // A failure answered while the chat page is on its way out (Back pressed,
    // its transition held so the page is not deleted yet) is told in the
    // window all the same, and the conversation opened again shows it.
    void aFailureWhileTheChatClosesReachesTheWindow_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << "500";
        QTest::newRow("no answer") << "silence";
    }
    void aFailureWhileTheChatClosesReachesTheWindow() {
        QFETCH(QString, failure);
        const bool silent = failure == QLatin1String("silence");
        ApiClient::Options options;
        if (silent) options.receiveTimeoutMs = 400;
        CentreScreen s(options);
        withKwame(s, history({{1, false, "Hi"}}));
        s.backend.reply("POST", "/messages/4", silent ? Reply::silence() : Reply::message(500, "Down").hold());
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(openKwame(s, d), d.why());
        s.router->setTransitionsEnabled(true);
        QPointer<ChatScreen> leaving = s.chat();
        bool answeredWhileThere = false;
        QObject::connect(&ChatOutbox::instance(), &ChatOutbox::answered, leaving,
                         [&] { answeredWhileThere = true; });
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("Running late")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.waitForRequest("POST", "/messages/4"));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Back")));
        NavigatorView* navigator = nullptr;
        QVERIFY(d.waitFor([&] {
            for (NavigatorView* v : s.window->findChildren<NavigatorView*>())
                if (v->isTransitioning()) navigator = v;
            return navigator != nullptr;
        }));
        QVariantAnimation* transition = nullptr;
        for (auto* a : navigator->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
            if (a->state() == QAbstractAnimation::Running) transition = a;
        QVERIFY(transition);
        transition->pause();
        if (!silent) QVERIFY(s.backend.release());

        QVERIFY(d.waitFor([&] { return s.snack() == QLatin1String("Your message to Kwame Boateng was not sent."); }));
        QVERIFY(leaving);
        QVERIFY(answeredWhileThere);
        transition->resume();
        QVERIFY(d.waitFor([&] { return !leaving; }));

        QVERIFY2(openKwame(s, d), d.why());
        QCOMPARE(shownBodies(s.chat()), (QStringList{"them: Hi", "me: Running late"}));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, not sent: Running late")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Send again")));
        QCOMPARE(s.backend.requestsTo("POST", "/messages/4").size(), 1);
    }

    // A message still on its way when the user comes back shows as sending,
    // and as sent once the server has it; nothing is told elsewhere.
    void aMessageOnItsWayIsStillThereOnReturn() {
        CentreScreen s;
        withKwame(s, history({{1, false, "Hi"}}));
        s.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201).hold());
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(openKwame(s, d), d.why());
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message\u2026"), QStringLiteral("On my way")));
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(d.waitForRequest("POST", "/messages/4"));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Back")));
        QVERIFY(d.waitFor([&] { return !s.chat(); }));
        QVERIFY2(openKwame(s, d), d.why());
        QCOMPARE(shownBodies(s.chat()), (QStringList{"them: Hi", "me: On my way"}));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, sending: On my way")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Sending\u2026")));

        s.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}, {2, true, "On my way"}})));
        QVERIFY(s.backend.release());
        QVERIFY2(d.waitFor(QAccessible::ListItem, QStringLiteral("You: On my way")), d.why());
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Sending\u2026")));
        QVERIFY(d.waitFor([&] { return s.backend.requestsTo("GET", "/messages/4").size() == 3; }));
        QTRY_COMPARE(shownBodies(s.chat()), (QStringList{"them: Hi", "me: On my way"}));
        QCOMPARE(s.backend.requestsTo("POST", "/messages/4").size(), 1);
        QVERIFY(s.snack().isEmpty());
    }

    // Three quick sends whose first answer is slow reach the server in the
    // order written, one at a time, and stay in that order on the screen.
    void quickSendsReachTheServerInOrder() {
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "A"}, {3, true, "B"}, {4, true, "C"}}))});
        c.backend.on("POST", "/messages/4", holdFirst("A", Reply::json({{"message", BackendJson::object()}}, 201)));
        c.open();
        QVERIFY(c.answered(1));
        for (const char* text : {"A", "B", "C"}) c.sendText(QString::fromLatin1(text));
        QCOMPARE(c.bodies(), (QStringList{"them: Hi", "me: A", "me: B", "me: C"}));
        for (const char* text : {"A", "B", "C"})
            QCOMPARE(c.deliveryOf(QString::fromLatin1(text)), ChatScreen::Delivery::sending);
        QVERIFY(c.backend.waitForRequest("POST", "/messages/4"));
        QVERIFY(c.backend.waitForHeld(1));
        QTest::qWait(150);  // checks that nothing else leaves while A waits for its answer
        QCOMPARE(c.backend.requestsTo("POST", "/messages/4").size(), 1);
        QVERIFY(c.backend.release());
        QTRY_COMPARE(postedBodies(c.backend), (QStringList{"A", "B", "C"}));
        QTRY_COMPARE(c.deliveryOf(QStringLiteral("C")), ChatScreen::Delivery::sent);
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "me: A", "me: B", "me: C"}));
        QVERIFY(!c.driver().has(QAccessible::StaticText, QStringLiteral("Sending\u2026")));
    }

    // When the first of three fails, all three are "Not sent", each "Send
    // again" names its own message, and the first one's sends them again in
    // their order.
    void aFailureStopsWhatWaitsBehindIt() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}})));
        c.backend.on("POST", "/messages/4", holdFirst("A", Reply::message(500, "Down")));
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(c.answered(1));
        for (const char* text : {"A", "B", "C"}) c.sendText(QString::fromLatin1(text));
        QVERIFY(c.backend.waitForHeld(1));
        QVERIFY(c.backend.release());
        QTRY_COMPARE(c.deliveryOf(QStringLiteral("C")), ChatScreen::Delivery::failed);
        QCOMPARE(c.deliveryOf(QStringLiteral("A")), ChatScreen::Delivery::failed);
        QCOMPARE(c.deliveryOf(QStringLiteral("B")), ChatScreen::Delivery::failed);
        QCOMPARE(postedBodies(c.backend), QStringList{"A"});
        QStringList described;
        for (QWidget* w : c.chat->findChildren<QWidget*>())
            if (w->accessibleName() == QLatin1String("Send again")) described << w->accessibleDescription();
        described.sort();
        QCOMPARE(described, (QStringList{"A", "B", "C"}));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, not sent: B")));

        c.backend.reply("POST", "/messages/4", Reply::json({{"message", BackendJson::object()}}, 201));
        QWidget* first = nullptr;
        for (QWidget* w : c.bubble(QStringLiteral("A"))->findChildren<QWidget*>())
            if (w->accessibleName() == QLatin1String("Send again")) first = w;
        QVERIFY(first);
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_COMPARE(postedBodies(c.backend), (QStringList{"A", "A", "B", "C"}));
        QTRY_VERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Not sent")));
    }

    // A text on its way says so, in the bubble and in its name, until the
    // server has it.
    void aMessageOnItsWayLooksLikeIt() {
        Chat c;
        c.backend.reply("GET", "/messages/4", Reply::json(history({{1, false, "Hi"}})));
        c.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 2}}}}, 201).hold());
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(c.answered(1));
        c.sendText(QStringLiteral("Soon"));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Sending\u2026")));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, sending: Soon")));
        QVERIFY(c.backend.waitForHeld(1));
        QVERIFY(d.has(QAccessible::ListItem, QStringLiteral("You, sending: Soon")));
        QVERIFY(c.backend.release());
        QVERIFY2(d.waitFor(QAccessible::ListItem, QStringLiteral("You: Soon")), d.why());
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Sending\u2026")));
    }

    // Each bubble says who wrote it, and the tree reads them in the order
    // drawn: a reply that lands above an unsent message, and older messages
    // made at the top.
    void bubblesSayWhoWroteThemInTheDrawnOrder() {
        Chat c;
        c.reads({Reply::json(history({{1, false, "Hi"}, {2, true, "Hello & welcome"}})),
                 Reply::json(history({{1, false, "Hi"}, {2, true, "Hello & welcome"}, {3, false, "Reply"}}))});
        c.backend.reply("POST", "/messages/4", Reply::message(500, "Down"));
        c.open();
        ScreenDriver d = c.driver();
        QVERIFY(c.answered(1));
        const QString peer = QStringLiteral("Kwame & <b>Co</b>: ");
        QCOMPARE(d.names(QAccessible::ListItem), (QStringList{peer + "Hi", "You: Hello & welcome"}));
        c.sendText(QStringLiteral("Later"));
        QVERIFY(c.answered(2));
        QTRY_COMPARE(c.bodies(), (QStringList{"them: Hi", "me: Hello & welcome", "them: Reply", "me: Later"}));
        QTRY_COMPARE(d.names(QAccessible::ListItem),
                     (QStringList{peer + "Hi", "You: Hello & welcome", peer + "Reply", "You, not sent: Later"}));
    }

    void olderBubblesAreReadBeforeTheNewer() {
        Chat c;
        const int n = 450;
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", numbered(n, 2)}}));
        c.open();
        QVERIFY(c.answered(1));
        ui::ConversationList* l = c.list();
        QTRY_VERIFY(l->isAtEnd() && l->verticalScrollBar()->maximum() > 0);
        l->setFocus();
        for (int i = 0; i < 200 && l->verticalScrollBar()->value() > 0; ++i) QTest::keyClick(l, Qt::Key_PageUp);
        QTRY_COMPARE(c.notShown(n), n - 2 * ChatScreen::bubblesAtOnce);
        QStringList expected;
        for (const ChatMessage& m : c.chat->messages())
            expected << (m.mine() ? QStringLiteral("You: ") : QStringLiteral("Kwame & <b>Co</b>: ")) + m.body();
        QCOMPARE(expected.size(), 2 * ChatScreen::bubblesAtOnce);
        QCOMPARE(c.driver().names(QAccessible::ListItem), expected);
    }

    // Ctrl+Home reaches the first of 3,000 messages, making the older bubbles
    // in steps that leave the loop free (how long it was kept from its
    // events is reported); Ctrl+End goes back to the newest.
    void ctrlHomeAndCtrlEndReachTheEnds() {
        Chat c;
        const int n = 3000;
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", numbered(n, 3)}}));
        c.open();
        QVERIFY(c.answered(1));
        ui::ConversationList* l = c.list();
        QScrollBar* bar = l->verticalScrollBar();
        QTRY_VERIFY(l->isAtEnd() && bar->maximum() > 0);
        l->setFocus();
        QElapsedTimer took;
        took.start();
        StallMeter stalls;
        QTest::keyClick(l, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY2(QTest::qWaitFor([&] { return c.notShown(n) == 0; }, 120000),
                 qPrintable(QStringLiteral("%1 left, at %2").arg(c.notShown(n)).arg(bar->value())));
        // The work that kept the loop from its events, beside the time other
        // programs on the machine took from it.
        const qint64 longest = stalls.longestBusyMs();
        qInfo("first of %d messages reached in %lld ms; the loop waited at most %lld ms (%lld ms of its own work)", n,
              took.elapsed(), stalls.longestMs(), longest);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(int(c.chat->messages().size()), n);
        QCOMPARE(c.chat->messages().front().body(), QStringLiteral("message 1"));
        QTRY_VERIFY(qAbs(c.box(QStringLiteral("message 1")).top() - 12) < 4);
        QCOMPARE(c.driver().names(QAccessible::ListItem).front(), QStringLiteral("Kwame & <b>Co</b>: message 1"));
        // The focus went along to the first one, through the steps.
        QCOMPARE(c.driver().focused(), QStringLiteral("list item \"Kwame & <b>Co</b>: message 1\""));

        QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(l->isAtEnd());
        QVERIFY(c.box(QStringLiteral("message 3000")).bottom() <= l->viewport()->height());
        QCOMPARE(c.driver().focused(), QStringLiteral("list item \"You: message 3000\""));
    }

    // Up from the oldest bubble made goes on to older messages: they are
    // made above it, the focus stays on it, and the next Up reads the one
    // before.
    void upFromTheOldestBubbleMadeGoesOnToOlderOnes() {
        Chat c;
        const int n = 450;
        c.backend.reply("GET", "/messages/4", Reply::json({{"messages", numbered(n, 2)}}));
        c.open();
        QVERIFY(c.answered(1));
        const int page = ChatScreen::bubblesAtOnce;
        ui::ConversationList* l = c.list();
        QTRY_VERIFY(l->isAtEnd() && l->verticalScrollBar()->maximum() > 0);
        auto item = [](int i) {
            return QStringLiteral("list item \"%1: message %2\"")
                .arg(i % 2 == 0 ? QStringLiteral("You") : QStringLiteral("Kwame & <b>Co</b>"))
                .arg(i);
        };
        const int oldest = n - page + 1;
        l->itemAt(0)->setFocus();
        ScreenDriver d = c.driver();
        QCOMPARE(d.focused(), item(oldest));
        QVERIFY(d.press(Qt::Key_Up));
        QTRY_COMPARE(c.notShown(n), n - 2 * page);
        QCOMPARE(d.focused(), item(oldest));
        QVERIFY(d.press(Qt::Key_Up));
        QCOMPARE(d.focused(), item(oldest - 1));
    }
};

QUORVIN_TEST(TestChatScreen)
#include "test_chat_screen.moc"
