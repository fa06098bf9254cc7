/*
 * Drives the plan sheet of the classes screen against a scripted backend and checks what it lists,
 * what it sends and when it closes. Tests build a Sheet, script the replies that matter before the
 * request for them is made, then act through a ScreenDriver or click straight on the buttons. A
 * reply marked hold() stays unanswered until release(), and that gap is where the busy state is
 * checked. Checks that nothing was opened or shown come after a wait for the reply to be handled,
 * since earlier they would pass for nothing.
 */
#include "billing_fixture.h"

#include "core/network/api_client.h"
#include "core/session/accessibility_cubit.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/theme_values.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/recording_url_launcher.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// My classes on the free plan with the upgrade sheet opened from "Upgrade".
struct Sheet : MyClassesScreen {
    Sheet() : MyClassesScreen(entitlementsJson({"B4"}, 1, false)) {}
    // Stops at the first step that fails and returns false. The last wait is for the Teacher Plus
    // button, so this only suits tests whose plans reply holds that plan; the others click
    // "Upgrade" themselves.
    bool openSheet() {
        ScreenDriver d = driver();
        return d.waitFor(QAccessible::Button, QStringLiteral("Upgrade")) &&
               d.click(QAccessible::Button, QStringLiteral("Upgrade")) &&
               d.waitFor(QAccessible::Button, QStringLiteral("Choose Teacher Plus"));
    }
    // Looked up afresh on each call, and null once the sheet has closed, which is how tests see
    // that it went.
    ui::Modal* modal() const { return ui::OverlayHost::of(window.get())->topModal(); }
    // In the order of the plan rows: index 0 is Teacher Plus and index 1 Teacher Pro with the
    // fixture's plans. The pointers belong to the open sheet, so fetch them again after it is
    // closed and reopened. Empty when no sheet is open.
    QList<AuthGradientButton*> chooseButtons() const {
        return modal() ? modal()->findChildren<AuthGradientButton*>() : QList<AuthGradientButton*>();
    }
    ui::SnackBar* snack() const { return shownSnack(window.get()); }
};

}  // namespace

// Qt Test runs a slot once per row when a slot of the same name ending in _data exists; the names
// and types in QFETCH must match its columns. QVERIFY and QCOMPARE return from the slot on
// failure, so a check for null has to stand before the pointer is used.
class TestUpgradeSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the paid plans, in the server's order, with their classes and prices.
    void listsThePaidPlans() {
        Sheet s;
        QVERIFY(s.openSheet());
        ScreenDriver d = s.driver();
        const QStringList texts = d.names(QAccessible::StaticText);
        QVERIFY(texts.contains(QStringLiteral("Your free plan covers one class. Pick a plan to teach more.")));
        const qsizetype plus = texts.indexOf(QStringLiteral("Teacher Plus"));
        QVERIFY(plus >= 0);
        // Seven texts from the first plan's name cover its name, classes, price and button word,
        // then the second plan's name, classes and price. The run ends just before the second
        // "Choose".
        QCOMPARE(texts.mid(plus, 7), (QStringList{"Teacher Plus", "1 classes", "$12.50/mo", "Choose", "Teacher Pro",
                                                  "Unlimited classes", "$120.00/yr"}));
        // Compares whole texts, so the sentence about "Your free plan" does not count as a match.
        QVERIFY(!texts.contains(QStringLiteral("Free")));
        QCOMPARE(s.chooseButtons().size(), 2);
        QCOMPARE(s.modal()->accessibleName(), QStringLiteral("Upgrade to add more classes"));
        // Each "Choose" is named with its plan.
        QCOMPARE(d.names(QAccessible::Button).filter(QStringLiteral("Choose")),
                 (QStringList{"Choose Teacher Plus", "Choose Teacher Pro"}));
    }

    // "Choose" is never cut: at 1.4 the button grows with its word.
    void chooseIsWholeAtEveryTextScale_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.4") << 1.4;
    }
    void chooseIsWholeAtEveryTextScale() {
        QFETCH(double, scale);
        Sheet s;
        // Set before the sheet opens, so its rows are built and measured at this scale.
        AccessibilityCubit::instance().setTextScale(scale);
        QVERIFY(s.openSheet());
        // Lets pending layout work run before any widths are read.
        QCoreApplication::processEvents();
        for (AuthGradientButton* b : s.chooseButtons()) {
            auto* word = b->findChild<ui::Label*>();
            QVERIFY(word);
            // One line with the full word: wrapping would give more lines and cutting would change
            // the text.
            QCOMPARE(word->shownLines(), QStringList{"Choose"});
            QVERIFY(b->width() >= 104);
            // Both sides are in the row's coordinates and right() is the last pixel inside. In a
            // row 400 wide the limit is 399, so a button 104 wide may start at 296 at the latest.
            QVERIFY2(b->geometry().right() <= b->parentWidget()->rect().right(), "inside its row");
        }
    }

    // Both bodies are successful answers with nothing to sell, so the sheet must show neither
    // plans nor an error.
    void noPaidPlansShowNoRows_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("only free") << QByteArray(R"({"plans":[{"slug":"free","name":"Free","price_cents":0}]})");
        QTest::newRow("no plans key") << QByteArray("{}");
    }
    void noPaidPlansShowNoRows() {
        QFETCH(QByteArray, body);
        Sheet s;
        // Scripted before the click, because opening the sheet is what asks for the plans.
        s.backend.reply("GET", "/billing/plans", Reply::raw(200, "application/json", body));
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Upgrade")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Upgrade")));
        // The request is awaited first: before loading has begun there may be no "Loading" bar
        // either, and the next wait could end too soon.
        QVERIFY(d.waitForRequest("GET", "/billing/plans"));
        QVERIFY(d.waitFor([&] { return !d.has(QAccessible::ProgressBar, QStringLiteral("Loading")); }));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Upgrade to add more classes")));
        QVERIFY(s.chooseButtons().isEmpty());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(!s.snack());
    }

    // A failed read says so with the server's message and "Retry", never an
    // empty list; "Retry" reads the plans again.
    void aFailedLoadSaysSoWithRetry() {
        Sheet s;
        s.backend.reply("GET", "/billing/plans", Reply::message(503, "Maintenance"));
        ScreenDriver d = s.driver();
        QVERIFY(d.waitFor(QAccessible::Button, QStringLiteral("Upgrade")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Upgrade")));
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Retry")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Maintenance")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Upgrade to add more classes")));
        QVERIFY(s.chooseButtons().isEmpty());
        QVERIFY(!s.snack());

        // Replaces the failing reply for the next read and holds it, so the loading state can be
        // looked at before the plans arrive.
        s.backend.reply("GET", "/billing/plans",
                        Reply::json({{"plans", {{{"slug", "plus"}, {"name", "Teacher Plus"}, {"price_cents", 1250}}}}}).hold());
        // Pressed the screen reader's way: a mouse click that lands while the
        // sheet is still opening is sometimes not taken (see the report).
        QVERIFY(d.activate(QAccessible::Button, QStringLiteral("Retry")));
        // The retry has reached the backend once it is held, so the count of two below means the
        // failed read plus this one.
        QVERIFY(s.backend.waitForHeld(1));
        QCOMPARE(s.backend.requestsTo("GET", "/billing/plans").size(), 2);
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // The old error has to go as soon as the retry starts, not when its answer comes.
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Maintenance")));
        QVERIFY(s.backend.release());
        QVERIFY2(d.waitFor(QAccessible::Button, QStringLiteral("Choose Teacher Plus")), d.why());
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Maintenance")));
    }

    // "Choose" asks for a checkout, turns while it runs, hands the page to the
    // browser and closes the sheet; the screen below does not reload.
    void choosingOpensThePaymentPage() {
        Sheet s;
        // Held so that the busy button and the second click can be checked before the answer
        // closes the sheet.
        s.backend.reply("POST", "/billing/checkout", Reply::json({{"url", "https://pay.example.com/c/42"}}).hold());
        QVERIFY(s.openSheet());
        ScreenDriver d = s.driver();
        QList<AuthGradientButton*> buttons = s.chooseButtons();
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        auto req = d.waitForRequest("POST", "/billing/checkout");
        QVERIFY(req);
        // Pro is the second row, so this also shows that a button sends the plan of its own row.
        QCOMPARE(req->json(), BackendJson({{"plan", "pro"}, {"provider", "paystack"}}));
        QVERIFY(buttons[1]->loading());
        QVERIFY(!buttons[0]->loading());
        QTest::mouseClick(buttons[1], Qt::LeftButton);  // inert while it runs
        QVERIFY(s.backend.release());
        // The buttons go with the sheet, so they are not touched after this wait.
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        QCOMPARE(openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://pay.example.com/c/42"))});
        // Still one, although the button was clicked twice.
        QCOMPARE(s.backend.requestsTo("POST", "/billing/checkout").size(), 1);
        // The one read is from opening the screen; a reload after the checkout would make it two.
        QCOMPARE(s.backend.requestsTo("GET", "/billing/me").size(), 1);
    }

    // Every other outcome leaves the sheet open with its button live again;
    // refusals are red messages.
    void outcomesThatKeepTheSheetOpen_data() {
        // An empty message means that no snack bar may appear. A 502 gets the app's own wording in
        // place of the server's, while the 500 and 422 rows show the server's message, or a
        // general one when the body has none. The 200 rows carry no address that may be opened:
        // missing, empty, of the wrong scheme, or malformed by a space in the host and a bad
        // percent escape.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("502") << 502 << QByteArray(R"({"message":"No payment provider is configured."})")
                             << QStringLiteral("Payments aren\u2019t configured yet \u2014 an admin must add a "
                                               "Paystack/Stripe key.");
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message":"Gateway timeout at provider"})")
                                            << "Gateway timeout at provider";
        QTest::newRow("500 without one") << 500 << QByteArray("{}")
                                         << "Something went wrong on our end. Please try again shortly.";
        QTest::newRow("422") << 422 << QByteArray(R"({"message":"The selected plan is invalid."})")
                             << "The selected plan is invalid.";
        QTest::newRow("no url") << 200 << QByteArray(R"({"reference":"x"})") << QString();
        QTest::newRow("empty url") << 200 << QByteArray(R"({"url":""})") << QString();
        QTest::newRow("url not https") << 200 << QByteArray("{\"url\":\"ftp://pay.example.com/x\"}") << QString();
        QTest::newRow("url not a url") << 200 << QByteArray("{\"url\":\"https://exa mple.com/%zz\"}") << QString();
    }
    void outcomesThatKeepTheSheetOpen() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Sheet s;
        s.backend.reply("POST", "/billing/checkout", Reply::raw(status, "application/json", body));
        QVERIFY(s.openSheet());
        ScreenDriver d = s.driver();
        QList<AuthGradientButton*> buttons = s.chooseButtons();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(d.waitForRequest("POST", "/billing/checkout"));
        // The end of the busy state marks the answer as handled; only then do the checks below
        // mean anything.
        QVERIFY(d.waitFor([&] { return !buttons[0]->loading(); }));
        QVERIFY(s.modal());
        QVERIFY(openedUrls().isEmpty());
        if (message.isEmpty()) {
            QVERIFY(!s.snack());
        } else {
            QVERIFY(s.snack());
            QCOMPARE(s.snack()->message(), message);
            // Asked for in the danger red; painted in the nearest red white text reads on.
            QCOMPARE(*s.snack()->options().background, QColor(0xFFF44336));
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            QVERIFY(ui::contrastRatio(s.snack()->foreground(), s.snack()->background()) >= 4.5);
        }
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(d.waitForRequest("POST", "/billing/checkout"));
    }

    // Two plans may check out at once; each button turns until its own ends.
    void eachPlanTurnsForItsOwnCheckout() {
        Sheet s;
        // An empty address ends a checkout without closing the sheet, so both buttons are still
        // there to compare after the first one ends.
        s.backend.reply("POST", "/billing/checkout", Reply::json({{"url", ""}}).hold());
        QVERIFY(s.openSheet());
        QList<AuthGradientButton*> buttons = s.chooseButtons();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QVERIFY(s.backend.waitForRequestCount(4));  // /billing/me, /billing/plans and two checkouts
        QVERIFY(s.backend.waitForHeld(2));
        QVERIFY(buttons[0]->loading() && buttons[1]->loading());
        // The second plan's checkout ends first.
        const QList<RecordedRequest> held = s.backend.held();
        // The two requests may arrive in either order, so the body decides. If held[0] is for
        // "plus", the second plan's request is at index 1; otherwise it is at 0.
        const int second = held[0].json()->value("plan", "") == "plus" ? 1 : 0;
        QVERIFY(s.backend.release(second));
        QVERIFY(s.driver().waitFor([&] { return !buttons[1]->loading(); }));
        QVERIFY(buttons[0]->loading());
        QVERIFY(s.backend.release());
        QVERIFY(s.driver().waitFor([&] { return !buttons[0]->loading(); }));
    }

    // Closed and opened again while a checkout runs: that plan's "Choose"
    // is busy and sends nothing more until the first checkout has ended.
    void oneCheckoutPerPlanAcrossReopening() {
        Sheet s;
        // A refusal keeps the sheet open when the checkout ends, so its button can be seen to come
        // back to life.
        s.backend.reply("POST", "/billing/checkout", Reply::message(400, "Try later.").hold());
        QVERIFY(s.openSheet());
        QTest::mouseClick(s.chooseButtons()[0], Qt::LeftButton);
        QVERIFY(s.backend.waitForRequest("POST", "/billing/checkout"));
        ScreenDriver d = s.driver();
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        QVERIFY(s.openSheet());
        // These are the new sheet's buttons. The first is busy from the start, so the running
        // checkout has to be remembered beyond the life of the sheet that began it.
        QList<AuthGradientButton*> buttons = s.chooseButtons();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons[0]->loading());
        QVERIFY(!buttons[1]->loading());
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(s.backend.release());
        QVERIFY(d.waitFor([&] { return !buttons[0]->loading(); }, 5000));
        QCOMPARE(s.backend.requestsTo("POST", "/billing/checkout").size(), 1);
        // Once it has ended, the plan can be chosen again.
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(s.backend.waitForRequestCount(int(s.backend.requests().size()) + 1));
        // The first checkout and the one just made; the click on the busy button added none.
        QCOMPARE(s.backend.requestsTo("POST", "/billing/checkout").size(), 2);
    }

    // Closed while the checkout runs: the answer opens nothing.
    void dismissedWhileCheckingOut() {
        Sheet s;
        // A valid address, which would open the browser if the sheet were still there.
        s.backend.reply("POST", "/billing/checkout", Reply::json({{"url", "https://pay.example.com/x"}}).hold());
        QVERIFY(s.openSheet());
        QTest::mouseClick(s.chooseButtons()[0], Qt::LeftButton);
        QVERIFY(s.backend.waitForRequest("POST", "/billing/checkout"));
        ScreenDriver d = s.driver();
        QVERIFY(d.press(Qt::Key_Escape));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        QVERIFY(s.backend.release());
        // First the backend has to finish answering, then the client has to have no call left.
        // Without both waits the checks below could run before the answer was handled.
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(openedUrls().isEmpty());
        QVERIFY(!s.snack());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
QUORVIN_TEST(TestUpgradeSheet)
#include "test_upgrade_sheet.moc"
