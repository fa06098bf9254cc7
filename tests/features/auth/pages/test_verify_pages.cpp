/*
 * Drives the e-mail and phone code pages from opening to landing, with scripted replies and a
 * countdown that the tests move by hand. A test registers its replies and signs a user in before
 * it opens the route, because the pages may ask for a code as soon as they open. The verified
 * flags in the server's answer then decide where the user goes next. Countdown steps go through
 * `app.timers`, while requests and alerts are waited for in real time.
 */
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/pages/verify_email_page.h"
#include "features/auth/presentation/pages/verify_phone_page.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "support/app_window.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

const QString kNetwork = QStringLiteral("Network error — check your connection and try again.");
// A plain C string fits the QString column too, since the row's `<<` operator converts it.
const char* kWrong = "That code is not valid. Check it and try again.";

// The verify replies carry the user under a "user" key; the double braces make an object with that
// one pair, not an array.
BackendJson userReply(const BackendJson& user) { return {{"user", user}}; }

}  // namespace

// userJson takes the role, then the e-mail flag, then the phone flag; the flags a test signs in
// with and those in its reply are often different on purpose.
class TestVerifyPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reaches the page by way of the home route, then checks that opening it sends one request and
    // that a failed request stays silent.
    void emailCheckOpensWithOneCodeRequest() {
        AppWindow app;
        // A failure is scripted so that the empty alert list at the end means something; with a
        // success there would be nothing to hide.
        app.backend.reply("POST", "/auth/email/send-otp", Reply::message(500, "Mail is down."));
        app.signIn(userJson("teacher", false, false));
        // The gate sends the user here from the home of the role.
        app.go(QStringLiteral("/teacher"));
        QCOMPARE(app.router().location(), QStringLiteral("/verify-email"));
        ScreenDriver screen(&app.window, &app.backend);
        const auto req = screen.waitForRequest("POST", "/auth/email/send-otp");
        QVERIFY2(req, screen.why());
        // This request has no body at all, unlike the phone one, which sends "{}" when the user
        // already has a number.
        QVERIFY(req->body.isEmpty());
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  04:59"));
        // Moves the countdown by one second without waiting: 04:59 becomes 04:58.
        app.timers->advance(1000);
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  04:58"));
        QTest::qWait(100);  // checks that nothing more is sent or shown
        // One request, and its failure shows nothing.
        QCOMPARE(app.backend.requestsTo("POST", "/auth/email/send-otp").size(), 1);
        // Checked after the real-time wait, which gives the failed reply time to arrive and show
        // something if it were going to.
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{});
        // The address shows; it is never sent.
        QVERIFY(screen.names(QAccessible::StaticText).join('|').contains("ama@school.test"));
    }

    // Checks the focus first and then proves it with keys sent to whatever widget holds it.
    void emailCheckPutsTheFocusInTheFirstCodeBox() {
        AppWindow app;
        app.backend.reply("POST", "/auth/email/send-otp", Reply::json({{"message", "sent"}}));
        app.signIn(userJson("teacher", false, false));
        app.go(QStringLiteral("/verify-email"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(screen.waitFor([] {
            // Null while no widget has the focus, which can be the case until the window and page
            // have settled.
            QWidget* f = QApplication::focusWidget();
            return f && f->accessibleName() == QLatin1String("Digit 1 of 6");
        }, 2000), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QStringLiteral("none")));
        // Typing goes straight into the code.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        // The focus is looked up again for each key because a digit moves it on: 1 goes into the
        // first box, 2 into the second, and the third is left waiting.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Digit 3 of 6"));
    }

    void emailCheckMovesOn_data() {
        QTest::addColumn<bool>("phoneVerified");
        QTest::addColumn<QString>("lands");
        QTest::newRow("phone verified") << true << "/student";
        QTest::newRow("phone to verify") << false << "/verify-phone";
    }
    // The user signs in with both flags false and the reply changes them, so where the page lands
    // depends on the answer and not on the old session.
    void emailCheckMovesOn() {
        QFETCH(bool, phoneVerified);
        QFETCH(QString, lands);
        AppWindow app(420);
        app.backend.reply("POST", "/auth/email/send-otp", Reply::json({{"message", "sent"}}));
        // Needed for the row that goes on to the phone check, which asks for its own code on
        // opening.
        app.backend.reply("POST", "/auth/phone/send-otp", Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", "/auth/email/verify", Reply::json(userReply(userJson("student", true, phoneVerified))));
        app.signIn(userJson("student", false, false));
        app.go(QStringLiteral("/verify-email"));
        ScreenDriver screen(&app.window, &app.backend);
        // A pasted code goes without a tap.
        QVERIFY2(pasteInto(screen, "Digit 1 of 6", "123456"), screen.why());
        const auto req = screen.waitForRequest("POST", "/auth/email/verify");
        QVERIFY2(req, screen.why());
        // Compared byte for byte: the six digits travel as one string, so leading zeros would
        // survive.
        QCOMPARE(req->body, QByteArray(R"({"code":"123456"})"));
        QVERIFY2(screen.waitFor([&] { return app.router().location() == lands; }), qPrintable(app.router().location()));
        QVERIFY(SessionCubit::instance().state().emailVerified());
        // Both flags are taken from the answer, including a phone flag that stays false.
        QCOMPARE(SessionCubit::instance().state().phoneVerified(), phoneVerified);
        if (!phoneVerified) {
            // The phone check opens with its own single request.
            const auto phone = screen.waitForRequest("POST", "/auth/phone/send-otp");
            QVERIFY2(phone, screen.why());
            // No number is named in the body, as this user already has one.
            QCOMPARE(phone->body, QByteArray("{}"));
            QTest::qWait(100);  // checks that no second request follows
            QCOMPARE(app.backend.requestsTo("POST", "/auth/phone/send-otp").size(), 1);
        }
        // Leaving the page and changing the session must not make it ask for another e-mail code.
        QCOMPARE(app.backend.requestsTo("POST", "/auth/email/send-otp").size(), 1);
    }

    // Each page is run against a refusal and against silence, with the route paired to the
    // endpoint it must call.
    void verifyFailures_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("verify");
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QString>("banner");
        QTest::newRow("e-mail, rejected") << "/verify-email" << QByteArray("/auth/email/verify") << 422 << kWrong;
        QTest::newRow("e-mail, no answer") << "/verify-email" << QByteArray("/auth/email/verify") << 0 << kNetwork;
        QTest::newRow("phone, rejected") << "/verify-phone" << QByteArray("/auth/phone/verify") << 422 << kWrong;
        QTest::newRow("phone, no answer") << "/verify-phone" << QByteArray("/auth/phone/verify") << 0 << kNetwork;
    }
    // One failed check must leave the page usable: same route, same digits, and a button that
    // sends again.
    void verifyFailures() {
        QFETCH(QString, route);
        QFETCH(QByteArray, verify);
        QFETCH(int, status);
        QFETCH(QString, banner);
        // The timeouts depend on the row, since the silent one shows its banner only after the
        // client gives up, and the wait below ends at 3000 ms.
        AppWindow app(1280, 860, timeoutsFor(status));
        app.backend.reply("POST", QString::fromLatin1(verify), status ? Reply::message(status, banner) : Reply::silence());
        // On the phone route the e-mail is already verified; on the e-mail route both are still
        // open.
        app.signIn(userJson("teacher", route == "/verify-phone", false));
        app.go(route);
        ScreenDriver screen(&app.window, &app.backend);
        // Completing the sixth digit sends the code, so the first banner appears without a press
        // of the button.
        QVERIFY2(typeCode(screen, "999999"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, banner, 3000), screen.why());
        QCOMPARE(app.router().location(), route);
        // The digits stay in the boxes after a failure, and the button can send them again.
        QCOMPARE(codeBoxes(screen), QStringLiteral("999999"));
        // The button still acts; a second press while it runs does not send twice.
        const QString button = route == "/verify-email" ? QStringLiteral("Verify Email") : QStringLiteral("Verify Phone");
        QVERIFY2(screen.click(QAccessible::Button, button), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, button), screen.why());
        // Two requests in all: one from typing the code and one from the two presses together.
        QVERIFY(screen.waitFor([&] { return app.backend.requestsTo("POST", verify).size() == 2; }));
        // The silent row waits longer, so that a late extra request from the second press would
        // still be counted.
        QTest::qWait(status ? 100 : 500);  // checks that no third request follows
        QCOMPARE(app.backend.requestsTo("POST", verify).size(), 2);
    }

    // Follows the countdown through a resend and past its end, using 299 seconds as the starting
    // value that shows as 04:59.
    void resendRestartsTheClock() {
        AppWindow app;
        app.backend.reply("POST", "/auth/email/send-otp", Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", "/auth/email/verify", Reply::json(userReply(userJson("teacher", true, true))));
        // The phone is already verified, so a correct e-mail code leads straight to the teacher
        // home.
        app.signIn(userJson("teacher", false, true));
        app.go(QStringLiteral("/verify-email"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY(screen.waitForRequest("POST", "/auth/email/send-otp"));
        // 299 minus 179 leaves 120 seconds, shown as 02:00.
        app.timers->advance(179 * 1000);
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  02:00"));
        QVERIFY2(screen.click(QAccessible::Link, "Resend Code"), screen.why());
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  04:59"));
        // The request from opening was taken above, so this one has to come from the resend.
        QVERIFY(screen.waitForRequest("POST", "/auth/email/send-otp"));
        // To the end and past it: 00:00, the timer stops, a code still goes.
        app.timers->advance(299 * 1000);
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  00:00"));
        // One more second after zero lets the timer stop; the text had reached 00:00 with the tick
        // before.
        app.timers->advance(1000);
        QCOMPARE(app.timers->activeCount(), 0);
        // An expired clock does not lock the boxes; whether the code still counts is for the
        // server to say.
        QVERIFY2(typeCode(screen, "123456"), screen.why());
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/teacher"; }), screen.why());
    }

    void leavingDuringTheCheckChangesNothing_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("verify");
        QTest::newRow("e-mail") << "/verify-email" << QByteArray("/auth/email/verify");
        QTest::newRow("phone") << "/verify-phone" << QByteArray("/auth/phone/verify");
    }
    // Leaves the page while the verify request is open and releases a successful answer
    // afterwards. The store may take the new user, but neither the session nor the location may
    // change.
    void leavingDuringTheCheckChangesNothing() {
        QFETCH(QString, route);
        QFETCH(QByteArray, verify);
        AppWindow app;
        app.backend.reply("POST", QString::fromLatin1(verify),
                          Reply::json(userReply(userJson("teacher", true, true))).hold());
        app.signIn(userJson("teacher", route == "/verify-phone", false));
        // Compared by pointer later, so even a newly published state with equal contents would be
        // noticed.
        const auto before = SessionCubit::instance().statePtr();
        app.go(route);
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(typeCode(screen, "123456"), screen.why());
        // Makes sure that the request has reached the backend; leaving earlier would test a page
        // with nothing running.
        QVERIFY(app.backend.waitForHeld(1));
        // The QPointer turns null once the page is deleted, which lets the test see that the
        // pending request does not keep it alive.
        QPointer<QWidget> page = app.page();
        QVERIFY2(screen.click(QAccessible::Button, "Back to Login"), screen.why());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        // The answer arrives only now, with the page already left. The stored user is waited for
        // next, as the checks after it would pass trivially before the answer had been handled.
        QVERIFY(app.backend.release());
        // Once the answer is in (the service keeps the user it sent), nothing moved.
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::cachedUser().value_or(Json::object()).value("phone_verified", false), 3000);
        QTRY_VERIFY(!page);
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QCOMPARE(SessionCubit::instance().statePtr(), before);
        // A countdown that outlived its page would still be counted here.
        QTRY_COMPARE(app.timers->activeCount(), 0);
    }

    // Walks through the number entry: nothing sent at first, a number refused locally, then one
    // accepted, after which the same page switches to the code boxes.
    void phoneEntryFirstWithoutANumber() {
        AppWindow app;
        app.backend.reply("POST", "/auth/phone/send-otp", Reply::json({{"message", "sent"}}));
        // The empty last argument gives the user no phone number, which is what makes the page
        // start with the entry.
        app.signIn(userJson("parent", true, false, QString()));
        app.go(QStringLiteral("/verify-phone"));
        ScreenDriver screen(&app.window, &app.backend);
        auto* page = app.pageAs<VerifyPhonePage>();
        QVERIFY(page && page->entry());
        QVERIFY(screen.has(QAccessible::EditableText, "Phone Number"));
        QVERIFY(!screen.has(QAccessible::EditableText, "Digit 1 of 6"));
        QTest::qWait(100);  // checks that nothing is sent
        QVERIFY(app.backend.requestsTo("POST", "/auth/phone/send-otp").isEmpty());
        // The clock starts with a requested code, so none may run during the entry.
        QCOMPARE(app.timers->activeCount(), 0);

        // Eight digits, one too few, so the page refuses the number without asking the server.
        QVERIFY2(screen.type(QAccessible::EditableText, "Phone Number", "024 123 45"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Send Code"), screen.why());
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{"Please enter a valid phone number."});
        // Typing adds to what is there: "024 123 45" becomes "024 123 456 ", which has nine digits
        // and is accepted. The trailing blank is cut, the inner ones are kept.
        QVERIFY2(screen.type(QAccessible::EditableText, "Phone Number", "6 "), screen.why());
        QVERIFY(screen.press(Qt::Key_Return));
        const auto req = screen.waitForRequest("POST", "/auth/phone/send-otp");
        QVERIFY2(req, screen.why());
        QCOMPARE(req->body, QByteArray(R"({"phone":"024 123 456"})"));
        // The entry closes once the server has accepted the number, so this has to be waited for.
        QVERIFY2(screen.waitFor([&] { return !page->entry(); }), screen.why());
        QCOMPARE(page->phone(), QStringLiteral("024 123 456"));
        QVERIFY(screen.has(QAccessible::StaticText, "Code expires in  04:59"));
        QVERIFY(screen.names(QAccessible::StaticText).join('|').contains("024 123 456"));
        // The banner from the refused number must be gone by the time the code is asked for.
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{});
        QTest::qWait(100);  // checks that no second request follows
        // Switching to the code boxes must not ask for a code again, as the entry has just done
        // so.
        QCOMPARE(app.backend.requestsTo("POST", "/auth/phone/send-otp").size(), 1);
    }

    void phoneEntryFailures_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QString>("banner");
        QTest::newRow("taken") << 422 << "The phone has already been taken.";
        // No answer: the client's own message, unchanged.
        QTest::newRow("no answer") << 0 << "The server took too long to answer.";
    }
    // When the code cannot be sent the user stays in the entry, where the number can be corrected
    // or tried again.
    void phoneEntryFailures() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        AppWindow app(420, 860, timeoutsFor(status));
        app.backend.reply("POST", "/auth/phone/send-otp", status ? Reply::message(status, banner) : Reply::silence());
        app.signIn(userJson("parent", true, false, QString()));
        app.go(QStringLiteral("/verify-phone"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(screen.type(QAccessible::EditableText, "Phone Number", "0241234567"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Send Code"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, banner, 3000), screen.why());
        QVERIFY(app.pageAs<VerifyPhonePage>()->entry());
        // A countdown here would promise a code that was never sent.
        QCOMPARE(app.timers->activeCount(), 0);
    }

    // With a number on record the page skips the entry and asks for a code at once. The layout is
    // checked narrow and wide before the code is typed.
    void phoneCheckWithANumber() {
        AppWindow app(420);
        app.backend.reply("POST", "/auth/phone/send-otp", Reply::json({{"message", "sent"}}));
        // Verified, but the e-mail is not: home, and the gate takes it from there.
        app.backend.reply("POST", "/auth/phone/verify", Reply::json(userReply(userJson("parent", false, true))));
        app.signIn(userJson("parent", true, false, QStringLiteral("+233241234567")));
        app.go(QStringLiteral("/verify-phone"));
        ScreenDriver screen(&app.window, &app.backend);
        const auto req = screen.waitForRequest("POST", "/auth/phone/send-otp");
        QVERIFY2(req, screen.why());
        QCOMPARE(req->body, QByteArray("{}"));
        // Narrow: the number masked to its last three characters.
        QVERIFY(screen.names(QAccessible::StaticText).join('|').contains(QStringLiteral("••••••••••567")));
        // The full number must not appear in some other text beside the masked one.
        QVERIFY(!screen.names(QAccessible::StaticText).join('|').contains(QStringLiteral("+233241234567")));
        // The same page is widened while open, so the text has to follow the new width without the
        // route being opened again.
        app.resize(1280);
        QVERIFY(screen.names(QAccessible::StaticText).join('|').contains(QStringLiteral("+233241234567")));
        QVERIFY2(typeCode(screen, "123456"), screen.why());
        QVERIFY(screen.waitForRequest("POST", "/auth/phone/verify"));
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/verify-email"; }), screen.why());
        QVERIFY(SessionCubit::instance().state().phoneVerified());
        // Neither the resize nor the move to the e-mail check may ask for another phone code.
        QCOMPARE(app.backend.requestsTo("POST", "/auth/phone/send-otp").size(), 1);
    }

    // All but the last three characters become dots, one for one: "+233 24 567" has 11 characters
    // and gives 8 dots and "567". Three characters or fewer are returned as they are, after
    // trimming.
    void maskedPhone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ten digits") << "0241234567" << "•••••••567";
        QTest::newRow("seven characters") << "1234567" << "••••567";
        QTest::newRow("four") << "1234" << "•234";
        QTest::newRow("three, as it is") << "123" << "123";
        QTest::newRow("trimmed first") << "  12  " << "12";
        QTest::newRow("spaces and plus masked too") << "+233 24 567" << "••••••••567";
        QTest::newRow("empty") << "" << "";
    }
    void maskedPhone() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        // Called on the class itself, so these rows need no window, session or backend.
        QCOMPARE(VerifyPhonePage::maskedPhone(phone), shown);
    }
};

QUORVIN_TEST(TestVerifyPages)
#include "test_verify_pages.moc"
