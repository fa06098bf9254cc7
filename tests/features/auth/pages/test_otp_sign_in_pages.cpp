/*
 * Drives the e-mail and phone code sign-in screens through accessible names and key presses,
 * against a backend with scripted replies. The usual path is to stub the replies, open the route,
 * send an address, reach the code step and enter six digits, then check the recorded requests, the
 * route and the process-wide session and token. Tests that run on both screens take the
 * differences from a Screen record, and toCodeStep covers the shared first half. The countdown is
 * moved by advancing the window's timers instead of waiting, while checks that nothing happens
 * pause briefly in real time.
 */
#include "core/router/app_router.h"
#include "core/ui/overlay_host.h"
#include "core/app/build_settings.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/pages/email_login_page.h"
#include "features/auth/presentation/pages/phone_login_page.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "support/app_window.h"
#include "support/memory_credential_store.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// What tells the two screens apart, for the tests that run on both.
struct Screen {
    QString route;
    QString field;
    QString address;  // a valid one
    // Paths of the two calls. They are matched as they stand when requests are looked up, so they
    // must equal the stubbed paths exactly.
    QByteArray request, verify;
    // JSON key of the address, the same in the request body and in the verify body.
    QByteArray key;
    // Label of the button that leads from the code step back to the address.
    QString back;
};

const Screen kEmail{"/email-login", "Email Address", "ama@school.test", "/auth/login/email/request",
                    "/auth/login/email/verify", "email", "Use a different email"};
const Screen kPhone{"/phone-login", "Phone Number", "+233 24 123 4567", "/auth/login/phone/request",
                    "/auth/login/phone/verify", "phone", "Use a different number"};

// Any name other than "email" selects the phone screen, so a misspelt name in a data row runs as
// phone instead of failing.
const Screen& screenNamed(const QString& name) { return name == QLatin1String("email") ? kEmail : kPhone; }

// Keeps the order in which items() yields the keys. The callers compare whole lists, so an extra
// key, a missing key or a changed order fails them.
QStringList keysOf(const BackendJson& object) {
    QStringList keys;
    for (const auto& [k, v] : object.items()) keys << QString::fromStdString(k);
    return keys;
}

struct CodeApp : AppWindow {
    explicit CodeApp(int width = 1280, ApiClient::Options options = {}) : AppWindow(width, 860, std::move(options)) {}
    // Gives the tests the page as an OtpSignInPage, which they need for countdown(). On a route
    // that shows some other page the cast yields null, so call it only while one of the two code
    // screens is open.
    OtpSignInPage* page() { return qobject_cast<OtpSignInPage*>(AppWindow::page()); }
};

// The code step is shown: its button is there.
bool onCodeStep(const ScreenDriver& screen) { return screen.has(QAccessible::Button, "Verify & Sign In"); }

// The code step's line says the code went to `to`, as the line's last words.
bool saysSentTo(const ScreenDriver& screen, const QString& to) {
    // Both conditions must hold for the same label: the address standing elsewhere on the page, or
    // a code line that names another address, doesn't count.
    for (const QString& line : screen.names(QAccessible::StaticText))
        if (line.contains(QLatin1String("6-digit code")) && line.endsWith(to)) return true;
    return false;
}

// Asks for a code to `to` and waits for the code step.
bool toCodeStep(CodeApp& app, ScreenDriver& screen, const Screen& s, const QString& to) {
    // The chain stops at the first step that fails, and the caller turns the false into a test
    // failure; a QVERIFY in here would leave only this helper. Beforehand the route must be open
    // and s.request must have a successful reply, or the code step never appears.
    return screen.type(QAccessible::EditableText, s.field, to) && screen.click(QAccessible::Button, "Send Code") &&
           screen.waitForRequest("POST", s.request) && screen.waitFor(QAccessible::Button, "Verify & Sign In");
}

}  // namespace

class TestOtpSignInPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot of the same name without "_data" once for each row. The column names
    // and types here must match its QFETCH lines, or the fetch aborts the run.
    void addressChecks_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: refused with the check's text
        QTest::newRow("e-mail, blanks around") << "email" << "  ama@school.test  " << "ama@school.test";
        QTest::newRow("e-mail, dots inside the parts") << "email" << "a.b@c.d.e" << "a.b@c.d.e";
        QTest::newRow("e-mail, no dot after @") << "email" << "ama@school" << "";
        QTest::newRow("e-mail, ends in the dot") << "email" << "ama@school." << "";
        QTest::newRow("e-mail, blank inside") << "email" << "ama m@school.test" << "";
        QTest::newRow("e-mail, two @ in a row") << "email" << "ama@@school.test" << "";
        // Blanks alone are refused with the same text as a malformed address; there is no separate
        // message for an empty field.
        QTest::newRow("e-mail, empty") << "email" << "   " << "";
        // Only the outer blanks are cut. The plus sign, brackets, inner blank and dash go to the
        // server as typed.
        QTest::newRow("phone, 9 digits formatted") << "phone" << " +233 (24) 12-3456 " << "+233 (24) 12-3456";
        // 3 + 3 + 2 digits make 8, which the check refuses.
        QTest::newRow("phone, 8 digits") << "phone" << "024-123-45 ext" << "";
        // Ten Arabic-Indic digits that read 0241234567. QChar::isDigit accepts such characters, so
        // this row fails if the check ever counts digits that way.
        QTest::newRow("phone, other scripts' digits") << "phone" << "\u0660\u0662\u0664\u0661\u0662\u0663\u0664\u0665\u0666\u0667"
                                                      << "";
        QTest::newRow("phone, empty") << "phone" << "" << "";
    }
    void addressChecks() {
        QFETCH(QString, screen);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        const Screen& s = screenNamed(screen);
        CodeApp app;
        app.backend.reply("POST", QString::fromLatin1(s.request), Reply::json({{"message", "sent"}}));
        app.go(s.route);
        ScreenDriver driver(&app.window, &app.backend);
        // A row with nothing typed skips the paste, so the check also runs on a field that was
        // never edited.
        if (!typed.isEmpty()) QVERIFY2(pasteInto(driver, s.field, typed), driver.why());
        QVERIFY2(driver.click(QAccessible::Button, "Send Code"), driver.why());
        // Refused rows end inside this branch; the waits further down would run out, because no
        // request is ever made for them.
        if (sent.isEmpty()) {
            const QString text = screen == QLatin1String("email") ? QStringLiteral("Please enter a valid email address.")
                                                                  : QStringLiteral("Please enter a valid phone number.");
            // Comparing the whole list also proves that there is exactly one alert, not just that
            // the expected one is among them.
            QCOMPARE(driver.names(QAccessible::AlertMessage), QStringList{text});
            QTest::qWait(50);  // checks that nothing is sent
            QVERIFY(app.backend.requestsTo("POST", s.request).isEmpty());
            QVERIFY(!onCodeStep(driver));
            return;
        }
        const auto req = driver.waitForRequest("POST", s.request);
        QVERIFY2(req, driver.why());
        // The address is the only key in this body; the device details go out with the verify
        // call.
        QCOMPARE(keysOf(*req->json()), QStringList{QString::fromLatin1(s.key)});
        QCOMPARE(QString::fromStdString((*req->json())[s.key.constData()].get<std::string>()), sent);
        QVERIFY2(driver.waitFor(QAccessible::Button, "Verify & Sign In"), driver.why());
        QVERIFY2(saysSentTo(driver, sent), qPrintable(driver.names(QAccessible::StaticText).join('|')));
        // The code step names where the code went, and the countdown starts.
        QVERIFY(driver.has(QAccessible::StaticText, QStringLiteral("Code expires in  04:59")));
        QVERIFY(driver.names(QAccessible::StaticText).join('|').contains(sent));
    }

    void codeVerifiesAtOnceAndSignsIn_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("paste");
        // Goes into the account that the verify reply carries. With false, the same parent account
        // lands on /verify-phone instead of /parent.
        QTest::addColumn<bool>("phoneVerified");
        QTest::addColumn<QString>("lands");
        QTest::newRow("e-mail, typed") << "email" << false << true << "/parent";
        QTest::newRow("phone, pasted") << "phone" << true << true << "/parent";
        QTest::newRow("e-mail, phone unverified") << "email" << true << false << "/verify-phone";
    }
    void codeVerifiesAtOnceAndSignsIn() {
        QFETCH(QString, screen);
        QFETCH(bool, paste);
        QFETCH(bool, phoneVerified);
        QFETCH(QString, lands);
        const Screen& s = screenNamed(screen);
        CodeApp app(420);
        app.backend.reply("POST", QString::fromLatin1(s.request), Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", QString::fromLatin1(s.verify),
                          Reply::json(signedInReply(userJson("parent", true, phoneVerified), "tok-c")));
        app.go(s.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, s, s.address), driver.why());
        // Before a complete code the button does nothing.
        QVERIFY2(driver.click(QAccessible::Button, "Verify & Sign In"), driver.why());
        QString code = QStringLiteral("654321");
        if (paste) {
            QVERIFY2(pasteInto(driver, "Digit 1 of 6", code), driver.why());
        } else {
            // Five digits and a click must send nothing. The sixth digit then completes 654321 and
            // sends it without another click, which is why no click follows the last type().
            QVERIFY2(typeCode(driver, "65432"), driver.why());
            QVERIFY2(driver.click(QAccessible::Button, "Verify & Sign In"), driver.why());
            QTest::qWait(50);  // checks that nothing is sent
            QVERIFY(app.backend.requestsTo("POST", s.verify).isEmpty());
            QVERIFY2(driver.type(QAccessible::EditableText, "Digit 6 of 6", "1"), driver.why());
        }
        const auto req = driver.waitForRequest("POST", s.verify);
        QVERIFY2(req, driver.why());
        const BackendJson body = *req->json();
        // The list is compared in order: the address key first, then the code and the three device
        // entries.
        QCOMPARE(keysOf(body), (QStringList{QString::fromLatin1(s.key), "code", "device", "device_id", "platform"}));
        QCOMPARE(QString::fromStdString(body[s.key.constData()].get<std::string>()), s.address);
        QCOMPARE(QString::fromStdString(body["code"].get<std::string>()), code);
        QCOMPARE(QString::fromStdString(body["device"].get<std::string>()), BuildSettings::deviceKindPassword());
        // The sign-in goes on after the request has been recorded, so the route is waited for
        // first; the session and the token are read only once it has changed.
        QVERIFY2(driver.waitFor([&] { return app.router().location() == lands; }), qPrintable(app.router().location()));
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QCOMPARE(TokenStore::token().value_or(QString()), QStringLiteral("tok-c"));
        // The clicks made with an incomplete code sent nothing, and completing the code sent it
        // once, not once for each changed box.
        QCOMPARE(app.backend.requestsTo("POST", s.verify).size(), 1);
    }

    void aDashedPasteIsNoCode() {
        CodeApp app;
        app.backend.reply("POST", "/auth/login/email/request", Reply::json({{"message", "sent"}}));
        app.go(kEmail.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kEmail, kEmail.address), driver.why());
        // Cut to six characters first, five digits are left: nothing is sent.
        QVERIFY2(pasteInto(driver, "Digit 1 of 6", "123-456"), driver.why());
        // "123-456" is cut to "123-45", and dropping the dash leaves 12345. The sixth box stays
        // empty, so the button has no complete code to send.
        QCOMPARE(codeBoxes(driver), QStringLiteral("12345"));
        QVERIFY2(driver.click(QAccessible::Button, "Verify & Sign In"), driver.why());
        QTest::qWait(50);  // checks that nothing is sent
        QVERIFY(app.backend.requestsTo("POST", kEmail.verify).isEmpty());
    }

    void requestFailures_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QString>("banner");
        QTest::newRow("e-mail, unknown") << "email" << 422 << "No account uses this e-mail address.";
        // Without an answer the address step shows this fixed text, whereas the code step shows
        // the client's own. The 422 row expects the server's message unchanged.
        QTest::newRow("e-mail, no answer") << "email" << 0 << authMessages::cannotReachServer;
        QTest::newRow("phone, no answer") << "phone" << 0 << authMessages::cannotReachServer;
    }
    void requestFailures() {
        QFETCH(QString, screen);
        QFETCH(int, status);
        QFETCH(QString, banner);
        const Screen& s = screenNamed(screen);
        // A status of 0 means the backend stays silent, so the client has to give up by itself,
        // and within the 3000 ms that the banner is waited for below. The options can only be
        // passed in when the window is built.
        CodeApp app(1280, timeoutsFor(status));
        app.backend.reply("POST", QString::fromLatin1(s.request), status ? Reply::message(status, banner) : Reply::silence());
        app.go(s.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(driver.type(QAccessible::EditableText, s.field, s.address), driver.why());
        QVERIFY(driver.press(Qt::Key_Return));  // Enter sends too
        QVERIFY2(driver.waitFor(QAccessible::AlertMessage, banner, 3000), driver.why());
        QVERIFY(!onCodeStep(driver));
        QVERIFY(driver.has(QAccessible::Button, "Send Code"));
        // The countdown belongs to a code that was sent; a failed request must not leave it
        // ticking behind the address step.
        QCOMPARE(app.timers->activeCount(), 0);
    }

    // By keys alone, on each screen: Tab to the address, type it, Tab to
    // "Send Code" and press it. The failure shows in the banner while the
    // focus stays on the button; back on the field, a corrected address goes
    // out with Enter and the code step opens with the focus in its first box.
    void aFailedSendCodeByKeyboard_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("e-mail") << "email";
        QTest::newRow("phone") << "phone";
    }
    void aFailedSendCodeByKeyboard() {
        QFETCH(QString, screen);
        const Screen& s = screenNamed(screen);
        const QString refusal = QStringLiteral("No account uses this address.");
        CodeApp app;
        app.backend.reply("POST", QString::fromLatin1(s.request), Reply::message(422, refusal));
        app.go(s.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(driver.tabTo(QAccessible::EditableText, s.field), driver.focused().toUtf8());
        // The keys go to whatever widget has the focus, so the tabTo above must have succeeded;
        // without a focus widget there would be nothing to type into.
        QTest::keyClicks(QApplication::focusWidget(), s.address);
        QVERIFY2(driver.tabTo(QAccessible::Button, "Send Code"), driver.focused().toUtf8());
        QVERIFY(driver.press(Qt::Key_Space));
        QVERIFY2(driver.waitFor(QAccessible::AlertMessage, refusal, 3000), driver.why());
        QCOMPARE(driver.focused(), QStringLiteral("button \"Send Code\""));
        QVERIFY(!onCodeStep(driver));

        // From here the same path answers with success. The field still holds s.address, so the
        // Enter below sends it again and only the backend's answer differs.
        app.backend.reply("POST", QString::fromLatin1(s.request), Reply::json({{"message", "sent"}}));
        QVERIFY2(driver.tabTo(QAccessible::EditableText, s.field), driver.focused().toUtf8());
        QVERIFY(driver.press(Qt::Key_Return));
        QVERIFY2(driver.waitFor(QAccessible::Button, "Verify & Sign In"), driver.why());
        // One refused and one accepted request: neither Space on the button nor Enter in the field
        // sent twice.
        QCOMPARE(app.backend.requestsTo("POST", s.request).size(), 2);
        // Retried, because the focus may reach the first box only after the button of the code
        // step can already be found.
        QTRY_COMPARE(driver.focused(), QStringLiteral("text field \"Digit 1 of 6\""));
    }

    void verifyFailuresStayOnTheCodeStep_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::newRow("wrong code") << 422 << "That code is not valid. Check it and try again.";
        // No answer: the client's own text, as it comes.
        QTest::newRow("no answer") << 0 << "The server took too long to answer.";
    }
    void verifyFailuresStayOnTheCodeStep() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        CodeApp app(1280, timeoutsFor(status));
        app.backend.reply("POST", "/auth/login/phone/request", Reply::json({{"message", "sent"}}));
        // The stub answers every verify call alike, so the click at the end of the test gets the
        // same outcome as the typed code.
        app.backend.reply("POST", "/auth/login/phone/verify", status ? Reply::message(status, banner) : Reply::silence());
        app.go(kPhone.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kPhone, kPhone.address), driver.why());
        QVERIFY2(typeCode(driver, "111111"), driver.why());
        QVERIFY2(driver.waitFor(QAccessible::AlertMessage, banner, 3000), driver.why());
        QVERIFY(onCodeStep(driver));
        // A failure leaves the digits in place, so a single wrong one can be corrected without
        // entering all six again.
        QCOMPARE(codeBoxes(driver), QStringLiteral("111111"));
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        // The button still acts with the last complete code.
        QVERIFY2(driver.click(QAccessible::Button, "Verify & Sign In"), driver.why());
        // Two waits for two requests: the first was sent by typing the sixth digit, the second by
        // the click. A single wait would be met by the typed code alone.
        QVERIFY(app.backend.waitForRequest("POST", "/auth/login/phone/verify"));
        QVERIFY(app.backend.waitForRequest("POST", "/auth/login/phone/verify"));
    }

    void theCodeStepPutsTheFocusInTheFirstBox_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("e-mail") << "email";
        QTest::newRow("phone") << "phone";
    }

    void theCodeStepPutsTheFocusInTheFirstBox() {
        QFETCH(QString, screen);
        const Screen& s = screenNamed(screen);
        CodeApp app;
        app.backend.reply("POST", s.request, Reply::json({{"message", "sent"}}));
        app.go(s.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, s, s.address), driver.why());
        // Reads the focus afresh at each call and gives an empty name when no widget has it, so it
        // can be polled while the step is still opening.
        auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(); };
        QVERIFY2(driver.waitFor([&] { return focused() == QLatin1String("Digit 1 of 6"); }, 2000), qPrintable(focused()));
        // And it stays there once the step has settled.
        QTest::qWait(300);  // checks that nothing takes the focus away
        QCOMPARE(focused(), QStringLiteral("Digit 1 of 6"));
    }

    void aSessionTheStoreCannotKeepSignsInAndSaysSo() {
        CodeApp app;
        // Makes the credential store refuse writes. The sign-in must still succeed for the running
        // session, so the route and the session are checked just as after a normal one.
        memoryCredentials().failWrites = true;
        QObject listener;
        QStringList told;
        // The snack is read inside the callback, so the test passes only if the message is already
        // showing when the callback runs. It has to be registered before the sign-in, or the
        // report would be missed.
        TokenStore::whenNotKept(&listener, [&] { told << shownSnackText(&app.window); });
        app.backend.reply("POST", "/auth/login/email/request", Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", "/auth/login/email/verify", Reply::json(signedInReply(userJson("teacher"))));
        app.go(kEmail.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kEmail, kEmail.address), driver.why());
        QVERIFY2(typeCode(driver, "123456"), driver.why());
        QVERIFY2(driver.waitFor([&] { return app.router().location() == "/teacher"; }), driver.why());
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QVERIFY2(driver.waitFor([&] { return !told.isEmpty(); }), driver.why());
        // A single entry also shows that the failure was reported once up to here, not once for
        // each refused write.
        QCOMPARE(told, QStringList{signInNotKeptMessage()});
    }

    void aSecondCompleteCodeWaitsForTheFirst() {
        CodeApp app;
        app.backend.reply("POST", "/auth/login/email/request", Reply::json({{"message", "sent"}}));
        // hold() keeps the answer back until release(), which leaves the first verify call in
        // flight for as long as the test needs.
        app.backend.reply("POST", "/auth/login/email/verify", Reply::message(422, "Wrong.").hold());
        app.go(kEmail.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kEmail, kEmail.address), driver.why());
        QVERIFY2(typeCode(driver, "123456"), driver.why());
        // Without this wait the second attempt could come before the first call is under way, and
        // the test would prove nothing about overlapping calls.
        QVERIFY(app.backend.waitForHeld(1));
        // While it runs: another complete code, a click and Enter start nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // With the last digit removed, the 7 turns 123456 into 123457: complete again, and
        // different from the code in flight, so it can't be passed over merely as a repeat.
        QVERIFY2(driver.type(QAccessible::EditableText, "Digit 6 of 6", "7"), driver.why());
        QVERIFY2(driver.click(QAccessible::Button, "Verify & Sign In"), driver.why());
        QVERIFY(driver.press(Qt::Key_Return));
        QVERIFY(app.backend.release());
        QVERIFY2(driver.waitFor(QAccessible::AlertMessage, "Wrong."), driver.why());
        QTest::qWait(50);  // checks that no second code is sent
        QCOMPARE(app.backend.requestsTo("POST", kEmail.verify).size(), 1);
    }

    void countdownRunsAndRestarts() {
        CodeApp app;
        app.backend.reply("POST", "/auth/login/email/request", Reply::json({{"message", "sent"}}));
        app.go(kEmail.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kEmail, kEmail.address), driver.why());
        // The reference belongs to the page and must not be used after leaving it.
        const OtpCountdown& countdown = app.page()->countdown();
        QCOMPARE(countdown.text(), QStringLiteral("04:59"));
        app.timers->advance(1000);
        QVERIFY(driver.has(QAccessible::StaticText, "Code expires in  04:58"));
        // 1 + 178 seconds have now passed of the 299 that 04:59 stands for, which leaves 120,
        // shown as 02:00.
        app.timers->advance(178 * 1000);
        QVERIFY(driver.has(QAccessible::StaticText, "Code expires in  02:00"));

        // Resend restarts the count first, then asks again; its failure shows nothing.
        app.backend.reply("POST", "/auth/login/email/request", Reply::message(500, "Down."));
        QVERIFY2(driver.click(QAccessible::Link, "Resend Code"), driver.why());
        // Checked before the request is waited for: the restart comes from the click and doesn't
        // depend on how the server answers.
        QVERIFY(driver.has(QAccessible::StaticText, "Code expires in  04:59"));
        QVERIFY(app.backend.waitForRequest("POST", kEmail.request));
        // The 500 has to be delivered first; an empty alert list before that would say nothing
        // about how the failure is handled.
        QVERIFY(app.backend.waitForIdle());
        QTest::qWait(50);  // checks that the failure shows nothing
        QCOMPARE(driver.names(QAccessible::AlertMessage), QStringList{});

        app.timers->advance(299 * 1000);
        QVERIFY(driver.has(QAccessible::StaticText, "Code expires in  00:00"));
        // Five seconds past the end the text stays at 00:00 instead of going negative, and the
        // count below shows that the timer has stopped rather than ticking on unseen.
        app.timers->advance(5 * 1000);
        QVERIFY(driver.has(QAccessible::StaticText, "Code expires in  00:00"));
        QCOMPARE(app.timers->activeCount(), 0);
        // At 00:00 the code can still be entered and sent.
        QVERIFY2(typeCode(driver, "123456"), driver.why());
        // No reply is stubbed for verify here; it is enough that the request goes out.
        QVERIFY(driver.waitForRequest("POST", kEmail.verify));
    }

    void anotherAddressStartsAgain() {
        CodeApp app(420);
        app.backend.reply("POST", "/auth/login/phone/request", Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", "/auth/login/phone/verify", Reply::message(422, "Wrong."));
        app.go(kPhone.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kPhone, kPhone.address), driver.why());
        QVERIFY2(typeCode(driver, "111111"), driver.why());
        QVERIFY(driver.waitForRequest("POST", kPhone.verify));
        QVERIFY2(driver.waitFor(QAccessible::AlertMessage, "Wrong."), driver.why());
        // 04:59 less 60 seconds gives the 03:59 expected further down, after the code step has
        // been left.
        app.timers->advance(60 * 1000);

        QVERIFY2(driver.click(QAccessible::Button, kPhone.back), driver.why());
        QVERIFY(!onCodeStep(driver));
        // Going back also clears the "Wrong." banner, which belonged to the code and not to the
        // address.
        QCOMPARE(driver.names(QAccessible::AlertMessage), QStringList{});
        auto* field = qobject_cast<QLineEdit*>(driver.find(QAccessible::EditableText, kPhone.field));
        QVERIFY(field);
        // The address is kept, so it can be corrected rather than typed anew; that is also why the
        // new number replaces the old text through retype().
        QCOMPARE(field->text(), kPhone.address);
        // Unseen, the count goes on.
        QCOMPARE(app.timers->activeCount(), 1);
        QCOMPARE(app.page()->countdown().text(), QStringLiteral("03:59"));

        QVERIFY2(retype(driver, kPhone.field, "0241234568"), driver.why());
        QVERIFY2(driver.click(QAccessible::Button, "Send Code"), driver.why());
        QVERIFY2(driver.waitFor(QAccessible::Button, "Verify & Sign In"), driver.why());
        QVERIFY2(saysSentTo(driver, QStringLiteral("0241234568")), qPrintable(driver.names(QAccessible::StaticText).join('|')));
        // Sending again restarts the count that was still running from the first code, so it shows
        // the full time and not what was left of 03:59.
        QCOMPARE(app.page()->countdown().text(), QStringLiteral("04:59"));
        // A new code step starts with empty boxes, and the code goes to the new number.
        QCOMPARE(codeBoxes(driver), QString());
        QVERIFY2(typeCode(driver, "222222"), driver.why());
        // The verify call for 111111 was waited for earlier, so this is the second one, and it
        // must carry neither the old number nor the old code.
        const auto req = driver.waitForRequest("POST", kPhone.verify);
        QVERIFY(req);
        QCOMPARE(QString::fromStdString(req->json()->at("phone").get<std::string>()), QStringLiteral("0241234568"));
        QCOMPARE(QString::fromStdString(req->json()->at("code").get<std::string>()), QStringLiteral("222222"));
    }

    void linksLeadOn_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("lands");
        QTest::newRow("password") << "email" << "Sign in with password" << "/sign-in";
        QTest::newRow("e-mail instead") << "phone" << "Sign in with email instead" << "/sign-in";
    }
    void linksLeadOn() {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, lands);
        CodeApp app;
        app.go(QStringLiteral("/sign-in"));
        // Pushed on top of /sign-in, so the link is followed from a screen that has another one
        // beneath it.
        app.router().push(screenNamed(screen).route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(driver.click(QAccessible::Link, "Create Account"), driver.why());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-up"));
        app.go(screenNamed(screen).route);
        QVERIFY2(driver.click(QAccessible::Button, button), driver.why());
        QCOMPARE(app.router().location(), lands);
        // The location alone can't tell going to /sign-in from pushing it on top: both would show
        // the same route, but a push would leave something to pop.
        QVERIFY(!app.router().canPop());
    }

    void closedWhileWaitingChangesNothing() {
        CodeApp app;
        app.backend.reply("POST", "/auth/login/email/request", Reply::json({{"message", "sent"}}));
        app.backend.reply("POST", "/auth/login/email/verify", Reply::json(signedInReply(userJson("teacher"))).hold());
        app.go(QStringLiteral("/sign-in"));
        // The pop further down needs a screen to return to, so the code screen is pushed over
        // /sign-in instead of being opened directly.
        app.router().push(kEmail.route);
        ScreenDriver driver(&app.window, &app.backend);
        QVERIFY2(toCodeStep(app, driver, kEmail, kEmail.address), driver.why());
        QVERIFY2(typeCode(driver, "123456"), driver.why());
        QVERIFY(app.backend.waitForHeld(1));
        // A QPointer turns null when its widget is destroyed, so the test can see the page go
        // without touching freed memory.
        QPointer<QWidget> page = app.page();
        // The page is closed while its verify call is still held, so the answer released next
        // comes back to a screen that has been left.
        app.router().pop();
        QVERIFY(app.backend.release());
        // The answer arrives (the service keeps what the server sent) ...
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::token().has_value(), 3000);
        QTRY_VERIFY(!page);
        // ... but no tick and no sign-in reach a screen that is gone.
        QTRY_COMPARE(app.timers->activeCount(), 0);
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it,
// or its meta-object would be undefined when linking.
QUORVIN_TEST(TestOtpSignInPages)
#include "test_otp_sign_in_pages.moc"
