/*
 * Opens the detail sheet from a marketplace card and checks what it shows and what its action
 * button does: buy, get for free or open the file. A purchase runs as a POST, then a fresh GET of
 * the record, then a message and the opening of the file. The tests swap the GET reply between
 * opening and buying to tell the two reads apart. Held POST replies keep a purchase running while
 * a test clicks again or closes the sheet. Opened links are recorded, so they can be counted and
 * compared.
 */
#include "marketplace_fixture.h"

#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/recording_url_launcher.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// The marketplace with one card, `detail` the record its sheet loads.
struct Detail : MarketplaceScreen {
    // Replies go in before open(), which loads the list. The card always gets the default record,
    // so anything special in `detail` can reach the sheet only through its own read.
    explicit Detail(const BackendJson& detail) {
        backend.reply("GET", "/marketplace", Reply::json({{"resources", {resourceJson("r1")}}}));
        backend.reply("GET", "/marketplace/r1", Reply::json(detail));
        open();
    }
    // True only once the action button is visible, which makes action() usable afterwards. The
    // card is looked for each time, so a test can close the sheet and call this again.
    bool openSheet() {
        ScreenDriver d = driver();
        return d.waitFor(QAccessible::Button, QStringLiteral("Title of r1")) &&
               d.click(QAccessible::Button, QStringLiteral("Title of r1")) &&
               backend.waitForRequest("GET", "/marketplace/r1") &&
               d.waitFor([this] { return modal() && !modal()->findChildren<AuthGradientButton*>().isEmpty() &&
                                         modal()->findChild<AuthGradientButton*>()->isVisible(); });
    }
    // Needs an open sheet, as modal() is used without a check, and takes the first gradient button
    // in it.
    AuthGradientButton* action() const { return modal()->findChild<AuthGradientButton*>(); }
};

// Each rating equals its index, so reviewer 0 has rating 0 and gives the star check its case
// without stars.
BackendJson reviews(int n) {
    BackendJson out = BackendJson::array();
    for (int i = 0; i < n; ++i) out.push_back({{"user", "Reviewer " + std::to_string(i)}, {"rating", i}, {"comment", "Note " + std::to_string(i)}});
    return out;
}

}  // namespace

class TestResourceDetailSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Title, meta line, rating, price, description and the first three reviews.
    void showsTheRecord() {
        Detail s(resourceJson("r1", {{"grade", "JHS 2"}, {"subject", "Science"}, {"rating_avg", 4},
                                     {"rating_count", 7}, {"description", "Forty questions & answers."},
                                     {"reviews", reviews(5)}}));
        QVERIFY(s.openSheet());
        ScreenDriver d = s.driver();
        const QStringList texts = d.names(QAccessible::StaticText);
        // The title stands twice in the window, first on the card and then in the sheet, so the
        // search starts again just past the first hit.
        const qsizetype at = texts.indexOf(QStringLiteral("Title of r1"), texts.indexOf(QStringLiteral("Title of r1")) + 1);
        QVERIFY(at > 0);
        QCOMPARE(texts.mid(at, 6), (QStringList{"Title of r1", "worksheet \u00B7 JHS 2 Science \u00B7 by Ama Mensah",
                                                "4.0 (7)", "$4.99", "Forty questions & answers.", "Reviews"}));
        QCOMPARE(texts.mid(at + 6, 6), (QStringList{"Reviewer 0", "Note 0", "Reviewer 1", "Note 1", "Reviewer 2", "Note 2"}));
        // No stars for a rating of 0, one per point otherwise.
        QCOMPARE(s.action()->label(), QStringLiteral("Buy $4.99"));
        // Of the three reviews on show, with ratings 0, 1 and 2, just the last two have a star row
        // with any width.
        const QList<QWidget*> all = s.modal()->findChildren<QWidget*>();
        QCOMPARE(std::count_if(all.begin(), all.end(), [](QWidget* w) {
                     return w->accessibleName().endsWith(QLatin1String(" stars")) && w->width() > 0;
                 }), 2);
    }

    void theActionFollowsTheRecord_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("rating");
        QTest::newRow("free") << QByteArray(R"({"is_free":true,"price_cents":0})") << "Get for free" << "4.5 (2)";
        // The average of 4.5 stays in the record, but the count of 0 is what decides.
        QTest::newRow("paid") << QByteArray(R"({"rating_count":0})") << "Buy $4.99" << "No ratings";
        // Owning it comes before its price: a purchased record offers the file even when it is
        // free.
        QTest::newRow("purchased and free") << QByteArray(R"({"purchased":true,"is_free":true})") << "Open file"
                                            << "4.5 (2)";
        QTest::newRow("no grade, subject or seller") << QByteArray(R"({"seller":null,"rating_avg":4.25})")
                                                     << "Buy $4.99" << "4.25 (2)";
    }
    void theActionFollowsTheRecord() {
        QFETCH(QByteArray, extra);
        QFETCH(QString, label);
        QFETCH(QString, rating);
        Detail s(resourceJson("r1", BackendJson::parse(extra.toStdString())));
        QVERIFY(s.openSheet());
        ScreenDriver d = s.driver();
        QCOMPARE(s.action()->label(), label);
        QVERIFY(d.has(QAccessible::StaticText, rating));
        // currentDataTag() is a plain C string, so the QByteArray makes this compare the text and
        // not the pointers. Empty grade and subject leave their separating spaces behind, three in
        // a row between the dots.
        if (QTest::currentDataTag() == QByteArray("no grade, subject or seller"))
            QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("worksheet \u00B7   \u00B7 by Creator")));
    }

    // Getting it: the button turns, the record is read again, the message
    // follows the reloaded record and the file opens.
    void gettingIt_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("message");
        QTest::newRow("free") << true << "Added to your library.";
        QTest::newRow("paid") << false << "Purchase complete!";
    }
    void gettingIt() {
        QFETCH(bool, free);
        QFETCH(QString, message);
        Detail s(resourceJson("r1", {{"is_free", free}}));
        QVERIFY(s.openSheet());
        // Held, so that the button can be checked while the purchase is still running.
        s.backend.reply("POST", "/marketplace/r1/purchase",
                        Reply::json({{"file_url", "https://files.example.com/r1.pdf"}}).hold());
        // Replaces the first record only now that the sheet has read it; the read after the
        // purchase gets this one, with `purchased` set.
        s.backend.reply("GET", "/marketplace/r1",
                        Reply::json(resourceJson("r1", {{"is_free", free}, {"purchased", true},
                                                        {"file_url", "https://files.example.com/r1.pdf"}})));
        ScreenDriver d = s.driver();
        QTest::mouseClick(s.action(), Qt::LeftButton);
        auto req = d.waitForRequest("POST", "/marketplace/r1/purchase");
        QVERIFY(req);
        QVERIFY(req->body.isEmpty());
        QVERIFY(s.action()->loading());
        QTest::mouseClick(s.action(), Qt::LeftButton);  // no second purchase
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        // The message comes after the second read, so the label and the button's state can be
        // checked right away without another wait.
        QVERIFY(d.waitFor([&] { return s.snack() == message; }));
        QVERIFY(!s.action()->loading());
        QCOMPARE(s.action()->label(), QStringLiteral("Open file"));
        QCOMPARE(openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://files.example.com/r1.pdf"))});
        QCOMPARE(s.backend.requestsTo("POST", "/marketplace/r1/purchase").size(), 1);
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace/r1").size(), 2);
        // "Open file" opens it again, with no message of its own.
        QTest::mouseClick(s.action(), Qt::LeftButton);
        QCOMPARE(openedUrls().size(), 2);
    }

    // A reload that fails keeps the record; the message still follows, and a
    // reply without a file opens nothing.
    void aFailedReloadKeepsTheRecord() {
        Detail s(resourceJson("r1", {{"is_free", true}}));
        QVERIFY(s.openSheet());
        // The purchase succeeds but names no file, and the read after it fails.
        s.backend.reply("POST", "/marketplace/r1/purchase", Reply::json({{"ok", true}}));
        s.backend.reply("GET", "/marketplace/r1", Reply::message(500, "Down"));
        ScreenDriver d = s.driver();
        QTest::mouseClick(s.action(), Qt::LeftButton);
        QVERIFY(d.waitFor([&] { return s.snack() == QStringLiteral("Added to your library."); }));
        // Still the old label, because `purchased` would have come from the read that failed.
        QCOMPARE(s.action()->label(), QStringLiteral("Get for free"));
        QVERIFY(!s.action()->loading());
        QVERIFY(openedUrls().isEmpty());
    }

    void refusalsAreTheServersMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("402") << 402 << "Top up your wallet first.";
        QTest::newRow("502") << 502 << "Payments are down.";
        QTest::newRow("409") << 409 << "You already own this.";
    }
    void refusalsAreTheServersMessage() {
        QFETCH(int, status);
        QFETCH(QString, message);
        Detail s(resourceJson("r1"));
        QVERIFY(s.openSheet());
        s.backend.reply("POST", "/marketplace/r1/purchase", Reply::message(status, message));
        QTest::mouseClick(s.action(), Qt::LeftButton);
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor([&] { return s.snack() == message; }));
        QVERIFY(shownSnack(s.window.get())->options().background == std::nullopt);
        QVERIFY(!s.action()->loading());
        QCOMPARE(s.action()->label(), QStringLiteral("Buy $4.99"));
        // A refused purchase does not read the record again, and the sheet stays open for another
        // try.
        QCOMPARE(s.backend.requestsTo("GET", "/marketplace/r1").size(), 1);
        QVERIFY(s.modal());
    }

    // `purchased` makes the button "Open file", but the default record has no `file_url`. The
    // click must then do nothing at all, without even a message.
    void aPurchasedResourceWithoutFileOpensNothing() {
        Detail s(resourceJson("r1", {{"purchased", true}}));
        QVERIFY(s.openSheet());
        QTest::mouseClick(s.action(), Qt::LeftButton);
        QTest::qWait(50);  // checks that nothing opens
        QVERIFY(openedUrls().isEmpty());
        QVERIFY(s.snack().isEmpty());
    }

    // Closed and opened again while the purchase runs: Buy stays busy and
    // sends no second purchase; the answer still reaches the user, in the
    // window, with its file, and the sheet opened again reads the record.
    void aPurchaseOutlivesItsSheet() {
        Detail s(resourceJson("r1"));
        QVERIFY(s.openSheet());
        const QString file = QStringLiteral("https://files.example.com/r1.pdf");
        // Held while the sheet is closed and opened again, so the purchase stays unanswered all
        // that time.
        s.backend.reply("POST", "/marketplace/r1/purchase", Reply::json({{"file_url", file.toStdString()}}).hold());
        ScreenDriver d = s.driver();
        QTest::mouseClick(s.action(), Qt::LeftButton);
        QVERIFY(d.waitForRequest("POST", "/marketplace/r1/purchase"));
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        // The reopened sheet already reads a purchased record, so the busy button below can come
        // only from the running purchase and not from the record.
        s.backend.reply("GET", "/marketplace/r1",
                        Reply::json(resourceJson("r1", {{"purchased", true}, {"file_url", file.toStdString()}})));
        QVERIFY(s.openSheet());
        QVERIFY(s.action()->loading());
        QTest::mouseClick(s.action(), Qt::LeftButton);
        // The keyboard must not start a second purchase either.
        QVERIFY(d.press(Qt::Key_Return));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return s.snack() == QStringLiteral("Purchase complete!"); }, 5000));
        QCOMPARE(openedUrls(), QList<QUrl>{QUrl(file)});
        // Waited for, as the message may come before the reopened sheet has its new state.
        QVERIFY(d.waitFor([&] { return !s.action()->loading() && s.action()->label() == QStringLiteral("Open file"); }));
        QCOMPARE(s.backend.requestsTo("POST", "/marketplace/r1/purchase").size(), 1);

        // Closed for good: a refusal is still heard.
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        // Back to a record that is not purchased, so the sheet offers to buy again.
        s.backend.reply("GET", "/marketplace/r1", Reply::json(resourceJson("r1")));
        QVERIFY(s.openSheet());
        s.backend.reply("POST", "/marketplace/r1/purchase", Reply::message(402, "Card declined.").hold());
        QTest::mouseClick(s.action(), Qt::LeftButton);
        QVERIFY(d.waitForRequest("POST", "/marketplace/r1/purchase"));
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return s.snack() == QStringLiteral("Card declined."); }));
        // The one file is from the first purchase; the refusal opened nothing.
        QCOMPARE(openedUrls().size(), 1);
    }

    // A failed read says so with "Retry", which reads the record again.
    void aFailedLoadSaysSoWithRetry() {
        MarketplaceScreen s;
        s.backend.reply("GET", "/marketplace", Reply::json({{"resources", {resourceJson("r1")}}}));
        s.backend.reply("GET", "/marketplace/r1", Reply::message(404, "No such resource."));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Title of r1")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Title of r1")));
        // The sheet has wording of its own for a failed read and does not pass the text of the 404
        // to a snack.
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Could not load")), d.why());
        QVERIFY(s.snack().isEmpty());

        // "Retry" reads the record again.
        s.backend.reply("GET", "/marketplace/r1", Reply::json(resourceJson("r1")));
        // Pressed the screen reader's way, as a click while the sheet still opens may be missed.
        QVERIFY(d.activate(QAccessible::Button, QStringLiteral("Retry")));
        // Two reads: the failed one and the one from "Retry". Waiting for the second one first
        // tells a missed press from a record that does not show.
        QVERIFY(d.waitFor([&] { return s.backend.requestsTo("GET", "/marketplace/r1").size() == 2; }));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Buy $4.99")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
    }
};

QUORVIN_TEST(TestResourceDetailSheet)
#include "test_resource_detail_sheet.moc"
