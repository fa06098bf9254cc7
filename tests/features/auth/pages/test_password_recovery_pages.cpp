/*
 * Runs the forgot-password and reset-password screens in a test window, typing and clicking
 * through accessible names while a scripted backend stands in for the server. Most tests script a
 * reply, open the screen, act on it through ScreenDriver, then check the router location, the
 * alert banners and the requests the backend recorded. The address typed on the first screen
 * travels to the second as the argument of the router push, and the reset request is built from
 * it. The last tests cover the password score and the meter that displays it.
 */
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/pages/reset_password_page.h"
#include "support/app_window.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// Lists the keys in the order the object yields them, so comparing with a QStringList checks order
// as well as presence. The list expected below, email, code, password, is not alphabetical.
QStringList keysOf(const BackendJson& object) {
    QStringList keys;
    for (const auto& [k, v] : object.items()) keys << QString::fromStdString(k);
    return keys;
}

// The reset screen as the forgot-password screen opens it, over that screen.
void openReset(AppWindow& app, const QString& email = QStringLiteral("ama@school.test")) {
    // The forgot screen has to be in place before the push: the reset page then lies on top of it
    // and receives the address. A plain go to /reset-password, as in withoutAnAddressAsksForOne,
    // gives a page with no address.
    app.go(QStringLiteral("/forgot-password"));
    app.router().push(QStringLiteral("/reset-password"), email);
}

// An empty argument leaves its field untouched, which lets a data row stand for a half-filled
// form. The first step that fails ends the call with false. True means that the button was
// clicked, not that the form was accepted.
bool fillReset(ScreenDriver& screen, const QString& code, const QString& password, const QString& confirm) {
    if (!code.isEmpty() && !typeCode(screen, code, QStringLiteral("Verification code"))) return false;
    if (!password.isEmpty() && !screen.type(QAccessible::EditableText, "New Password", password)) return false;
    if (!confirm.isEmpty() && !screen.type(QAccessible::EditableText, "Confirm Password", confirm)) return false;
    return screen.click(QAccessible::Button, "Reset Password");
}

}  // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. The column names there must match the QFETCH names, and so must
// the types.
class TestPasswordRecoveryPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forgotChecksOnlyForBlank() {
        AppWindow app;
        app.backend.reply("POST", "/auth/password/forgot", Reply::json({{"message", "ok"}}));
        app.go(QStringLiteral("/sign-in"));
        app.router().push(QStringLiteral("/forgot-password"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(screen.type(QAccessible::EditableText, "Email Address", "   "), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Send Reset Code"), screen.why());
        // Comparing the whole list of alerts, not just looking for one, also fails on a second
        // banner.
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{"Enter your email address."});
        QTest::qWait(50);  // checks that nothing is sent
        QVERIFY(app.backend.requestsTo("POST", "/auth/password/forgot").isEmpty());
        // Anything else is sent, trimmed, without a format check; Enter sends.
        QVERIFY2(screen.type(QAccessible::EditableText, "Email Address", " ama at school "), screen.why());
        // Typing adds to what the field holds, so it now contains the three blanks followed by "
        // ama at school ". Trimming both ends gives "ama at school", and the blanks inside stay.
        QVERIFY(screen.press(Qt::Key_Return));
        const auto req = screen.waitForRequest("POST", "/auth/password/forgot");
        QVERIFY2(req, screen.why());
        // The raw bytes are compared, so an extra key or different spacing in the JSON would fail
        // here too.
        QCOMPARE(req->body, QByteArray(R"({"email":"ama at school"})"));
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/reset-password"; }), screen.why());
    }

    void forgotGoesOnWhateverTheAnswer_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 422;
        QTest::newRow("server fault") << 500;
        QTest::newRow("no answer") << 0;
    }
    void forgotGoesOnWhateverTheAnswer() {
        QFETCH(int, status);
        AppWindow app(420, 860, timeoutsFor(status));
        // The same text goes out with 200, 422 and 500. As no alert may appear in any row, the
        // user can't tell from this screen whether the address has an account.
        app.backend.reply("POST", "/auth/password/forgot",
                          status ? Reply::message(status, "We can't find a user with that email address.")
                                 : Reply::silence());
        app.go(QStringLiteral("/forgot-password"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(screen.type(QAccessible::EditableText, "Email Address", " ama@school.test "), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Send Reset Code"), screen.why());
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/reset-password"; }, 3000), screen.why());
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{});
        auto* reset = app.pageAs<ResetPasswordPage>();
        QVERIFY(reset);
        // The page gets the trimmed address, while the field on the forgot screen keeps its outer
        // blanks, as the last comparison shows.
        QCOMPARE(reset->email().value_or(QString()), QStringLiteral("ama@school.test"));
        // Pushed: the back link returns to the address, still typed.
        QVERIFY2(screen.click(QAccessible::Link, "Back"), screen.why());
        QCOMPARE(app.router().location(), QStringLiteral("/forgot-password"));
        auto* field = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Email Address"));
        QCOMPARE(field->text(), QStringLiteral(" ama@school.test "));
    }

    void resetChecksInOrder_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("banner");  // empty: sent
        const QString code = QStringLiteral("Enter the 6-digit code sent to your email.");
        // The passwords here are fine and the next row has none at all, yet both expect the code
        // banner: the code is checked before the passwords.
        QTest::newRow("no code, good passwords") << "" << "Secret-12!" << "Secret-12!" << code;
        QTest::newRow("five digits, nothing else") << "12345" << "" << "" << code;
        // "abc1234" has 7 characters and also differs from "zzz". Both rules are broken, and the
        // length banner has to win.
        QTest::newRow("short before mismatch") << "123456" << "abc1234" << "zzz" << "Password must be at least 8 characters.";
        // Both entries have 8 characters, so the length check passes and the differing last letter
        // is what stops the form.
        QTest::newRow("mismatch") << "123456" << "abcdefgh" << "abcdefgi" << "Passwords do not match.";
        // strength_data scores "abcdefgh" at 1, the lowest score with a word on the meter. The
        // meter informs and does not block.
        QTest::newRow("weak is accepted") << "123456" << "abcdefgh" << "abcdefgh" << "";
        QTest::newRow("blanks count") << "123456" << "        " << "        " << "";
    }
    void resetChecksInOrder() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, banner);
        AppWindow app;
        // A refusal keeps the reset page open in the rows that send, so the code boxes can still
        // be read at the end.
        app.backend.reply("POST", "/auth/password/reset", Reply::message(422, "Checked by the server."));
        openReset(app);
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(fillReset(screen, code, password, confirm), screen.why());
        if (banner.isEmpty()) {
            const auto req = screen.waitForRequest("POST", "/auth/password/reset");
            QVERIFY2(req, screen.why());
            QCOMPARE(keysOf(*req->json()), (QStringList{"email", "code", "password"}));
            QCOMPARE(req->json()->at("email"), "ama@school.test");
            QCOMPARE(req->json()->at("code"), "123456");
            QCOMPARE(QString::fromStdString(req->json()->at("password").get<std::string>()), password);
            QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Checked by the server."), screen.why());
        } else {
            QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{banner});
            QTest::qWait(50);  // checks that nothing is sent
            QVERIFY(app.backend.requestsTo("POST", "/auth/password/reset").isEmpty());
        }
        // Whatever happened, the entries stay.
        QCOMPARE(codeBoxes(screen, QStringLiteral("Verification code")), code);
    }

    void resetOutcomes_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("banner");
        QTest::newRow("accepted") << 200 << false << "/auth-success" << "";
        // The server took the new password; the user signs in next anyway.
        QTest::newRow("accepted, store refuses") << 200 << true << "/auth-success" << "";
        QTest::newRow("wrong code") << 422 << false << "/reset-password" << "That code is not valid. Check it and try again.";
        QTest::newRow("no answer") << 0 << false << "/reset-password"
                                   << "Network error — check your connection and try again.";
    }
    void resetOutcomes() {
        QFETCH(int, status);
        QFETCH(bool, storeFails);
        QFETCH(QString, lands);
        QFETCH(QString, banner);
        AppWindow app(1280, 860, timeoutsFor(status));
        memoryCredentials().failWrites = storeFails;
        // In the 422 row the banner column doubles as the server's message, which the page must
        // show unchanged. In the silent row no text arrives, so the banner has to come from the
        // client side.
        Reply reply = status == 0     ? Reply::silence()
                      : status == 200 ? Reply::json(signedInReply(userJson("teacher"), "tok-r"))
                                      : Reply::message(status, banner);
        // Holding the answer keeps the first request pending while the button is clicked a second
        // time.
        app.backend.reply("POST", "/auth/password/reset", reply.hold());
        openReset(app);
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(typeCode(screen, "123456", QStringLiteral("Verification code")), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "New Password", "Secret-12!"), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "Confirm Password", "Secret-12!"), screen.why());
        QVERIFY(screen.press(Qt::Key_Return));  // Enter submits
        QVERIFY2(screen.click(QAccessible::Button, "Reset Password"), screen.why());  // taken while loading: nothing
        if (status != 0) {
            QVERIFY(app.backend.waitForHeld(1));
            QVERIFY(app.backend.release());
        }
        // The location alone proves nothing for rows that stay on /reset-password, as it is true
        // from the start. Waiting for the banner as well makes sure the outcome has arrived.
        QVERIFY2(screen.waitFor([&] {
            return app.router().location() == lands && (banner.isEmpty() || screen.has(QAccessible::AlertMessage, banner));
        }, 3000), screen.why());
        QCOMPARE(app.backend.requestsTo("POST", "/auth/password/reset").size(), 1);
        // Held for this run (and kept when the store takes it) but not signed in.
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        // The token is expected even when the store refuses the write, so it must be readable from
        // memory. The cached user, by contrast, is there only if the store took it, and that may
        // come later, hence the retrying comparison.
        QCOMPARE(TokenStore::token().value_or(QString()), status == 200 ? QStringLiteral("tok-r") : QString());
        if (status == 200) QTRY_COMPARE(TokenStore::cachedUser().has_value(), !storeFails);
        if (lands == QLatin1String("/auth-success")) QVERIFY(!app.router().canPop());
    }

    void withoutAnAddressAsksForOne() {
        AppWindow app;
        app.go(QStringLiteral("/reset-password"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY(!app.pageAs<ResetPasswordPage>()->email());
        QVERIFY(!screen.has(QAccessible::EditableText, codeBoxName(1, QStringLiteral("Verification code"))));
        QVERIFY(!screen.has(QAccessible::EditableText, "Digit 1 of 6"));
        // The code is passed empty because this form has no code boxes to type in. "short" has 5
        // characters, so the length check still applies without an address.
        QVERIFY2(fillReset(screen, "", "short", "short"), screen.why());
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{"Password must be at least 8 characters."});
        // This is added to the earlier text: both fields now hold "short-and-more", 14 characters,
        // which passes the length and match checks. What remains missing is the address, so the
        // click leads to the forgot screen and sends nothing.
        QVERIFY2(screen.type(QAccessible::EditableText, "New Password", "-and-more"), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "Confirm Password", "-and-more"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Reset Password"), screen.why());
        QCOMPARE(app.router().location(), QStringLiteral("/forgot-password"));
        QVERIFY(app.backend.requestsTo("POST", "/auth/password/reset").isEmpty());
    }

    // The rows fit a sum of three points: at least 8 characters, both a-z and A-Z present, and a
    // digit together with a special character. "Abcdefgh" gets the first two, "Ab1!" the last two,
    // and "ABCDEFGH" just the first.
    void strength_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("strength");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("three lower") << "abc" << 0;
        QTest::newRow("eight lower") << "abcdefgh" << 1;
        QTest::newRow("first upper") << "Abcdefgh" << 2;
        QTest::newRow("all of it, nine") << "Abcdef1!x" << 3;
        QTest::newRow("digit without special") << "abcd1fgh" << 1;
        QTest::newRow("eight upper") << "ABCDEFGH" << 1;
        QTest::newRow("short with everything") << "Ab1!" << 2;
        QTest::newRow("double quote is special") << "Ab1\"" << 2;
        QTest::newRow("hyphen is not") << "aB1-" << 1;
        // Four pairs make 8 characters, which earns the length point. The accented letters don't
        // count as upper and lower case.
        QTest::newRow("letters outside A-Z") << "\u00C9\u00E9\u00C9\u00E9\u00C9\u00E9\u00C9\u00E9" << 1;
        // U+0661 is a digit in Unicode but not one of 0-9. Only the mixed case of "Ab" scores;
        // counting the digit with "!" would give 2.
        QTest::newRow("other scripts' digits") << "Ab\u0661!" << 1;
    }
    void strength() {
        QFETCH(QString, password);
        QFETCH(int, strength);
        QCOMPARE(ResetPasswordPage::passwordStrength(password), strength);
    }

    void meterFollowsTheKeys() {
        AppWindow app;
        openReset(app);
        ScreenDriver screen(&app.window, &app.backend);
        auto* meter = screen.find(QAccessible::StaticText, "Password strength");
        QVERIFY(meter);
        auto label = [&] { return meter->accessibleDescription(); };
        QCOMPARE(label(), QString());
        QVERIFY(!screen.has(QAccessible::StaticText, "Weak"));
        // Each step adds keys to the same field: 7 letters show nothing, the 8th gives 1 point,
        // "abcdefghA" gives 2 and "abcdefghA1!" gives 3.
        const std::pair<QString, QString> steps[] = {{"abcdefg", ""}, {"h", "Weak"}, {"A", "Fair"}, {"1!", "Strong"}};
        for (const auto& [keys, shown] : steps) {
            QVERIFY2(screen.type(QAccessible::EditableText, "New Password", keys), screen.why());
            QCOMPARE(label(), shown);
            // Checking all three words each time shows that the previous word goes when the next
            // one comes.
            for (const char* word : {"Weak", "Fair", "Strong"})
                QCOMPARE(screen.has(QAccessible::StaticText, word), shown == QLatin1String(word));
        }
        // The confirmation does not move it.
        QVERIFY2(screen.type(QAccessible::EditableText, "Confirm Password", "x"), screen.why());
        QCOMPARE(label(), QStringLiteral("Strong"));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as below; without it
// the build fails at link time.
QUORVIN_TEST(TestPasswordRecoveryPages)
#include "test_password_recovery_pages.moc"
