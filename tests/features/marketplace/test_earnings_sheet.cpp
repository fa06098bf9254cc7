/*
 * Opens the creator earnings sheet from the marketplace screen and checks its text against canned
 * server replies. The screen tests register their replies before open(), go through openEarnings()
 * and read the sheet by its accessible names, so they depend on wording and order rather than on
 * widgets. The sheet reads the earnings first and the listings second, and the failure rows pin
 * that order by counting requests. The rounding test needs no screen and calls keptPercent()
 * directly.
 */
#include "marketplace_fixture.h"

#include "features/marketplace/presentation/widgets/earnings_sheet.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// Returns false at the first step that fails and skips the rest. The heading also stands over a
// failed read, so true means that the sheet is open, not that its figures arrived.
bool openEarnings(MarketplaceScreen& s) {
    ScreenDriver d = s.driver();
    return d.waitFor(QAccessible::Button, QStringLiteral("Earnings")) &&
           d.click(QAccessible::Button, QStringLiteral("Earnings")) &&
           d.waitFor(QAccessible::StaticText, QStringLiteral("Creator Earnings"));
}

}  // namespace

class TestEarningsSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheTotalsAndTheFirstSixListings() {
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::json({{"resources", BackendJson::array()}}));
        // Cents become dollars without a thousands separator, 250075 giving "$2500.75", and a
        // commission rate of 0.3 leaves the creator 70%.
        s.backend.reply("GET", "/marketplace/earnings",
                        Reply::json({{"earned_cents", 250075}, {"available_cents", 123456}, {"sales_count", 41},
                                     {"commission_rate", 0.3}}));
        BackendJson mine = BackendJson::array();
        // m0 keeps the default price of 499 cents, yet its row must read "Free", so the flag
        // outranks the price. m1 keeps the default 12 sales and turns 250 cents into "$2.50".
        mine.push_back(resourceJson("m0", {{"is_free", true}, {"sales_count", 3}}));
        mine.push_back(resourceJson("m1", {{"price_cents", 250}}));
        // Adds m2 to m7, which makes eight: the heading counts them all, while the rows stop after
        // the sixth, m5.
        for (int i = 2; i < 8; ++i) mine.push_back(resourceJson("m" + std::to_string(i)));
        s.backend.reply("GET", "/marketplace/mine", Reply::json({{"resources", mine}}));
        s.open();
        QVERIFY(openEarnings(s));
        ScreenDriver d = s.driver();
        const QStringList texts = d.names(QAccessible::StaticText);
        // The names cover the whole window, so the comparison starts at the sheet's heading and
        // leaves out the page behind it.
        const qsizetype at = texts.indexOf(QStringLiteral("Creator Earnings"));
        QCOMPARE(texts.mid(at, 11),
                 (QStringList{"Creator Earnings", "Available balance", "$1234.56",
                              "Total earned $2500.75 \u00B7 41 sales \u00B7 you keep 70%", "Your listings (8)",
                              "Title of m0", "3 sold", "Free", "Title of m1", "12 sold", "$2.50"}));
        QVERIFY(texts.contains(QStringLiteral("Title of m5")));
        QVERIFY(!texts.contains(QStringLiteral("Title of m6")));
        QVERIFY(!texts.contains(QStringLiteral("You haven\u2019t published any resources yet.")));
        const auto earnings = s.backend.requestsTo("GET", "/marketplace/earnings");
        const auto listings = s.backend.requestsTo("GET", "/marketplace/mine");
        QCOMPARE(earnings.size(), 1);
        QCOMPARE(listings.size(), 1);
    }

    // Replies with nothing in them show the zero view.
    void emptyRepliesShowTheZeroView() {
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::json({{"resources", BackendJson::array()}}));
        // An object without its fields is a valid reply: missing amounts count as 0, a missing
        // rate gives a kept share of 80%, and missing "resources" is an empty list.
        s.backend.reply("GET", "/marketplace/earnings", Reply::json(BackendJson::object()));
        s.backend.reply("GET", "/marketplace/mine", Reply::json(BackendJson::object()));
        s.open();
        QVERIFY(openEarnings(s));
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::StaticText, QStringLiteral("You haven\u2019t published any resources yet.")));
        const QStringList texts = d.names(QAccessible::StaticText);
        const qsizetype at = texts.indexOf(QStringLiteral("Creator Earnings"));
        QCOMPARE(texts.mid(at, 6),
                 (QStringList{"Creator Earnings", "Available balance", "$0.00",
                              "Total earned $0.00 \u00B7 0 sales \u00B7 you keep 80%", "Your listings (0)",
                              "You haven\u2019t published any resources yet."}));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(s.snack().isEmpty());
    }

    // Either read failing says so with "Retry" and shows no figures; the
    // listings wait for the earnings. "Retry" reads both again.
    void aFailureSaysSoWithRetry_data() {
        QTest::addColumn<int>("earningsStatus");
        QTest::addColumn<int>("mineStatus");
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<QString>("message");
        // Listings requests expected before "Retry": 0 when the earnings read fails, since the
        // listings are asked for only after it succeeds.
        QTest::addColumn<int>("mineRequests");
        const QByteArray one = R"({"resources":[{"slug":"x","title":"X"}]})";
        const QString down = QStringLiteral("Down");
        QTest::newRow("earnings fail") << 500 << 200 << one << down << 0;
        QTest::newRow("listings fail") << 200 << 500 << one << down << 1;
        // Status 200, but the list holds a number where a resource object belongs. The whole reply
        // counts as failed, and with no server message to show, the general one appears.
        QTest::newRow("listings malformed") << 200 << 200 << QByteArray(R"({"resources":[1]})")
                                            << QStringLiteral("Something went wrong on our end. Please try again shortly.") << 1;
    }
    void aFailureSaysSoWithRetry() {
        QFETCH(int, earningsStatus);
        QFETCH(int, mineStatus);
        QFETCH(QByteArray, mine);
        QFETCH(QString, message);
        QFETCH(int, mineRequests);
        const QByteArray figures = R"({"available_cents":900,"commission_rate":0.5})";
        const QByteArray one = R"({"resources":[{"slug":"x","title":"X"}]})";
        const auto reply = [](int status, const QByteArray& body) {
            return status == 200 ? Reply::raw(200, "application/json", body) : Reply::message(status, "Down");
        };
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::json({{"resources", BackendJson::array()}}));
        s.backend.reply("GET", "/marketplace/earnings", reply(earningsStatus, figures));
        s.backend.reply("GET", "/marketplace/mine", reply(mineStatus, mine));
        s.open();
        QVERIFY(openEarnings(s));
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, message), d.why());
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Retry")));
        const QStringList texts = d.names(QAccessible::StaticText);
        const QStringList sheet = texts.mid(texts.indexOf(QStringLiteral("Creator Earnings")));
        // "$9.00" is what 900 cents would show. In the two rows where the earnings arrive and the
        // listings fail, it must stay hidden too.
        for (const char* notSent : {"Available balance", "$0.00", "$9.00", "Your listings (0)",
                                    "You haven\u2019t published any resources yet."})
            QVERIFY2(!sheet.contains(QString::fromUtf8(notSent)), notSent);
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace/mine").size(), mineRequests);
        QVERIFY(s.snack().isEmpty());

        // These replace the earlier replies and must be in place before the click, because "Retry"
        // reads from them.
        s.backend.reply("GET", "/marketplace/earnings", Reply::raw(200, "application/json", figures));
        s.backend.reply("GET", "/marketplace/mine", Reply::raw(200, "application/json", one));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Your listings (1)")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("$9.00")));
        QVERIFY(!d.has(QAccessible::StaticText, message));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        // One read at opening and one from "Retry", even in the rows where only the listings had
        // failed.
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace/earnings").size(), 2);
    }

    // The kept share is 100 * (1 - rate), rounded: 0.125 leaves 87.5, which becomes 88. The huge
    // rate checks the lower bound, where the result stops at -1000000000 instead of overflowing an
    // int.
    void keptShareRoundsHalvesAway_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("kept");
        QTest::newRow("0.2") << 0.2 << 80;
        QTest::newRow("0.15") << 0.15 << 85;
        QTest::newRow("0.125") << 0.125 << 88;
        QTest::newRow("0.3") << 0.3 << 70;
        QTest::newRow("0") << 0.0 << 100;
        QTest::newRow("absurd") << 1e300 << -1000000000;
    }
    void keptShareRoundsHalvesAway() {
        QFETCH(double, rate);
        QFETCH(int, kept);
        QCOMPARE(keptPercent(rate), kept);
    }
};

QUORVIN_TEST(TestEarningsSheet)
#include "test_earnings_sheet.moc"
