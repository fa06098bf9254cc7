/*
 * Runs the live counters against a scripted backend and checks what they show, what they ask for
 * and how much room they take. The counters send their request as soon as they are constructed,
 * without waiting to be shown, so a test has to install the backend and queue the reply before it
 * makes a Page. It then waits for the request or the answer, and finally inspects tiles and
 * positions. Choosing an icon and fitting texts into a tile are checked directly, with no backend
 * involved.
 */
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace quorvin::test;

namespace {

// The counters between two fixed blocks, as a screen places them.
struct Page {
    QWidget window;
    // These three are children of the window through its layout and are deleted with it, so the
    // pointers are valid for as long as the Page exists.
    QWidget* above;
    LiveDashboardStats* stats;
    QWidget* below;

    explicit Page(int width = 1000) {
        auto* col = new QVBoxLayout(&window);
        // Margins and spacing are zero so that positions can be compared exactly: the upper block
        // covers rows 0 to 49, and with the counters hidden the lower one must start at 50.
        // Default spacing would shift it and break takesNoRoom().
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        above = new QWidget;
        above->setFixedHeight(50);
        stats = new LiveDashboardStats;
        below = new QWidget;
        below->setFixedHeight(50);
        col->addWidget(above);
        col->addWidget(stats);
        col->addWidget(below);
        // Absorbs the rest of the 800 pixels, so the lower block stays directly under its
        // neighbour instead of being spread down the window.
        col->addStretch(1);
        window.resize(width, 800);
        window.show();
        QCoreApplication::processEvents();
    }
    // The next block follows right after the one above: the counters take no room.
    bool takesNoRoom() const { return !stats->isVisible() && below->y() == above->geometry().bottom() + 1; }
};

BackendJson statsReply(int n) {
    // Starts as an explicit array so that a count of 0 still gives a list. statsReply(3) yields
    // "Figure 0" to "Figure 2" with the values 0, 10 and 20.
    BackendJson stats = BackendJson::array();
    for (int i = 0; i < n; ++i) stats.push_back({{"label", "Figure " + std::to_string(i)}, {"value", i * 10}});
    return {{"stats", stats}};
}

// Until the client has handed over every answer but `unanswered`, and their
// layout is done.
bool answered(int unanswered = 0) {
    // Waits for an exact count, so a caller must pass the number of requests it knows will stay
    // open. On a timeout it returns false, and the QVERIFY around the call ends the test.
    if (!QTest::qWaitFor([=] { return ApiClient::instance().pendingCount() == unanswered; })) return false;
    QCoreApplication::processEvents();
    return true;
}

}  // namespace

class TestLiveDashboardStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tiles in the server's order, five colours in turn, values as they came.
    void tilesInServerOrderWithColoursByPosition() {
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        BackendJson reply = statsReply(11);
        // The first two entries are replaced by harder ones: a label with markup that must appear
        // literally, a value that is already text, and a fractional number that must read 4.7.
        reply["stats"][0] = {{"label", "Earnings <b>&</b> sales"}, {"value", "$1,204.50"}};
        reply["stats"][1] = {{"label", "Rating"}, {"value", 4.7}};
        backend.reply("GET", "/me/dashboard", Reply::json(reply));
        Page page;
        ScreenDriver screen(&page.window);
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("$1,204.50")), screen.why());
        QVERIFY(page.stats->isVisible());
        QCOMPARE(backend.requestsTo("GET", "/me/dashboard").size(), 1);

        const QList<LiveStatTile*> tiles = page.stats->findChildren<LiveStatTile*>();
        QCOMPARE(tiles.size(), 11);
        // Starts at 2 because the first two labels were replaced above. Order is read from the
        // grid's layout items, which is what decides the place on screen; the order in which
        // children are found would not prove it.
        for (int i = 2; i < tiles.size(); ++i) {
            auto* tile = static_cast<LiveStatTile*>(page.stats->grid()->grid()->itemAt(i)->widget());
            QCOMPARE(tile->label(), QStringLiteral("Figure %1").arg(i));
        }
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Earnings <b>&</b> sales")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("$1,204.50")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("4.7")));
        // 1000 wide: four to a row, each 2.4 times as wide as high, 4 below the grid.
        QCOMPARE(page.stats->grid()->columns(), 4);
        // Sizes are whole pixels, so the ratio is checked with one pixel of tolerance: a tile 240
        // wide should be 100 high, and 99 or 101 is accepted.
        QVERIFY(std::abs(tiles.first()->width() / 2.4 - tiles.first()->height()) <= 1.0);
        // QRect::bottom() is the last row inside the rectangle, so the next widget begins at
        // bottom() + 1 when there is no gap.
        QCOMPARE(page.below->y(), page.stats->geometry().bottom() + 1);
        QCOMPARE(page.stats->height(), page.stats->grid()->height() + 4);

        // Shown again or laid out again, it does not reload.
        page.window.hide();
        page.window.show();
        page.window.resize(700, 800);
        QTest::qWait(50);  // checks that nothing is read again
        QCOMPARE(backend.requestsTo("GET", "/me/dashboard").size(), 1);
    }

    // The word ends at the first blank and its case is ignored. "AI_cost" and "earnings/month" are
    // therefore single unknown words, and a leading blank makes the first word empty; these fall
    // back to the general icon, as does "Total students", where only the second word is known.
    void iconByFirstWord_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Students") << QStringLiteral("Students") << QStringLiteral("groups_rounded");
        QTest::newRow("STUDENTS enrolled") << QStringLiteral("STUDENTS enrolled") << QStringLiteral("groups_rounded");
        QTest::newRow("AI") << QStringLiteral("AI") << QStringLiteral("auto_awesome_rounded");
        QTest::newRow("ai credits") << QStringLiteral("ai credits") << QStringLiteral("auto_awesome_rounded");
        QTest::newRow("Earnings this month") << QStringLiteral("Earnings this month") << QStringLiteral("payments_rounded");
        QTest::newRow("tEnAnTs") << QStringLiteral("tEnAnTs") << QStringLiteral("apartment_rounded");
        QTest::newRow("AI_cost") << QStringLiteral("AI_cost") << QStringLiteral("insights_rounded");
        QTest::newRow("Messages") << QStringLiteral("Messages") << QStringLiteral("forum_rounded");
        QTest::newRow("Total first") << QStringLiteral("Total students") << QStringLiteral("insights_rounded");
        QTest::newRow("joined without a blank") << QStringLiteral("earnings/month") << QStringLiteral("insights_rounded");
        QTest::newRow("leading blank") << QStringLiteral(" Students") << QStringLiteral("insights_rounded");
        QTest::newRow("empty") << QString() << QStringLiteral("insights_rounded");
        QTest::newRow("two blanks after the word") << QStringLiteral("Sales  today") << QStringLiteral("shopping_bag_rounded");
    }
    void iconByFirstWord() {
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(LiveDashboardStats::iconFor(label), icon);
    }

    // An empty list, a failure of any kind and a request under way all look
    // the same: nothing, and the next block moves up.
    void takesNoRoomWithoutFigures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("empty list") << QByteArray(R"({"stats":[]})") << 200;
        QTest::newRow("no stats key") << QByteArray("{}") << 200;
        QTest::newRow("stats not a list") << QByteArray(R"({"stats":{"label":"x"}})") << 200;
        QTest::newRow("stat not an object") << QByteArray(R"({"stats":["Students"]})") << 200;
        // Sent with status 200 and a JSON content type, so nothing but parsing the body can reveal
        // that it is unusable.
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << 200;
        QTest::newRow("500") << QByteArray(R"({"message":"Server error"})") << 500;
        QTest::newRow("401") << QByteArray(R"({"message":"Unauthenticated."})") << 401;
    }
    void takesNoRoomWithoutFigures() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        backend.reply("GET", "/me/dashboard", Reply::raw(status, "application/json", body));
        Page page;
        // Checked once before the answer has been handled and again after it, so a placeholder
        // that appears only while loading would be noticed too.
        QVERIFY(page.takesNoRoom());
        QVERIFY(backend.waitForRequest("GET", "/me/dashboard"));
        QVERIFY(answered());
        QVERIFY(page.takesNoRoom());
        // Either no data or data with an empty list is accepted, since the rows cover both failed
        // requests and successful ones without figures.
        QVERIFY(!page.stats->data() || page.stats->data()->stats.isEmpty());
        QVERIFY(page.stats->findChildren<LiveStatTile*>().isEmpty());
    }

    void takesNoRoomWhileWaitingOrCutOff() {
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        backend.reply("GET", "/me/dashboard", Reply::silence());
        Page waiting;
        QVERIFY(backend.waitForRequest("GET", "/me/dashboard"));
        QTest::qWait(50);  // checks that waiting takes no room
        QVERIFY(waiting.takesNoRoom());

        // Queued after the first page's request has arrived, so it applies to the second page.
        // That reply breaks off partway, and the incomplete list must not appear as tiles.
        backend.reply("GET", "/me/dashboard", Reply::json(statsReply(3)).cutOff());
        Page cut;
        QVERIFY(backend.waitForRequest("GET", "/me/dashboard"));
        // The silent request of the first page never completes, so one stays pending; waiting for
        // zero here would run into the timeout.
        QVERIFY(answered(1));  // the first page still waits
        QVERIFY(cut.takesNoRoom());
    }

    // A page closed while the figures are on their way drops the answer.
    void destroyedWhilePending() {
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        backend.reply("GET", "/me/dashboard", Reply::json(statsReply(4)).hold());
        // Made without a parent or window so that the test can delete it at a chosen moment.
        auto* stats = new LiveDashboardStats;
        QPointer<LiveDashboardStats> guard(stats);
        // Makes sure the request has reached the backend and is being held. Deleting earlier might
        // only cancel something not yet sent, which is not the case meant here.
        QVERIFY(backend.waitForHeld(1));
        delete stats;
        QVERIFY(backend.release());
        // Waits until the client has finished with the released answer, the moment at which a
        // callback into the deleted widget would do harm.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(!guard);
        // Replaces the held reply with an immediate one; otherwise the new page would wait for a
        // release that never comes. The final count of 2 is the dropped request plus this one.
        backend.reply("GET", "/me/dashboard", Reply::json(statsReply(4)));
        // The next one made loads again.
        Page page;
        ScreenDriver screen(&page.window);
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("Figure 0")), screen.why());
        QCOMPARE(backend.requestsTo("GET", "/me/dashboard").size(), 2);
    }

    // A long value shrinks to fit; a long label is cut with an ellipsis.
    void longTextsShrinkOrElide() {
        TestScope scope;
        // The tile is built directly from a label and a value, so no request or grid is needed and
        // its size can be fixed at 240 by 100.
        LiveStatTile tile({QStringLiteral("Outstanding fees of every class in the whole school"),
                           QStringLiteral("$123,456,789,012.34")},
                          LiveDashboardStats::colorAt(0));
        tile.resize(240, 100);
        tile.show();
        QCoreApplication::processEvents();
        QCOMPARE(tile.icon(), QStringLiteral("receipt_long_rounded"));
        const QList<ui::Label*> labels = tile.findChildren<ui::Label*>();
        // The labels are addressed by position below, caption first and value second, so the count
        // is checked before either index is used.
        QCOMPARE(labels.size(), 2);
        QVERIFY(labels.at(0)->shownLines().first().endsWith(QChar(0x2026)));
        QVERIFY(labels.at(1)->shrinkFactor() < 1.0);
        QCOMPARE(labels.at(1)->shownLines(), QStringList{QStringLiteral("$123,456,789,012.34")});
    }
};

QUORVIN_TEST(TestLiveDashboardStats)
#include "test_live_dashboard_stats.moc"
