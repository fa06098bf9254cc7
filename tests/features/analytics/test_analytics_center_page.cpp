/*
 * Runs the analytics page in a window of a set size against scripted answers to its dashboard
 * request, and checks what shows and where. Each test makes its Scope first, then the page and its
 * window, so the window is destroyed before the backend is. Scripted answers are set before the
 * page is built. Positions are compared as rectangles in page coordinates, where QRect's bottom()
 * and right() name the last pixel inside, hence the "+ 1" ahead of a gap.
 */
#include "features/analytics/presentation/pages/analytics_center_page.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

// Lets a Reply be a column of a Qt Test data table: addColumn and QFETCH handle it by its
// metatype. The macro has to stand outside every namespace and ahead of the first use.
Q_DECLARE_METATYPE(quorvin::test::Reply)

namespace {

// Members are destroyed in reverse order, so the backend goes before the TestScope does.
struct Scope {
    TestScope scope;
    TestBackend backend;
    Scope() { useBackend(scope, backend); }
};

}  // namespace

class TestAnalyticsCenterPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The user's figures stand first, between "Export" and the period filter.
    void liveCountersOnTop() {
        Scope s;
        s.backend.reply("GET", "/me/dashboard",
                        Reply::json({{"stats", {{{"label", "Students"}, {"value", 1284}},
                                                {{"label", "Schools"}, {"value", "36"}}}}}));
        auto* page = new AnalyticsCenterPage;
        PageWindow w(page, 1440, 1400);
        ScreenDriver screen(&w.window(), &s.backend);
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("1284")), screen.why());
        auto* live = page->findChild<LiveDashboardStats*>();
        auto* chips = page->findChild<DashFilterChips*>();
        auto* exportButton = screen.find(QAccessible::Button, QStringLiteral("Export"));
        QVERIFY(live->isVisible());
        // With a button whose last row is 59, the first row below it is 60 and the counters must
        // start at 78.
        QCOMPARE(w.inPage(live).top(), w.inPage(exportButton).bottom() + 1 + 18);
        // No gap is added here, so any space above the chips has to be part of the counters' own
        // height and vanishes with them.
        QCOMPARE(w.inPage(chips).top(), w.inPage(live).bottom() + 1);
        QCOMPARE(s.backend.requestsTo("GET", "/me/dashboard").size(), 1);
    }

    // A failed, odd, empty or unanswered load shows nothing at all: the
    // period filter moves up under "Export" and no message appears.
    void countersHiddenWithoutFigures_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("answered");
        QTest::newRow("server error") << Reply::message(500, QStringLiteral("Server error")) << true;
        QTest::newRow("signed out") << Reply::message(401, QStringLiteral("Unauthenticated.")) << true;
        QTest::newRow("not json") << Reply::raw(200, "text/html", "<html>oops</html>") << true;
        QTest::newRow("empty list") << Reply::json({{"stats", BackendJson::array()}}) << true;
        // Nothing ever answers this request, so the row tells the test not to wait for the pending
        // count to fall to 0.
        QTest::newRow("no answer yet") << Reply::silence() << false;
    }
    void countersHiddenWithoutFigures() {
        QFETCH(Reply, reply);
        QFETCH(bool, answered);
        Scope s;
        s.backend.reply("GET", "/me/dashboard", reply);
        auto* page = new AnalyticsCenterPage;
        PageWindow w(page, 1440, 1400);
        ScreenDriver screen(&w.window(), &s.backend);
        // The request has to be seen before the pending count is read: the count could still be 0
        // because nothing was sent yet, and the checks would pass without the answer.
        QVERIFY(screen.waitForRequest("GET", "/me/dashboard"));
        if (answered) {
            QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
            QCoreApplication::processEvents();  // the answer's layout
        } else {
            QTest::qWait(50);  // checks that waiting shows nothing
        }
        auto* live = page->findChild<LiveDashboardStats*>();
        QVERIFY(!live->isVisible());
        QVERIFY(live->findChildren<LiveStatTile*>().isEmpty());
        auto* chips = page->findChild<DashFilterChips*>();
        auto* exportButton = screen.find(QAccessible::Button, QStringLiteral("Export"));
        // The same 18 that parts the counters from "Export" when they show, so hidden counters
        // leave neither height nor a second gap.
        QCOMPARE(w.inPage(chips).top(), w.inPage(exportButton).bottom() + 1 + 18);
        QVERIFY(screen.names(QAccessible::AlertMessage).isEmpty());
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("Unauthenticated.")));
    }

    // The chart and the subject breakdown share a row from 900 of their
    // block's width (three fifths and two fifths, 20 apart, one height);
    // below it they stack 22 apart.
    void chartBlockByItsWidth_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("block 900") << 900 + 56 << true;
        // The 56 is the page's side padding, 28 twice: a page of 955 leaves the block 899, one
        // short of the limit.
        QTest::newRow("block 899") << 899 + 56 << false;
        QTest::newRow("block 1384") << 1440 << true;
        QTest::newRow("narrow window") << 420 << false;
    }
    void chartBlockByItsWidth() {
        QFETCH(int, pageWidth);
        QFETCH(bool, sideBySide);
        Scope s;
        s.backend.reply("GET", "/me/dashboard", Reply::message(500, QStringLiteral("x")));
        auto* page = new AnalyticsCenterPage;
        PageWindow w(page, pageWidth, 2400);
        auto* block = page->findChild<DashBreakpointRow*>();
        auto* chart = page->findChild<PerformanceChart*>();
        const QList<QWidget*> panels = block->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.size(), 2);
        QVERIFY(panels[0]->isAncestorOf(chart));
        QWidget* breakdown = panels[1];
        QCOMPARE(block->width(), pageWidth - (pageWidth >= 900 ? 56 : 32));
        const QRect c = w.inPage(chart), b = w.inPage(breakdown);
        if (sideBySide) {
            QCOMPARE(b.top(), c.top());
            QCOMPARE(b.height(), c.height());
            QCOMPARE(b.left(), c.right() + 1 + 20);
            QCOMPARE(c.width() + b.width() + 20, block->width());
            // Three fifths to two fifths is 3 to 2, with room for rounding: a block of 1384 shares
            // out 1364, say 818 and 546, and 3 * 546 / 2 is 819, one off.
            QVERIFY(std::abs(c.width() - 3 * b.width() / 2) <= 2);
        } else {
            QCOMPARE(b.left(), c.left());
            QCOMPARE(b.width(), block->width());
            QCOMPARE(b.top(), c.bottom() + 1 + 22);
        }
        // The top performers card follows the block 22 below.
        ScreenDriver screen(&w.window());
        QWidget* top = screen.find(QAccessible::StaticText, QStringLiteral("Top Performers"));
        QVERIFY(top);
        // The title sits 20 below its card's top edge, so 20 is taken off to get the card's own
        // top.
        QCOMPARE(w.inPage(top).top() - 20, w.inPage(block).bottom() + 1 + 22);
    }

    // The four statistics: a dash for the three rates, "0" at risk in red
    // with a down arrow, flat sparklines.
    void placeholderStatistics() {
        Scope s;
        auto* page = new AnalyticsCenterPage;
        PageWindow w(page, 1440, 1400);
        const QList<DashStatCard*> cards = page->findChildren<DashStatCard*>();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards[3]->fields().label, QStringLiteral("At Risk"));
        QCOMPARE(cards[3]->trendIcon(), QStringLiteral("arrow_downward_rounded"));
        QCOMPARE(cards[0]->trendIcon(), QStringLiteral("arrow_upward_rounded"));
        for (DashStatCard* c : cards) {
            QVERIFY(c->fields().delta.isEmpty());
            QVERIFY(c->fields().caption.isEmpty());
            QCOMPARE(c->fields().spark, std::vector<double>(7, 0.0));
        }
        // One row of four at 1384 of width (six columns' room).
        for (DashStatCard* c : cards) QCOMPARE(c->y(), cards[0]->y());
        // Four cards and three gaps of 16 fill 1384, so each card is 334 wide; counted from the
        // row's left edge, the first ends at 333 and the second starts at 350.
        QCOMPARE(cards[1]->x() - cards[0]->geometry().right() - 1, 16);
    }
};

QUORVIN_TEST(TestAnalyticsCenterPage)
#include "test_analytics_center_page.moc"
