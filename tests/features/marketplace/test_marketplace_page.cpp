/*
 * Runs the marketplace page against canned list replies and checks the cards, the query behind
 * each chip, the failure view and which answer wins when loads overlap. Choosing a chip sends a
 * new list request, and the page shows the answer to the latest choice. To fix the order in which
 * answers arrive, tests hold a reply in the backend, act on the page and then release it. The
 * overlap tests look for stale cards only after the backend and the client have gone idle, as the
 * check would otherwise pass too early.
 */
#include "marketplace_fixture.h"

#include "core/network/api_client.h"
#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dash_style.h"
#include "features/dashboard/presentation/widgets/dash_lazy_grid.h"
#include "support/stall_meter.h"
#include "support/test_registry.h"

#include <QThreadPool>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Wraps the items as the body of a list reply; `list({})` is the reply with no resources at all.
BackendJson list(std::initializer_list<BackendJson> items) { return {{"resources", BackendJson(items)}}; }

// The card named `title` (its accessible name), or null.
ui::Tappable* card(ScreenDriver& d, const QString& title) {
    // Also null when the button found is not a Tappable. Callers use the result unchecked, so the
    // cards must be on screen first.
    return qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, title));
}

// Texts come in the order of the card's child widgets, which the tests rely on: title, seller,
// rating, sales and, last, the price.
QStringList cardTexts(ui::Tappable* card) {
    QStringList out;
    for (ui::Label* l : card->findChildren<ui::Label*>()) out << l->text();
    return out;
}

}  // namespace

class TestMarketplacePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first load asks for every kind by popularity; one card per resource
    // in the server's order, accents by position, texts by the record.
    void listsEveryResourceOnCards() {
        MarketplaceScreen s;
        BackendJson items = BackendJson::array();
        // A whole rating gains a decimal, 4 showing as "4.0", while the 4.25 of d keeps both of
        // its own.
        items.push_back(resourceJson("a", {{"rating_avg", 4}, {"rating_count", 3}}));
        // No seller shows as "Creator". A count of 0 shows a dash, although the average is still
        // the default 4.5.
        items.push_back(resourceJson("b", {{"seller", nullptr}, {"rating_count", 0}}));
        // Costs nothing but is not flagged free, so the card says "$0.00": "Free" follows
        // `is_free` and not the price.
        items.push_back(resourceJson("c", {{"price_cents", 0}}));
        items.push_back(resourceJson("d", {{"is_free", true}, {"price_cents", 0}, {"rating_avg", 4.25}}));
        for (const char* slug : {"e", "f", "g"}) items.push_back(resourceJson(slug));
        s.backend.reply("GET", "/marketplace", Reply::json({{"resources", items}}));
        s.open();
        ScreenDriver d = s.driver();
        auto req = d.waitForRequest("GET", "/marketplace");
        QVERIFY(req);
        QCOMPARE(req->query, QByteArray("sort=popular"));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Title of g")), d.why());
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Earnings")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Sell your resources, keep 80%")));

        QCOMPARE(cardTexts(card(d, "Title of a")), (QStringList{"Title of a", "by Ama Mensah", "4.0", "12", "$4.99"}));
        QCOMPARE(cardTexts(card(d, "Title of b")), (QStringList{"Title of b", "by Creator", "\u2014", "12", "$4.99"}));
        QCOMPARE(cardTexts(card(d, "Title of c")).last(), QStringLiteral("$0.00"));
        QCOMPARE(cardTexts(card(d, "Title of d")), (QStringList{"Title of d", "by Ama Mensah", "4.25", "12", "Free"}));
        auto priceColour = [&](const char* title) {
            return card(d, QString::fromLatin1(title))->findChildren<ui::Label*>().last()->resolvedStyle().color;
        };
        // "Free" in the green made to read on the price pill, white in every theme.
        QCOMPARE(priceColour("Title of d"), palette::greenOnWhite);
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        QVERIFY(ui::contrastRatio(priceColour("Title of d"), Qt::white) >= 4.5);
        // Six accents take turns: position 6 gets the accent of position 0 again.
        for (int i = 0; i < 7; ++i) QCOMPARE(MarketplacePage::accentAt(i), MarketplacePage::accentAt(i % 6));
        // The chips are in the table's order, "All" chosen.
        const QStringList buttons = d.names(QAccessible::Button);
        const qsizetype all = buttons.indexOf(QStringLiteral("All"));
        QCOMPARE(buttons.mid(all, 6), (QStringList{"All", "Worksheets", "Slides", "Quizzes", "Posters", "Free"}));
        QVERIFY(qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, QStringLiteral("All")))->isSelected());
    }

    void eachChipSendsItsQuery_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("query");
        // The type is the server's word, not the chip's label: "Quizzes" asks for `quiz`.
        QTest::newRow("Worksheets") << "Worksheets" << QByteArray("type=worksheet&sort=popular");
        QTest::newRow("Slides") << "Slides" << QByteArray("type=slides&sort=popular");
        QTest::newRow("Quizzes") << "Quizzes" << QByteArray("type=quiz&sort=popular");
        QTest::newRow("Posters") << "Posters" << QByteArray("type=poster&sort=popular");
        // Sends no filter for free resources, only another sort order; the page drops the paid
        // ones itself.
        QTest::newRow("Free") << "Free" << QByteArray("sort=price_low");
        QTest::newRow("All again") << "All" << QByteArray("sort=popular");
    }
    void eachChipSendsItsQuery() {
        QFETCH(QString, chip);
        QFETCH(QByteArray, query);
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace",
                        Reply::json(list({resourceJson("paid"), resourceJson("free", {{"is_free", true}})})));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Title of paid")), d.why());
        // Takes the request of the first load, so the wait after the click gets the chip's own.
        QVERIFY(d.waitForRequest("GET", "/marketplace"));
        QVERIFY(d.click(QAccessible::Button, chip));
        auto req = d.waitForRequest("GET", "/marketplace");
        QVERIFY(req);
        QCOMPARE(req->query, query);
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Title of free")), d.why());
        // "Free" keeps only the free resources of the reply.
        QCOMPARE(d.has(QAccessible::Button, QStringLiteral("Title of paid")), chip != QLatin1String("Free"));
        QVERIFY(qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, chip))->isSelected());
    }

    // A failed load says so, with its message and "Retry", and no empty state
    // the server never sent; a later failure (a reply of another shape too)
    // does not show the list of before as the new chip's. "Retry" loads the
    // chosen chip again; "No resources" is for a reply that has none.
    void failedLoadsSaySoWithRetry() {
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::message(500, "Down"));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Down")), d.why());
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("No resources")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Nothing here yet \u2014 check back soon.")));
        QVERIFY(qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, QStringLiteral("All")))->isSelected());

        s.backend.reply("GET", "/marketplace", Reply::json(list({resourceJson("kept")})));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Slides")));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Title of kept")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        // Valid JSON with status 200, but "resources" is an object instead of an array. Held, so
        // that the loading state can be seen before the answer lands.
        s.backend.reply("GET", "/marketplace", Reply::raw(200, "application/json", R"({"resources":{"x":1}})").hold());
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Posters")));
        QVERIFY(d.waitFor([&] { return d.has(QAccessible::ProgressBar, QStringLiteral("Loading")); }));
        // The old cards go when the new load starts, not when it ends.
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of kept")));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return !d.has(QAccessible::ProgressBar, QStringLiteral("Loading")); }));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Something went wrong on our end. Please try again shortly.")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of kept")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("No resources")));
        QVERIFY(qobject_cast<ui::Tappable*>(d.find(QAccessible::Button, QStringLiteral("Posters")))->isSelected());
        QVERIFY(s.snack().isEmpty());

        s.backend.reply("GET", "/marketplace", Reply::json(list({})));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("No resources")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        // The chosen chip survives the failure, so "Retry" asks for posters and not for
        // everything.
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace").last().queryValue("type"), QStringLiteral("poster"));
    }

    // Two loads at once: the answer to the newer one stays, whenever the older arrives.
    void theNewerLoadWins() {
        MarketplaceScreen s;
        // The answer depends on the query: slides are held back, while other lists come without a
        // hold and carry the card "new".
        s.backend.on("GET", "/marketplace", [](const RecordedRequest& r, const PathArgs&) {
            const bool slides = r.queryValue(QStringLiteral("type")) == QStringLiteral("slides");
            if (slides) return Reply::json(list({resourceJson("old")})).hold();
            return Reply::json(list({resourceJson("new")}));
        });
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Title of new")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Slides")));
        // Makes sure the slides request has reached the backend before the next click, so that it
        // really is the older of the two.
        QVERIFY(d.waitForRequest("GET", "/marketplace"));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Quizzes")));
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Title of new")));
        // The older answer arrives last.
        QVERIFY(s.backend.release());
        // The released answer must have been sent, and then handled by the client, before a
        // missing card proves anything. QTRY_COMPARE runs the event loop while it waits, which
        // lets the answer through.
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Title of new")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of old")));
    }

    // A list long enough to be sorted out on a worker thread reads as a
    // short one: "Free" keeps the free resources in the server's order, an
    // older answer that arrives last is dropped, and the step from one list
    // to the next keeps the UI thread free.
    void aLongListReadsAsAShortOne_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("short") << 30;
        QTest::newRow("long") << 6000;
    }
    void aLongListReadsAsAShortOne() {
        QFETCH(int, count);
        // Made once: the backend answers on this thread too, and its own work
        // is not the page's.
        auto many = [count](const std::string& prefix) {
            BackendJson items = BackendJson::array();
            // Every third resource is free, starting with number 1: 1, 4, 7 and so on.
            for (int i = 0; i < count; ++i)
                items.push_back(resourceJson(prefix + std::to_string(i), {{"is_free", i % 3 == 1}}));
            return QByteArray::fromStdString(BackendJson{{"resources", items}}.dump());
        };
        const QByteArray fresh = many("r");
        const QByteArray old = many("old");
        MarketplaceScreen s;
        // Captures `fresh` and `old` by reference; both are declared before the screen, so they
        // outlive the backend that answers from them.
        s.backend.on("GET", "/marketplace", [&](const RecordedRequest& r, const PathArgs&) {
            if (r.queryValue(QStringLiteral("type")) == QStringLiteral("slides"))
                return Reply::raw(200, "application/json", old).hold();
            return Reply::raw(200, "application/json", fresh);
        });
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Title of r0"), 10000), d.why());
        // Finds the grid on show and skips hidden ones. It is null when no grid is visible, so the
        // waits below test the pointer before using it.
        auto grid = [&]() -> DashLazyGrid* {
            for (auto* g : s.page->findChildren<DashLazyGrid*>())
                if (g->isVisible()) return g;
            return nullptr;
        };
        QCOMPARE(grid()->count(), count);

        // Kept only to be compared: a different visible grid means that the free list has replaced
        // the full one. The old grid may be gone by then, so nothing reads through this pointer.
        DashLazyGrid* all = grid();
        // Started after the first list is up, so building and loading that list do not count
        // towards the stall.
        StallMeter meter;
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Free")));
        QVERIFY(d.waitFor([&] { return grid() && grid() != all; }, 10000));
        const qint64 busy = meter.longestBusyMs();
        qInfo("%d resources: longest UI-thread stall choosing a chip %lld ms", count, busy);
        // The free ones are 1, 4, 7 and so on: 30 resources give 31 / 3 = 10 of them, 6000 give
        // 6001 / 3 = 2000.
        QCOMPARE(grid()->count(), (count + 1) / 3);
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Title of r1")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Title of r4")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of r0")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of r3")));

        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Slides")));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("All")));
        QVERIFY(d.waitFor([&] { return grid() && grid()->count() == count; }, 10000));
        // The older answer arrives last.
        QVERIFY(s.backend.release());
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        // An idle client is not enough here, as a long list may still be in work on the thread
        // pool. Waiting for the pool and then processing events lets a late result reach the page,
        // where a stale list would show.
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Title of r0")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Title of old0")));
        // Judged last, so a wrong list is reported before a slow one. `busy` covers only the step
        // from the full list to the free one.
        QVERIFY2(busy < uiBudgetMs(50), qPrintable(QString::number(busy)));
    }

    // A card opens its detail sheet; closing it reloads nothing.
    void aCardOpensItsDetail() {
        // The slug holds a space and a slash: the request must carry them as %20 and %2F, so that
        // the slug stays one path segment.
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::json(list({resourceJson("fractions pack/1")})));
        s.backend.reply("GET", "/marketplace/{slug}", Reply::json(resourceJson("fractions pack/1")));
        s.open(420);
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Title of fractions pack/1")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Title of fractions pack/1")));
        QVERIFY(d.waitForRequest("GET", "/marketplace/fractions%20pack%2F1"));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Buy $4.99")), d.why());
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        QTest::qWait(50);  // checks that nothing reloads
        // The one request is the first load; the detail read has a path of its own and is not
        // counted.
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace").size(), 1);
    }
};

QUORVIN_TEST(TestMarketplacePage)
#include "test_marketplace_page.moc"
