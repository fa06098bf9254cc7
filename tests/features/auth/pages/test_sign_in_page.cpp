/*
 * Signs in through the real sign-in page in a test window, with a scripted backend as the server
 * or as a proxy in front of it. A typical test scripts the reply, opens /sign-in, fills in the
 * form with signInWith and then checks where the router landed, what the banner says and what was
 * sent. Session, token and credential store are reached through static calls, so the tests read
 * the results there and not from the page. Held replies keep a request pending while the form is
 * clicked, resized or closed.
 */
#include "core/router/app_router.h"
#include "core/ui/overlay_host.h"
#include "core/app/build_settings.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/pages/sign_in_page.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/app_window.h"
#include "support/memory_credential_store.h"
#include "support/proxy_environment.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Expected when the server stays silent, and required to be absent when a proxy has answered.
const QString kNetwork = QStringLiteral("Network error — check your connection and try again.");

// Types the two fields and submits with the button.
bool signInWith(ScreenDriver& screen, const QString& email, const QString& password) {
    // The steps run from left to right and stop at the first that fails, so the button isn't
    // clicked on a half-filled form. True means the click was made; the sign-in itself is still
    // under way, and callers wait for its outcome.
    return screen.type(QAccessible::EditableText, QStringLiteral("Email address"), email) &&
           screen.type(QAccessible::EditableText, QStringLiteral("Password"), password) &&
           screen.click(QAccessible::Button, QStringLiteral("Sign In"));
}

// Keeps the order in which the object yields its keys, which the body test relies on: the list it
// expects starts with email and has device third, so it is not alphabetical.
QStringList keysOf(const BackendJson& object) {
    QStringList keys;
    for (const auto& [k, v] : object.items()) keys << QString::fromStdString(k);
    return keys;
}

}  // namespace

class TestSignInPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last row types blanks and a tab into the e-mail field and must still count as empty.
    // Blanks in the password are treated differently: bodyKeepsItsKeyOrder sends a password made
    // of two.
    void emptyFieldsSendNothing_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("no password") << "ama@school.test" << "";
        QTest::newRow("no e-mail") << "" << "secret-1";
        QTest::newRow("e-mail of blanks") << "   \t " << "secret-1";
    }
    void emptyFieldsSendNothing() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        AppWindow app;
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        // Empty columns are skipped, so those fields stay as the page opened them.
        if (!email.isEmpty()) QVERIFY2(screen.type(QAccessible::EditableText, "Email address", email), screen.why());
        if (!password.isEmpty()) QVERIFY2(screen.type(QAccessible::EditableText, "Password", password), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        QVERIFY2(screen.has(QAccessible::AlertMessage, "Enter your email and password."), screen.why());
        // Sending goes through the event loop, so checking at once could pass with a request still
        // on its way.
        QTest::qWait(100);  // checks that nothing is sent
        QVERIFY(app.backend.requestsTo("POST", "/auth/login").isEmpty());
    }

    void bodyKeepsItsKeyOrder() {
        AppWindow app;
        app.backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson("teacher"))));
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        // The e-mail is trimmed; the password, blanks and all, goes as typed. Enter submits.
        QVERIFY2(screen.type(QAccessible::EditableText, "Email address", "  ama@school.test "), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "Password", "  "), screen.why());
        // Enter goes to the password field, which was typed in last and has the focus.
        QVERIFY(screen.press(Qt::Key_Return));
        const auto req = screen.waitForRequest("POST", "/auth/login");
        QVERIFY2(req, screen.why());
        const BackendJson body = *req->json();
        QCOMPARE(keysOf(body), (QStringList{"email", "password", "device", "device_id", "platform"}));
        QCOMPARE(body["email"], "ama@school.test");
        // Two blanks must arrive as two blanks: trimming the password would change it, and
        // treating it as empty would have stopped the form before sending.
        QCOMPARE(body["password"], "  ");
        QCOMPARE(QString::fromStdString(body["device"].get<std::string>()), BuildSettings::deviceKindPassword());
        QCOMPARE(QString::fromStdString(body["device_id"].get<std::string>()), DeviceInfo::deviceId());
        QCOMPARE(body["platform"], "Windows");
        // The comparison with DeviceInfo above would also hold if both sides were empty, so the
        // length is checked on its own.
        QVERIFY(body["device_id"].get<std::string>().size() > 0);
    }

    // The first four rows have both checks passed and differ in role, which alone decides the home
    // screen. The last two show the gates coming before home.
    void successGoesHomeThroughTheGates_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("emailVerified");
        QTest::addColumn<bool>("phoneVerified");
        QTest::addColumn<QString>("lands");
        QTest::newRow("teacher") << "teacher" << true << true << "/teacher";
        QTest::newRow("school admin") << "school_admin" << true << true << "/school";
        QTest::newRow("district officer") << "district_officer" << true << true << "/analytics";
        QTest::newRow("buyer") << "buyer" << true << true << "/marketplace";
        // Neither address nor phone is verified here, and /verify-email is expected: the e-mail
        // gate comes before the phone gate.
        QTest::newRow("e-mail unverified") << "teacher" << false << false << "/verify-email";
        QTest::newRow("phone unverified") << "student" << true << false << "/verify-phone";
    }
    void successGoesHomeThroughTheGates() {
        QFETCH(QString, role);
        QFETCH(bool, emailVerified);
        QFETCH(bool, phoneVerified);
        QFETCH(QString, lands);
        AppWindow app;
        // The token is named so that the check below recognises this reply's token; without the
        // argument signedInReply gives "tok-1", as the credential store test shows.
        app.backend.reply("POST", "/auth/login",
                          Reply::json(signedInReply(userJson(role, emailVerified, phoneVerified), "tok-9")));
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(signInWith(screen, "ama@school.test", "secret-1"), screen.why());
        QVERIFY2(screen.waitFor([&] { return app.router().location() == lands; }), qPrintable(app.router().location()));
        const AppUser& user = SessionCubit::instance().state();
        QVERIFY(user.isAuthenticated());
        // The role is turned back into its API name, so a role read wrongly fails here even if the
        // landing page happened to match.
        QCOMPARE(userRoleToApi(user.role()), role);
        QCOMPARE(TokenStore::token().value_or(QString()), QStringLiteral("tok-9"));
        // The sign-in screen is gone: nothing to go back to.
        QVERIFY(!app.router().canPop());
    }

    // A proxy on the way that turns the sign-in away is named in the
    // banner, not taken for a missing connection.
    void proxyAnswersShowInTheBanner_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::newRow("403") << 403 << "The network's proxy refused the connection to the server.";
        QTest::newRow("407") << 407
                             << "The network's proxy needs a sign-in. Check the user name and password in the proxy setting.";
    }
    void proxyAnswersShowInTheBanner() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        AppWindow app;
        // The window's backend plays the desktop's proxy in front of a server it never reaches.
        app.backend.setFallback([status](const RecordedRequest&, const PathArgs&) {
            // The body is HTML with no message to quote, so the banner text has to be chosen from
            // the proxy's status.
            Reply r = Reply::raw(status, "text/html", "<html><body>School network</body></html>");
            // HTTP requires a 407 to carry this header, which names the scheme the proxy accepts.
            if (status == 407) r.header("Proxy-Authenticate", "Basic realm=\"School\"");
            return r;
        });
        // The proxy is set before the client below is created, so the setting is there from the
        // client's first request. It points at the window's backend.
        ProxyEnvironment proxy(app.backend.origin());
        // The https address matters: a client asks a proxy for a tunnel with CONNECT before it
        // sends anything to an https server. The sign-in therefore ends at the proxy's answer, and
        // the login body is never sent.
        app.scope.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("https://api.quorvin.test/api")),
                                                      timeoutsFor(status)));
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(signInWith(screen, QStringLiteral("ama@school.test"), QStringLiteral("secret-1")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, banner), screen.why());
        QVERIFY(!screen.has(QAccessible::AlertMessage, kNetwork));
        // value(0) gives a default entry when nothing was recorded, so an empty list ends in a
        // failed comparison and not in an access out of range. CONNECT as the first method shows
        // that the client went through the proxy.
        QCOMPARE(app.backend.requests().value(0).method, QByteArray("CONNECT"));
        QVERIFY(!TokenStore::token());
    }

    void failuresShowInTheBanner_data() {
        QTest::addColumn<int>("status");  // 0: the server never answers
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("banner");
        // The message in the reply is expected word for word in the banner, here and in the 422
        // row.
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"Invalid credentials."})") << "Invalid credentials.";
        QTest::newRow("422") << 422 << QByteArray(R"({"message":"These credentials do not match our records.","errors":{}})")
                             << "These credentials do not match our records.";
        QTest::newRow("no answer") << 0 << QByteArray() << kNetwork;
        // A reply without a user object: nothing shown, the button back.
        QTest::newRow("no user object") << 200 << QByteArray(R"({"token":"t"})") << "";
    }
    void failuresShowInTheBanner() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, banner);
        AppWindow app(1280, 860, timeoutsFor(status));
        app.backend.reply("POST", "/auth/login", status ? Reply::raw(status, "application/json", body) : Reply::silence());
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(signInWith(screen, "ama@school.test", "secret-1"), screen.why());
        auto* button = qobject_cast<AuthGradientButton*>(screen.find(QAccessible::Button, "Sign In"));
        QVERIFY(button);
        // The end of loading is the one sign all rows share, as the last row shows no banner to
        // wait for. Loading starts within the click, so this can't pass before the request has
        // begun.
        QVERIFY2(screen.waitFor([&] { return !button->loading(); }), screen.why());
        QCOMPARE(screen.names(QAccessible::AlertMessage), banner.isEmpty() ? QStringList{} : QStringList{banner});
        // Nothing signed in or stored; the typed text stays.
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(!TokenStore::hasToken());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        auto* email = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Email address"));
        auto* password = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Password"));
        QCOMPARE(email->text(), QStringLiteral("ama@school.test"));
        QCOMPARE(password->text(), QStringLiteral("secret-1"));
    }

    // A sign-in never waits on the credential store: with one that refuses,
    // and with one that never answers (a keyring asking for a password, or
    // none at all), the user is in at once, and told once, over the screen
    // reached, that the next start begins signed out.
    void aSessionTheStoreCannotKeepSignsInAndSaysSo_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("store refuses") << false;
        QTest::newRow("store never answers") << true;
    }
    void aSessionTheStoreCannotKeepSignsInAndSaysSo() {
        QFETCH(bool, silent);
        AppWindow app;
        // Just one of the two switches is on in each row: writes are refused at once, or the store
        // gives no answer.
        memoryCredentials().failWrites = !silent;
        memoryCredentials().silent = silent;
        app.backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson("teacher"))));
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(signInWith(screen, "ama@school.test", "secret-1"), screen.why());
        // Home is reached before any word from the silent store, since the timers have not been
        // moved yet. This is the part that would hang if the sign-in waited for the write.
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/teacher"; }), screen.why());
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QCOMPARE(TokenStore::token().value_or(QString()), QStringLiteral("tok-1"));
        // What the window showed at the moment the store's failure was told.
        QObject listener;
        QStringList told;
        // Each call adds the snack text visible at that moment. A single entry with the right
        // message therefore proves two things: the failure was told once, and the snack was
        // already on screen.
        TokenStore::whenNotKept(&listener, [&] { told << shownSnackText(&app.window); });
        if (silent) {
            QTest::qWait(50);  // checks that nothing is told before the store's time is up
            QCOMPARE(told, QStringList{});
            // The store's time limit runs on the window's timers, so moving them ahead ends the
            // wait at once and the test needn't sit it out.
            app.timers->advance(30000);
        }
        QVERIFY2(screen.waitFor([&] { return !told.isEmpty(); }), screen.why());
        QTest::qWait(50);  // checks that it is told once
        QCOMPARE(told, QStringList{signInNotKeptMessage()});
        // Failing to keep the session must not end it: the user stays signed in while the cached
        // user and the store's entries remain empty.
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QVERIFY(!TokenStore::cachedUser());
        QVERIFY(memoryCredentials().entries.isEmpty());
        QCOMPARE(app.backend.requestsTo("POST", "/auth/login").size(), 1);
    }

    void aSecondTapSendsNoSecondRequest() {
        AppWindow app;
        // The held reply keeps the page loading through all the extra taps below. With an
        // immediate answer the page could be gone before the second click.
        app.backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson("teacher"))).hold());
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(signInWith(screen, "ama@school.test", "secret-1"), screen.why());
        // Loading: a click, a double click and Enter change nothing.
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        QTest::mouseDClick(screen.find(QAccessible::Button, "Sign In"), Qt::LeftButton);
        // Enter has to be pressed in a form field to count as a submit, so the focus is moved back
        // to the password first.
        QVERIFY(screen.tabTo(QAccessible::EditableText, "Password"));
        QVERIFY(screen.press(Qt::Key_Return));
        QVERIFY(app.backend.waitForHeld(1));
        QVERIFY(app.backend.release());
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/teacher"; }), screen.why());
        // A second request could also start after the first answer, so the count is taken after a
        // pause and not right after landing.
        QTest::qWait(100);  // checks that no second request follows
        QCOMPARE(app.backend.requestsTo("POST", "/auth/login").size(), 1);
    }

    void resizingKeepsTextErrorAndLoading() {
        AppWindow app(1280);
        // Held so that loading lasts across the second resize; the refusal is released at the end
        // to show that its banner still finds the page.
        app.backend.reply("POST", "/auth/login", Reply::message(401, "Invalid credentials.").hold());
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        auto* page = app.pageAs<SignInPage>();
        QVERIFY(page && page->wide());
        QVERIFY2(screen.type(QAccessible::EditableText, "Email address", "ama@school.test"), screen.why());
        // The password is still missing, so this click raises the form's own banner without a
        // request. It supplies the error that must survive the first resize.
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        QVERIFY(screen.has(QAccessible::AlertMessage, "Enter your email and password."));
        // The wide form has the provider row at the top and the outline buttons.
        QVERIFY(screen.has(QAccessible::Button, "Email OTP"));

        // A QPointer turns null when its widget is destroyed. If the layout change rebuilt the
        // field, the comparison below would meet a null pointer, so it proves that the same widget
        // was moved.
        QPointer<QWidget> email = screen.find(QAccessible::EditableText, "Email address");
        // 999 and 1000 lie on either side of the switch: the page is narrow at 999 and wide again
        // at 1000.
        app.resize(999);
        QVERIFY(!page->wide());
        QVERIFY(screen.has(QAccessible::Button, "Sign in with Email OTP"));
        QVERIFY(!screen.has(QAccessible::Button, "Email OTP"));
        QVERIFY(screen.has(QAccessible::AlertMessage, "Enter your email and password."));
        QCOMPARE(screen.find(QAccessible::EditableText, "Email address"), email.data());
        QCOMPARE(qobject_cast<QLineEdit*>(email.data())->text(), QStringLiteral("ama@school.test"));

        QVERIFY2(screen.type(QAccessible::EditableText, "Password", "secret-1"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        auto* button = qobject_cast<AuthGradientButton*>(screen.find(QAccessible::Button, "Sign In"));
        // Read straight after the click, with no waiting: the page has to enter loading within the
        // click itself.
        QVERIFY(button->loading());
        app.resize(1000);
        QVERIFY(page->wide());
        // The cast gives both sides the type QWidget*, which QCOMPARE needs. The same button must
        // carry on, as a new one would have lost its loading state.
        QCOMPARE(screen.find(QAccessible::Button, "Sign In"), static_cast<QWidget*>(button));
        QVERIFY(button->loading());
        QVERIFY(screen.has(QAccessible::ProgressBar, "Loading"));
        QVERIFY(app.backend.waitForHeld(1));
        QVERIFY(app.backend.release());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Invalid credentials."), screen.why());
        QVERIFY(!button->loading());
    }

    // The role is held as an int in the table and cast back when clicking. The pushed column tells
    // whether sign-in stays underneath: the login and recovery screens can go back to it, while
    // Create Account takes its place.
    void linksLeadOn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("forgot password") << 1280 << int(QAccessible::Link) << "Forgot password?" << "/forgot-password" << true;
        QTest::newRow("phone, wide") << 1280 << int(QAccessible::Button) << "Phone Number" << "/phone-login" << true;
        QTest::newRow("e-mail code, wide") << 1280 << int(QAccessible::Button) << "Email OTP" << "/email-login" << true;
        QTest::newRow("phone, narrow") << 420 << int(QAccessible::Button) << "Sign in with Phone Number" << "/phone-login"
                                       << true;
        QTest::newRow("e-mail code, narrow") << 420 << int(QAccessible::Button) << "Sign in with Email OTP" << "/email-login"
                                             << true;
        QTest::newRow("create account") << 420 << int(QAccessible::Link) << "Create Account" << "/sign-up" << false;
    }
    void linksLeadOn() {
        QFETCH(int, width);
        QFETCH(int, role);
        QFETCH(QString, control);
        QFETCH(QString, lands);
        QFETCH(bool, pushed);
        AppWindow app(width);
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(screen.click(QAccessible::Role(role), control), screen.why());
        QCOMPARE(app.router().location(), lands);
        // Checked before the pop, as popping is possible only where the screen was pushed.
        QCOMPARE(app.router().canPop(), pushed);
        if (pushed) {
            app.router().pop();
            QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        }
    }

    void inertControlsChangeNothing() {
        AppWindow app;
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        // Opening the page sends one request by itself. It must have arrived before the clicks, or
        // the count below could not tell it from one that a click had caused.
        QVERIFY(screen.waitFor([&] { return app.backend.requests().size() == 1; }));  // the providers check
        auto* box = qobject_cast<AppCheckbox*>(screen.find(QAccessible::CheckBox, "Remember me"));
        QVERIFY(box && !box->value());
        QVERIFY2(screen.click(QAccessible::CheckBox, "Remember me"), screen.why());
        QVERIFY(box->value());
        QVERIFY2(screen.click(QAccessible::Button, "Use biometric login"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Microsoft"), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, "Apple"), screen.why());
        QTest::qWait(50);  // checks that they go nowhere and send nothing
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QCOMPARE(app.backend.requests().size(), 1);
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{});
        // The eye shows and hides the password.
        auto* password = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Password"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY2(screen.click(QAccessible::Button, "Show password"), screen.why());
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        // The button changes its accessible name with its state, so the second click has to look
        // for "Hide password".
        QVERIFY2(screen.click(QAccessible::Button, "Hide password"), screen.why());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    // The link "Forgot password?" comes between the two fields in both layouts. The wide list has
    // ten stops and the narrow one nine, as the biometric button is missing there.
    void tabFollowsReadingOrder_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("wide") << 1280
                              << QStringList{"text field \"Email address\"", "link \"Forgot password?\"",
                                             "text field \"Password\"",      "button \"Show password\"",
                                             "check box \"Remember me\"",    "button \"Use biometric login\"",
                                             "button \"Sign In\"",           "button \"Phone Number\"",
                                             "button \"Email OTP\"",         "link \"Create Account\""};
        QTest::newRow("narrow") << 420
                                << QStringList{"text field \"Email address\"", "link \"Forgot password?\"",
                                               "text field \"Password\"",      "button \"Show password\"",
                                               "check box \"Remember me\"",    "button \"Sign In\"",
                                               "button \"Sign in with Phone Number\"", "button \"Sign in with Email OTP\"",
                                               "link \"Create Account\""};
    }
    void tabFollowsReadingOrder() {
        QFETCH(int, width);
        QFETCH(QStringList, order);
        AppWindow app(width);
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        // Come from the other layout, so the order is the one set after a change.
        app.resize(width < 1000 ? 1280 : 420);
        // The wide row goes 1280, 420, 1280 and the narrow one 420, 1280, 420, so each ends at its
        // own width after two layout changes.
        app.resize(width);
        QVERIFY(screen.tabTo(QAccessible::EditableText, "Email address"));
        QStringList seen{screen.focused()};
        // The first stop is already in the list, so the wide row needs nine Tabs for its ten
        // entries. Comparing the whole list afterwards shows the full order when one stop is
        // wrong.
        for (int i = 1; i < order.size(); ++i) {
            screen.press(Qt::Key_Tab);
            seen << screen.focused();
        }
        QCOMPARE(seen, order);
    }

    // Separates the life of the page from that of the request: the page is destroyed while the
    // reply is held, and the backend lives on in app to release it.
    void closedDuringTheRequestAppliesNothing() {
        auto app = std::make_unique<AppWindow>();
        app->backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson("teacher"))).hold());
        app->go(QStringLiteral("/sign-in"));
        {
            // The driver lives in its own block, so it is gone before the window it points to is
            // closed.
            ScreenDriver screen(&app->window, &app->backend);
            QVERIFY2(signInWith(screen, "ama@school.test", "secret-1"), screen.why());
            QVERIFY(app->backend.waitForHeld(1));
        }
        // The window closes with its pages while the answer is on its way.
        QPointer<QWidget> page = app->page();
        app->window.close();
        // Closing only hides the window, so the router's view is deleted to destroy the page with
        // it. The QPointer then reads null, which proves that the page is gone before the answer
        // is released.
        delete app->router().view();
        QVERIFY(!page);
        QVERIFY(app->backend.release());
        QVERIFY(app->backend.waitForIdle());
        // The backend being idle means that the answer has left, not that the client has dealt
        // with it. Once nothing is pending, a session applied by the late answer would show in the
        // next check.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
    }
};

// The .moc include below has to follow the class, as the generated code needs its full definition.
QUORVIN_TEST(TestSignInPage)
#include "test_sign_in_page.moc"
