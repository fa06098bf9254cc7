/*
 * Checks how TestBackend withholds, releases, replaces and delays its answers, and what it reports
 * meanwhile through held(), requests() and isIdle(). The tests script replies by method and path,
 * send requests through Client or, where two must share one connection, through a raw socket, and
 * wait until the backend has recorded them before releasing. That wait matters because a release
 * only finds requests that have already arrived. Client's lists fill as replies finish, so their
 * order shows the order in which answers reached the client.
 */
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

// GETs on one manager; each reply's path is noted in `finished` as it ends.
struct Client {
    // Keeps only a reference, so the backend has to be declared before the client and outlive it.
    explicit Client(const TestBackend& b) : backend(b) {}
    QNetworkReply* get(const QString& path) {
        QNetworkReply* r = nam.get(QNetworkRequest(QUrl(backend.baseUrl().toString() + path)));
        // The reply is the connection's context object, so the handler goes away with it. The
        // three lists grow together: index i in one belongs to index i in the others.
        QObject::connect(r, &QNetworkReply::finished, r, [this, r, path] {
            finished.push_back(path);
            // An aborted reply is already closed and is noted with an empty body; without a status
            // line from the server its status becomes 0.
            bodies.push_back(r->isOpen() ? r->readAll() : QByteArray());
            statuses.push_back(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        return r;
    }
    const TestBackend& backend;
    QNetworkAccessManager nam;
    QStringList finished;
    QList<QByteArray> bodies;
    QList<int> statuses;
};

}  // namespace

class TestTestBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldReplyWaitsWhileOthersAreAnswered() {
        TestBackend backend;
        backend.reply("GET", "/slow", Reply::json({{"n", 1}}).hold());
        backend.reply("GET", "/fast", Reply::json({{"n", 2}}));
        Client client(backend);
        client.get("/slow");
        // Once this returns true the request is on the held list; a release before that would find
        // nothing and return false.
        QVERIFY(backend.waitForHeld(1));
        QCOMPARE(backend.held().front().path, QByteArray("/slow"));
        QVERIFY(!backend.isIdle());
        client.get("/fast");
        QTRY_COMPARE(client.finished, QStringList{"/fast"});

        QVERIFY(backend.release());
        QTRY_COMPARE(client.finished, (QStringList{"/fast", "/slow"}));
        QCOMPARE(client.bodies.back(), QByteArray(R"({"n":1})"));
        QVERIFY(backend.held().isEmpty());
        QVERIFY(backend.waitForIdle());
    }

    // Answers arrive in the order the test releases them, whatever order they were asked in.
    void releaseOrdersAnswers_data() {
        QTest::addColumn<QList<int>>("releaseOrder");  // indexes into held() at the time of each release
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("older first") << QList<int>{0, 0, 0} << QStringList{"/a", "/b", "/c"};
        QTest::newRow("newer first") << QList<int>{2, 1, 0} << QStringList{"/c", "/b", "/a"};
        // Indexes shift as entries leave: with /a, /b, /c held, 1 takes /b, 1 then takes /c from
        // the remaining two, and 0 takes /a.
        QTest::newRow("middle first") << QList<int>{1, 1, 0} << QStringList{"/b", "/c", "/a"};
    }
    void releaseOrdersAnswers() {
        QFETCH(QList<int>, releaseOrder);
        QFETCH(QStringList, expected);
        TestBackend backend;
        for (const char* p : {"/a", "/b", "/c"}) backend.reply("GET", p, Reply::json({{"at", p}}).hold());
        Client client(backend);
        // Three requests stay below the six parallel connections QNetworkAccessManager opens to
        // one host, so a held one does not keep the next from going out.
        for (const char* p : {"/a", "/b", "/c"}) {
            client.get(p);
            // Each on its own connection, recorded in the order asked.
            QVERIFY(backend.waitForHeld(int(backend.held().size()) + 1));
        }
        for (int i = 0; i < releaseOrder.size(); ++i) {
            QVERIFY(backend.release(releaseOrder[i]));
            // Lets one answer arrive before the next release; on separate connections, two answers
            // under way could finish in either order.
            QTRY_COMPARE(client.finished.size(), i + 1);
        }
        QCOMPARE(client.finished, expected);
        QVERIFY(backend.waitForIdle());
    }

    void releaseByPathAndMisses() {
        TestBackend backend;
        backend.reply("GET", "/a", Reply::json({{"at", "a"}}).hold());
        backend.reply("GET", "/b", Reply::json({{"at", "b"}}).hold());
        // A scripted reply is not yet a held one: with no request made, there is nothing to
        // release.
        QVERIFY(!backend.release());
        QVERIFY(!backend.release("GET", "/a"));
        Client client(backend);
        client.get("/a");
        client.get("/b");
        QVERIFY(backend.waitForHeld(2));
        // Two replies are held, so 0 and 1 are the valid indexes and 2 is one past the end.
        QVERIFY(!backend.release(2));
        QVERIFY(!backend.release(-1));
        QVERIFY(!backend.release("POST", "/b"));
        QVERIFY(backend.release("GET", "/b"));
        QTRY_COMPARE(client.finished, QStringList{"/b"});
        QCOMPARE(backend.held().size(), 1);
        backend.releaseAll();
        QTRY_COMPARE(client.finished, (QStringList{"/b", "/a"}));
        QVERIFY(backend.held().isEmpty());
    }

    void deliverAnswersWithAnotherReply() {
        TestBackend backend;
        backend.reply("GET", "/a", Reply::json({{"ok", true}}).hold());
        Client client(backend);
        client.get("/a");
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(backend.deliver(0, Reply::message(503, "Down")));
        QTRY_COMPARE(client.finished.size(), 1);
        QCOMPARE(client.statuses.front(), 503);
        QCOMPARE(client.bodies.front(), QByteArray(R"({"message":"Down"})"));
        // The first delivery used up the hold, so index 0 no longer names anything.
        QVERIFY(!backend.deliver(0, Reply::json({})));
        QVERIFY(backend.waitForIdle());
    }

    // A connection with a held reply serves the requests queued behind it, in order, once released.
    void queuedRequestsOnTheConnectionWaitForTheRelease() {
        TestBackend backend;
        backend.reply("GET", "/first", Reply::json({{"n", 1}}).hold());
        backend.reply("GET", "/second", Reply::json({{"n", 2}}));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend.port());
        QVERIFY(socket.waitForConnected(5000));
        // Both requests go out in one write, the second without waiting for the first answer. The
        // raw text spells out the /api prefix that the scripted paths leave out.
        socket.write("GET /api/first HTTP/1.1\r\nHost: x\r\n\r\nGET /api/second HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(backend.waitForHeld(1));
        // The second request is not even recorded while the first is held.
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(socket.bytesAvailable(), 0);

        QVERIFY(backend.release());
        QByteArray got;
        // The condition is evaluated repeatedly; adding to `got` keeps what earlier tries read, so
        // answers split over several reads still count as two.
        QTRY_VERIFY((got += socket.readAll()).count("HTTP/1.1 200") == 2);
        QVERIFY(got.indexOf(R"({"n":1})") < got.indexOf(R"({"n":2})"));
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(backend.waitForIdle());
    }

    // Idle means nothing is held or waiting on a delay.
    void idleFollowsHeldAndDelayedReplies_data() {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("held") << true << 0;
        QTest::newRow("delayed") << false << 200;
    }
    void idleFollowsHeldAndDelayedReplies() {
        QFETCH(bool, hold);
        QFETCH(int, delayMs);
        TestBackend backend;
        Reply r = Reply::json({{"ok", true}}).after(delayMs);
        if (hold) r.hold();
        backend.reply("GET", "/a", r);
        QVERIFY(backend.isIdle());
        Client client(backend);
        client.get("/a");
        // Counts arrivals rather than holds, because the delayed row never puts anything on the
        // held list.
        QVERIFY(backend.waitForRequestCount(1));
        QVERIFY(!backend.isIdle());
        if (hold) {
            // Held: no clock ends it.
            QVERIFY(!backend.waitForIdle(delayMs + 300));
            QVERIFY(backend.release());
        }
        QVERIFY(backend.waitForIdle());
        // An idle backend has sent its answer, but the client may not have read it yet.
        QTRY_COMPARE(client.finished.size(), 1);
        QCOMPARE(client.statuses.front(), 200);
    }

    void releaseAfterTheClientLeftSendsNothing() {
        TestBackend backend;
        backend.reply("GET", "/a", Reply::json({{"ok", true}}).hold());
        backend.reply("GET", "/b", Reply::json({{"ok", true}}));
        Client client(backend);
        QNetworkReply* r = client.get("/a");
        QVERIFY(backend.waitForHeld(1));
        // abort() finishes the reply at once, so /a is already in the client's lists. The wait
        // below lets the backend notice the closed connection before the release.
        r->abort();
        QTRY_COMPARE(backend.openConnections(), 0);
        QVERIFY(backend.release());
        QVERIFY(backend.held().isEmpty());
        QVERIFY(backend.waitForIdle());
        // The backend still serves new clients.
        client.get("/b");
        // Two, because the aborted /a counts as finished too; the last status is therefore that of
        // /b.
        QTRY_COMPARE(client.finished.size(), 2);
        QCOMPARE(client.statuses.back(), 200);
    }
};

QUORVIN_TEST(TestTestBackend)
#include "test_test_backend.moc"
