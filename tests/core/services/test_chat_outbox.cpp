// The process-wide outbox of chat messages against the test backend: one POST
// of a conversation at a time in the order written, failures that stop what
// waits behind them, sending again in order, and a sign-out that drops all.

#include "core/services/chat_outbox.h"
#include "core/services/pending_requests.h"
#include "core/session/session_cubit.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvin::test;

namespace {

using Delivery = ChatOutbox::Delivery;

struct Outbox {
    TestScope scope;
    TestBackend backend;
    ChatOutbox* outbox = nullptr;
    int answers = 0;
    // For each POST as it arrived: its body, and how many answers the outbox
    // had had by then.
    QList<std::pair<QString, int>> posts;

    explicit Outbox(int receiveTimeoutMs = 0) {
        ApiClient::Options options;
        if (receiveTimeoutMs > 0) options.receiveTimeoutMs = receiveTimeoutMs;
        useBackend(scope, backend, options);
        outbox = &ChatOutbox::instance();
        QObject::connect(outbox, &ChatOutbox::answered, outbox, [this] { ++answers; });
        QObject::connect(&backend, &TestBackend::requestReceived, &backend, [this](const RecordedRequest& r) {
            if (r.method == "POST")
                posts.push_back({QString::fromStdString(r.json().value_or(BackendJson())["body"].get<std::string>()), answers});
        });
    }
    quint64 send(const QString& text, qint64 peer = 4) {
        return outbox->send(peer, QStringLiteral("Kwame"), text, false, std::nullopt);
    }
    QList<Delivery> deliveries(qint64 peer = 4) const {
        QList<Delivery> out;
        for (const ChatOutbox::Message& m : outbox->messages(peer)) out << m.delivery;
        return out;
    }
    QStringList bodies() const {
        QStringList out;
        for (const auto& p : posts) out << p.first;
        return out;
    }
    bool answered(int n) { return QTest::qWaitFor([&] { return answers >= n; }, 5000); }
};

}  // namespace

class TestChatOutbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Three quick sends whose first answer is slow reach the server in the
    // order written, each after the one before was answered.
    void oneAtATimeInTheOrderWritten() {
        Outbox o;
        o.backend.on("POST", "/messages/4", [](const RecordedRequest& r, const PathArgs&) {
            const bool first = r.json().value_or(BackendJson())["body"] == "A";
            Reply reply = Reply::json({{"message", {{"id", 1}}}}, 201);
            return first ? reply.hold() : reply;
        });
        o.outbox->watch(4);
        o.send(QStringLiteral("A"));
        o.send(QStringLiteral("B"));
        o.send(QStringLiteral("C"));
        QCOMPARE(o.deliveries(), (QList<Delivery>{Delivery::sending, Delivery::sending, Delivery::sending}));
        QVERIFY(o.backend.waitForHeld(1));
        QCOMPARE(o.bodies(), QStringList{"A"});
        QVERIFY(o.backend.release());
        QVERIFY(o.answered(3));
        QCOMPARE(o.bodies(), (QStringList{"A", "B", "C"}));
        QCOMPARE(o.posts[1].second, 1);
        QCOMPARE(o.posts[2].second, 2);
        // While a screen shows the conversation, sent ones wait for its list.
        QCOMPARE(o.deliveries(), (QList<Delivery>{Delivery::sent, Delivery::sent, Delivery::sent}));
        QCOMPARE(o.backend.requestsTo("POST", "/messages/4").size(), 3);
        QVERIFY(!PendingRequests::instance().isPending(ChatOutbox::messageKey(4)));
    }

    // Conversations do not wait for each other.
    void conversationsPostSideBySide() {
        Outbox o;
        o.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 1}}}}, 201).hold());
        o.backend.reply("POST", "/messages/5", Reply::json({{"message", {{"id", 2}}}}, 201));
        o.send(QStringLiteral("to four"), 4);
        o.send(QStringLiteral("to five"), 5);
        QVERIFY(o.backend.waitForRequest("POST", "/messages/5"));
        QCOMPARE(o.answers, 0);
        // Five is answered while four still waits on its own.
        QVERIFY(o.answered(1));
        QCOMPARE(o.backend.held().size(), 1);
        QVERIFY(o.backend.release());
        QVERIFY(o.answered(2));
    }

    // A failure marks it and what waits behind it not sent, without posting
    // those; sending the first again sends them all in order; a later one
    // sent again sends it and those after it only.
    void aFailureStopsTheQueueAndSendingAgainKeepsTheOrder_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << "500";
        QTest::newRow("no answer") << "silence";
    }
    void aFailureStopsTheQueueAndSendingAgainKeepsTheOrder() {
        QFETCH(QString, failure);
        Outbox o(failure == QLatin1String("silence") ? 300 : 0);
        o.backend.reply("POST", "/messages/4",
                        failure == QLatin1String("silence") ? Reply::silence() : Reply::message(500, "Down").hold());
        QSignalSpy told(o.outbox, &ChatOutbox::undelivered);
        const quint64 a = o.send(QStringLiteral("A"));
        const quint64 b = o.send(QStringLiteral("B"));
        o.send(QStringLiteral("C"));
        if (failure != QLatin1String("silence")) {
            QVERIFY(o.backend.waitForHeld(1));
            QVERIFY(o.backend.release());
        }
        QVERIFY(o.answered(1));
        QCOMPARE(o.deliveries(), (QList<Delivery>{Delivery::failed, Delivery::failed, Delivery::failed}));
        QCOMPARE(o.bodies(), QStringList{"A"});
        // No screen of the conversation was open: the user is told, naming the person, once.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0][1].toString(), QStringLiteral("Kwame"));

        o.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 1}}}}, 201));
        o.outbox->watch(4);
        o.outbox->sendAgain(4, b);
        QVERIFY(o.answered(3));
        QCOMPARE(o.bodies(), (QStringList{"A", "B", "C"}));
        QCOMPARE(o.deliveries(), (QList<Delivery>{Delivery::failed, Delivery::sent, Delivery::sent}));
        o.outbox->sendAgain(4, a);
        QVERIFY(o.answered(4));
        QCOMPARE(o.bodies(), (QStringList{"A", "B", "C", "A"}));
        QCOMPARE(told.size(), 1);
    }

    // A failure while a screen of the conversation is open is shown there,
    // not told elsewhere; once no screen is open, sent ones leave and the
    // unsent stay.
    void whatTheScreenShowsAndWhatStays() {
        Outbox o;
        QSignalSpy told(o.outbox, &ChatOutbox::undelivered);
        o.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 8}}}}, 201));
        o.outbox->watch(4);
        o.send(QStringLiteral("kept"));
        QVERIFY(o.answered(1));
        QCOMPARE(o.outbox->messages(4).front().serverId, std::optional<qint64>(8));
        o.backend.reply("POST", "/messages/4", Reply::message(500, "Down"));
        o.send(QStringLiteral("lost"));
        QVERIFY(o.answered(2));
        QCOMPARE(told.size(), 0);
        o.outbox->unwatch(4);
        QCOMPARE(o.outbox->messages(4).size(), size_t(1));
        QCOMPARE(o.outbox->messages(4).front().text, QStringLiteral("lost"));
        QCOMPARE(o.outbox->messages(4).front().delivery, Delivery::failed);
        // Sent while no screen is open: it leaves at its answer.
        o.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 9}}}}, 201));
        o.send(QStringLiteral("away"));
        QVERIFY(o.answered(3));
        QCOMPARE(o.outbox->messages(4).size(), size_t(1));
    }

    // A sign-out drops everything; an answer that comes after it changes nothing.
    void aSignOutDropsEverything() {
        Outbox o;
        AppUser::Fields user;
        user.name = QStringLiteral("Ama");
        user.isAuthenticated = true;
        SessionCubit::instance().emit(AppUser(user));
        o.backend.reply("POST", "/messages/4", Reply::message(500, "Down").hold());
        QSignalSpy told(o.outbox, &ChatOutbox::undelivered);
        o.send(QStringLiteral("A"));
        o.send(QStringLiteral("B"));
        QVERIFY(o.backend.waitForHeld(1));
        SessionCubit::instance().signOut();
        QVERIFY(o.outbox->messages(4).empty());
        QVERIFY(o.backend.release());
        QVERIFY(QTest::qWaitFor([&] { return !PendingRequests::instance().isPending(ChatOutbox::messageKey(4)); }));
        QCOMPARE(told.size(), 0);
        QCOMPARE(o.backend.requestsTo("POST", "/messages/4").size(), 1);
        // The next sign-in's messages go out as usual.
        o.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 3}}}}, 201));
        o.send(QStringLiteral("C"));
        QVERIFY(o.backend.waitForRequestCount(2));
        QCOMPARE(o.bodies(), (QStringList{"A", "C"}));
    }
};

QUORVIN_TEST(TestChatOutbox)
#include "test_chat_outbox.moc"
