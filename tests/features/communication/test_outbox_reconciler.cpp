// Matching what waits in the outbox against the server's lists of the
// conversation: by the answer's id, by text when the answer was lost, and a
// sent text that lists keep missing.

#include "features/communication/chat/outbox_reconciler.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

using Delivery = ChatOutbox::Delivery;

// The defaults describe a text posted once whose answer named no id. A row that wants a match by
// text must then say what was there when it was sent, through lastIdWhenSent or emptyWhenSent.
ChatOutbox::Message waiting(quint64 local, const char* text, Delivery delivery, int posts = 1,
                            std::optional<qint64> serverId = std::nullopt,
                            std::optional<qint64> lastIdWhenSent = std::nullopt, bool emptyWhenSent = false) {
    ChatOutbox::Message m;
    m.local = local;
    m.text = QString::fromLatin1(text);
    m.delivery = delivery;
    m.posts = posts;
    m.serverId = serverId;
    m.lastIdWhenSent = lastIdWhenSent;
    m.emptyWhenSent = emptyWhenSent;
    return m;
}

// Server id -> the outbox number whose bubble stands for it.
using Adoptions = QList<std::pair<qint64, quint64>>;

ChatMessage mine(qint64 id, const char* body) { return ChatMessage(true, QString::fromLatin1(body), id); }
ChatMessage theirs(qint64 id, const char* body) { return ChatMessage(false, QString::fromLatin1(body), id); }

}  // namespace

// The reconciler remembers adoptions and missed lists from one call to the next, so each test and
// each data row starts with a new one.
class TestOutboxReconciler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which waiting texts a list shows, and which server message then stands
    // for each one's bubble.
    void aListShowsWhatWaits_data() {
        QTest::addColumn<QList<ChatMessage>>("server");
        QTest::addColumn<std::vector<ChatOutbox::Message>>("outbox");
        QTest::addColumn<std::vector<quint64>>("settled");
        QTest::addColumn<Adoptions>("adopted");

        const QList<ChatMessage> hiThenA = {theirs(1, "Hi"), mine(2, "A")};
        QTest::newRow("by the answer's id")
            << hiThenA << std::vector{waiting(10, "A", Delivery::sent, 1, 2)} << std::vector<quint64>{10}
            << Adoptions{{2, 10}};
        // The bodies "a" and "A" differ, so a comparison of texts would find nothing; id 2 alone
        // settles number 10.
        QTest::newRow("by id though the server changed the text")
            << QList<ChatMessage>{theirs(1, "Hi"), mine(2, "a")} << std::vector{waiting(10, "A", Delivery::sent, 1, 2)}
            << std::vector<quint64>{10} << Adoptions{{2, 10}};
        // Ids 1 and 3 both read "A". The newest id at sending was 2, which rules out 1 and leaves
        // 3 as the bubble's message.
        QTest::newRow("an answer lost: the text after the newest there was")
            << QList<ChatMessage>{mine(1, "A"), theirs(2, "Hi"), mine(3, "A")}
            << std::vector{waiting(10, "A", Delivery::failed, 1, std::nullopt, 2)} << std::vector<quint64>{10}
            << Adoptions{{3, 10}};
        QTest::newRow("the same text before then is not it")
            << QList<ChatMessage>{mine(1, "A"), theirs(2, "Hi")}
            << std::vector{waiting(10, "A", Delivery::failed, 1, std::nullopt, 2)} << std::vector<quint64>{}
            << Adoptions{};
        // There was no newest id to compare with, so emptyWhenSent tells that whatever the list
        // holds came later, and id 1 qualifies.
        QTest::newRow("written into an empty conversation")
            << QList<ChatMessage>{mine(1, "A")}
            << std::vector{waiting(10, "A", Delivery::failed, 1, std::nullopt, std::nullopt, true)}
            << std::vector<quint64>{10} << Adoptions{{1, 10}};
        QTest::newRow("never posted is never matched by text")
            << QList<ChatMessage>{mine(1, "A")}
            << std::vector{waiting(10, "A", Delivery::sending, 0, std::nullopt, std::nullopt, true)}
            << std::vector<quint64>{} << Adoptions{};
        QTest::newRow("the peer's message of that text is not it")
            << QList<ChatMessage>{theirs(1, "A")}
            << std::vector{waiting(10, "A", Delivery::failed, 1, std::nullopt, std::nullopt, true)}
            << std::vector<quint64>{} << Adoptions{};
        // Both texts fit both messages. They pair up in order, 10 with 1 and 11 with 2, and a
        // message already taken is not given out again.
        QTest::newRow("two of one text take one message each")
            << QList<ChatMessage>{mine(1, "ok"), mine(2, "ok")}
            << std::vector{waiting(10, "ok", Delivery::failed, 1, std::nullopt, std::nullopt, true),
                           waiting(11, "ok", Delivery::failed, 1, std::nullopt, std::nullopt, true)}
            << std::vector<quint64>{10, 11} << Adoptions{{1, 10}, {2, 11}};
        // Number 10 comes first in the outbox and its text fits, yet id 1 belongs to 11. Matches
        // by id therefore have to be claimed before texts are compared.
        QTest::newRow("a message another text's answer named is not taken by text")
            << QList<ChatMessage>{mine(1, "ok")}
            << std::vector{waiting(10, "ok", Delivery::failed, 1, std::nullopt, std::nullopt, true),
                           waiting(11, "ok", Delivery::sent, 1, 1)}
            << std::vector<quint64>{11} << Adoptions{{1, 11}};
    }
    void aListShowsWhatWaits() {
        QFETCH(QList<ChatMessage>, server);
        QFETCH(std::vector<ChatOutbox::Message>, outbox);
        QFETCH(std::vector<quint64>, settled);
        QFETCH(Adoptions, adopted);
        OutboxReconciler r;
        r.outboxChanged(outbox, 0);
        QCOMPARE(r.reconcile(server, 1, outbox), settled);
        // Messages without an expected adoption are checked as well, so a bubble tied to the wrong
        // message fails the row. Reading the id needs no test because mine() and theirs() give one
        // to every message.
        for (const ChatMessage& m : server) {
            std::optional<quint64> expected;
            for (const auto& [id, local] : adopted)
                if (m.id() == id) expected = local;
            QCOMPARE(r.adopted(*m.id()), expected);
        }
    }

    // A text the server took leaves once three lists read after that do not
    // show it; lists of reads started before it was taken do not count.
    void aSentTextTheListsKeepMissingLeaves() {
        OutboxReconciler r;
        const std::vector<ChatOutbox::Message> sending{waiting(10, "A", Delivery::sending, 1)};
        const std::vector<ChatOutbox::Message> sent{waiting(10, "A", Delivery::sent, 1, 5)};
        const QList<ChatMessage> without{theirs(1, "Hi")};
        // Were the sending state counted from here, the list of read 2 would already be a miss and
        // the text would leave one read too early.
        r.outboxChanged(sending, 1);  // only a sent text is tracked
        r.outboxChanged(sent, 2);
        QCOMPARE(r.reconcile(without, 2, sent), std::vector<quint64>{});  // began before it was taken
        // With a limit of three, reads 3 and 4 return nothing and read 5, just below, gives up
        // number 10.
        for (quint64 read = 3; read < 3 + OutboxReconciler::listsWithoutASentText - 1; ++read)
            QCOMPARE(r.reconcile(without, read, sent), std::vector<quint64>{});
        QCOMPARE(r.reconcile(without, 3 + OutboxReconciler::listsWithoutASentText - 1, sent), std::vector<quint64>{10});
        // A text that leaves this way was found in no list, so the peer's message must not become
        // its bubble.
        QVERIFY(!r.adopted(1));
    }

    // A failed text waits for "Send again" however many lists miss it.
    void anUnsentTextStays() {
        OutboxReconciler r;
        // The text was posted, but the lists below hold no "A" of ours to match. What is tested is
        // that misses do not add up for a failed text, and ten reads go well past the limit for a
        // sent one.
        const std::vector<ChatOutbox::Message> failed{waiting(10, "A", Delivery::failed, 1)};
        r.outboxChanged(failed, 0);
        for (quint64 read = 1; read <= 10; ++read)
            QCOMPARE(r.reconcile({theirs(1, "Hi")}, read, failed), std::vector<quint64>{});
    }
};

QUORVIN_TEST(TestOutboxReconciler)
#include "test_outbox_reconciler.moc"
