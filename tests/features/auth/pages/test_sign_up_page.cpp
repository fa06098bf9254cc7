/*
 * Drives the sign-up page by accessible roles and names inside an app window and checks what
 * reaches the scripted backend, the session, the token store and the router. A test sets up its
 * backend reply first, opens "/sign-up", fills the form through `fill` and then waits for a
 * request, an alert or a new location. The page's own checks, the request body, the handling of
 * failures and the layout are covered separately. Session, text scale and credential store are
 * reached through global accessors, so a test has to set them before the step that reads them.
 */
#include "core/router/app_router.h"
#include "core/ui/overlay_host.h"
#include "core/router/router.h"
#include "core/session/onboarding_data.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/pages/sign_up_page.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/app_window.h"
#include "support/memory_credential_store.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"

#include "core/session/accessibility_cubit.h"
#include "support/snack_reader.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The defaults pass all the checks of the page, so a test changes just the field it is about and
// `{}` gives a form that is sent. checksInOrder fills this struct by position, so the order of the
// members must stay name, email, phone, password, confirm, agree.
struct Form {
    QString name = QStringLiteral("Ama Mensah");
    QString email = QStringLiteral("ama@school.test");
    QString phone = QStringLiteral("0241234567");
    QString password = QStringLiteral("secret-12");
    QString confirm = QStringLiteral("secret-12");
    bool agree = true;
};

// Fills the form as a user would and presses "Create Account".
bool fill(ScreenDriver& screen, const Form& f) {
    // The first of each pair is the accessible name under which the field is looked up, so a
    // renamed label makes `fill` return false.
    const std::pair<const char*, QString> fields[] = {{"Full Name", f.name},
                                                      {"Email Address", f.email},
                                                      {"Phone Number", f.phone},
                                                      {"Password", f.password},
                                                      {"Confirm Password", f.confirm}};
    for (const auto& [label, text] : fields) {
        // An empty text leaves the field untouched, which on a freshly opened page means it stays
        // empty.
        if (text.isEmpty()) continue;
        const QString name = QString::fromLatin1(label);
        bool ascii = true;
        // One character at or above 0x80 sends the whole text down the paste path: U+0660 does,
        // while "+1 (234) 567-8" is typed key by key.
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            if (!screen.type(QAccessible::EditableText, name, text)) return false;
            continue;
        }
        // Keys cannot type other scripts here: the text is pasted.
        auto* input = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, name));
        // Null both when no field has this name and when the one found is not a QLineEdit.
        if (!input) return false;
        input->setFocus();
        // Goes in at the cursor and replaces a selection, as a paste does, and the line edit still
        // validates the result.
        input->insert(text);
    }
    // The click toggles the box, so this counts on a page whose box is still clear. A second
    // `fill` on the same page would take the tick away again.
    if (f.agree && !screen.click(QAccessible::CheckBox, QStringLiteral("I agree to the Terms of Service and Privacy Policy")))
        return false;
    // True means that the button was clicked, not that the form passed its checks; callers look
    // for a request or a banner themselves.
    return screen.click(QAccessible::Button, QStringLiteral("Create Account"));
}

// Gives the keys in the order in which the object iterates. The test compares them with a list
// that is not alphabetical, so BackendJson has to keep the order of the body.
QStringList keysOf(const BackendJson& object) {
    QStringList keys;
    for (const auto& [k, v] : object.items()) keys << QString::fromStdString(k);
    return keys;
}

// Student is chosen against the teacher role that the page takes without answers, so a test can
// tell whether the answers arrived.
OnboardingData studentAnswers() {
    OnboardingData d;
    d.countryName = QStringLiteral("Ghana");
    d.curriculum = QStringLiteral("GES");
    d.role = UserRole::student;
    d.grade = QStringLiteral("JHS 2");
    return d;
}

}  // namespace

// A slot ending in `_data` supplies the rows for the slot of the same name, and the names in
// QFETCH must match its columns. Each test builds its own AppWindow, so no page carries over from
// one row to the next.
class TestSignUpPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The larger scale makes the form taller, which puts more of it near the fixed parts of the
    // window.
    void wideFormKeepsClearOfTheFooterAndTheLanguageChip_data() {
        QTest::addColumn<double>("textScale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("140 %") << 1.4;
    }

    // Stops at three scroll positions and compares rectangles in window coordinates: footer parts
    // against card parts, then the language chip against the buttons and check boxes of the card.
    void wideFormKeepsClearOfTheFooterAndTheLanguageChip() {
        QFETCH(double, textScale);
        AppWindow app(1440, 900);
        // Set before the page is opened, so that the page is built at this scale.
        AccessibilityCubit::instance().setTextScale(textScale);
        app.go(QStringLiteral("/sign-up"));
        ScreenDriver screen(&app.window, &app.backend);
        QWidget* page = app.page();
        auto* footer = page->findChild<AuthFooter*>();
        auto* chip = page->findChild<LanguageSwitcher*>();
        auto* card = page->findChild<AuthFormCard*>();
        // findChild gives null for a missing widget, so this must come before the first use of the
        // three pointers.
        QVERIFY(footer && chip && card);
        QVERIFY(footer->isVisible() && chip->isVisible());

        // What of a widget shows on the window (cut by the views around it).
        auto shown = [&](QWidget* w) {
            // visibleRegion is in the widget's own coordinates and leaves out what its parents
            // clip. A field scrolled out of view has an empty region and gives an empty QRect,
            // whereas its plain geometry would still seem to lie under the footer.
            const QRect r = w->visibleRegion().boundingRect();
            return r.isEmpty() ? QRect() : QRect(w->mapTo(&app.window, r.topLeft()), r.size());
        };
        // The root is listed without asking whether it is visible; if it is hidden, `shown`
        // returns an empty rectangle for it and the comparison passes over it.
        auto all = [](QWidget* root) {
            QList<QWidget*> out{root};
            for (QWidget* w : root->findChildren<QWidget*>())
                if (w->isVisible()) out << w;
            return out;
        };
        // A QScrollArea puts its content under a viewport widget, so the card's direct parent is
        // usually not the scroll area. The loop climbs from the card until the cast succeeds or
        // the parents run out.
        auto* scroll = qobject_cast<QScrollArea*>(card->parentWidget());
        for (QWidget* w = card; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // The views learn their room on a later turn.
        QTRY_VERIFY2(bar->maximum() > 0, "the form is taller than the window");
        // With a maximum of 300 the stops are 0, 150 and 300. They are worked out before the first
        // scroll, so a range that changes on the way does not shift them.
        for (int at : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(at);
            // Lets the events caused by the scroll be handled before the rectangles are read.
            QCoreApplication::processEvents();
            for (QWidget* f : all(footer))
                for (QWidget* c : all(card)) {
                    const QRect a = shown(f), b = shown(c);
                    // Touching edges are allowed: a part covering rows 0 to 9 and one starting at
                    // row 10 do not intersect.
                    QVERIFY2(a.isEmpty() || b.isEmpty() || !a.intersects(b),
                             qPrintable(QStringLiteral("footer part %1 meets %2 at scroll %3")
                                            .arg(f->metaObject()->className(), c->accessibleName()).arg(at)));
                }
            // Read again at each stop, so the test makes no assumption that the chip stays in
            // place while the form scrolls.
            const QRect chipRect = shown(chip);
            for (const QString& name : screen.names(QAccessible::Button) + screen.names(QAccessible::CheckBox)) {
                // The two lists of names are joined, so the role is no longer known here; the name
                // is tried as a button first and then as a check box.
                QWidget* b = screen.find(QAccessible::Button, name);
                if (!b) b = screen.find(QAccessible::CheckBox, name);
                // Controls outside the card are passed over, since the rule is about the form
                // being reachable beside the chip.
                if (!b || !card->isAncestorOf(b)) continue;
                // A control that is scrolled out has a null rectangle, which intersects nothing,
                // so it passes at this stop and is judged at one where it shows.
                QVERIFY2(!shown(b).intersects(chipRect),
                         qPrintable(QStringLiteral("the chip covers %1 at scroll %2").arg(name).arg(at)));
            }
        }
    }

    // Some rows break several rules at once to pin down which check speaks first. With everything
    // empty and the terms clear the page asks for the fields, and two different seven-character
    // passwords are reported as a mismatch, not as too short.
    void checksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("banner");  // empty: the form is sent
        const QString fillIn = QStringLiteral("Please fill in all fields.");
        const QString phone = QStringLiteral("Please enter a valid phone number.");
        const QString mismatch = QStringLiteral("Passwords do not match.");
        const QString shortPw = QStringLiteral("Password must be at least 8 characters.");
        QTest::newRow("all empty, terms clear") << "" << "" << "" << "" << "" << false << fillIn;
        // Blanks count as empty for name, e-mail and phone, so these rows get the same banner as a
        // field left alone.
        QTest::newRow("name of blanks") << "   " << "a@b.c" << "0241234567" << "secret-12" << "secret-12" << true << fillIn;
        QTest::newRow("e-mail of blanks") << "Ama" << " \t " << "0241234567" << "secret-12" << "secret-12" << true << fillIn;
        QTest::newRow("phone of blanks") << "Ama" << "a@b.c" << "    " << "secret-12" << "secret-12" << true << fillIn;
        QTest::newRow("no password") << "Ama" << "a@b.c" << "0241234567" << "" << "secret-12" << true << fillIn;
        // The digits are 1 to 8, which is too few; the plus, brackets, blank and hyphen do not
        // count towards the length.
        QTest::newRow("8 digits") << "Ama" << "a@b.c" << "+1 (234) 567-8" << "secret-12" << "secret-12" << true << phone;
        // Ten digits here and nine in the next row would be enough by number, but digits outside
        // ASCII are not counted.
        QTest::newRow("other scripts' digits") << "Ama" << "a@b.c" << "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"
                                               << "secret-12" << "secret-12" << true << phone;
        QTest::newRow("full-width digits") << "Ama" << "a@b.c" << "\uFF10\uFF12\uFF14\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"
                                           << "secret-12" << "secret-12" << true << phone;
        // An empty confirmation is not treated as a missing field; it simply differs from the
        // password.
        QTest::newRow("empty confirmation") << "Ama" << "a@b.c" << "0241234567" << "secret-12" << "" << true << mismatch;
        QTest::newRow("two different short") << "Ama" << "a@b.c" << "0241234567" << "abc1234" << "abc1235" << true << mismatch;
        // "abc1234" has seven characters, one below the minimum of eight, and matches its
        // confirmation, so the length check is the one that speaks.
        QTest::newRow("short twice") << "Ama" << "a@b.c" << "0241234567" << "abc1234" << "abc1234" << true << shortPw;
        QTest::newRow("terms clear") << "Ama" << "a@b.c" << "0241234567" << "secret-12" << "secret-12" << false
                                     << "Please accept the Terms to continue.";
        QTest::newRow("9 digits, formatted") << "Ama" << "a@b.c" << "+233 (24) 123-45" << "secret-12" << "secret-12" << true
                                             << "";
        // Eight blanks meet the minimum length, and passwords are not trimmed, so the form is
        // sent.
        QTest::newRow("password of blanks") << "Ama" << "a@b.c" << "0241234567" << "        " << "        " << true << "";
        // The e-mail only has to be non-blank on this side; judging the address is left to the
        // server.
        QTest::newRow("no format check of the e-mail") << "A" << "not an address" << "0241234567" << "secret-12"
                                                       << "secret-12" << true << "";
    }
    void checksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, agree);
        QFETCH(QString, banner);
        AppWindow app;
        // A refusal keeps an accepted form on the page and signed out, and its text shows that the
        // banner came from the server and not from the page.
        app.backend.reply("POST", "/auth/register", Reply::message(422, "Checked by the server."));
        app.go(QStringLiteral("/sign-up"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(fill(screen, {name, email, phone, password, confirm, agree}), screen.why());
        if (banner.isEmpty()) {
            const auto req = screen.waitForRequest("POST", "/auth/register");
            QVERIFY2(req, screen.why());
            // Compared with the raw input, so the row of eight blanks also proves that the
            // password travels unchanged.
            QCOMPARE(QString::fromStdString((*req->json())["password"].get<std::string>()), password);
            QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Checked by the server."), screen.why());
        } else {
            // Read straight after the click without waiting, so the page has to run its own checks
            // within the press. Comparing the whole list also rules out a second banner.
            QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{banner});
            QTest::qWait(50);  // checks that nothing is sent
            QVERIFY(app.backend.requestsTo("POST", "/auth/register").isEmpty());
        }
    }

    // The expected keys are compared in order, and the three onboarding keys come last. Without
    // answers they must be absent altogether, not sent as null or empty.
    void bodyCarriesTheOnboardingAnswers_data() {
        QTest::addColumn<bool>("withAnswers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("role");
        const QStringList base{"name", "email", "password", "role", "phone", "device_id", "platform"};
        QTest::newRow("without onboarding") << false << base << "teacher";
        QTest::newRow("from onboarding") << true << base + QStringList{"country_name", "curriculum", "grade"} << "student";
    }
    // Follows one successful registration from padded input to the request, the session and the
    // pushed page, and then back to the form.
    void bodyCarriesTheOnboardingAnswers() {
        QFETCH(bool, withAnswers);
        QFETCH(QStringList, keys);
        QFETCH(QString, role);
        AppWindow app;
        // The reply names the same role as the row, since the session's role is compared with it
        // later. The two false flags leave e-mail and phone unverified, which leads to the e-mail
        // check.
        app.backend.reply("POST", "/auth/register", Reply::json(signedInReply(userJson(role, false, false))));
        // An empty `std::any` stands for opening the page without onboarding answers.
        app.go(QStringLiteral("/sign-up"), withAnswers ? std::any(studentAnswers()) : std::any());
        ScreenDriver screen(&app.window, &app.backend);
        Form f;
        // Blanks around name, e-mail and phone are cut from the body, those inside the phone
        // number stay, and the password keeps even its outer blanks.
        f.name = QStringLiteral("  Ama Mensah ");
        f.email = QStringLiteral(" ama@school.test ");
        f.phone = QStringLiteral(" +233 (24) 123-4567 ");
        f.password = f.confirm = QStringLiteral(" secret-12 ");
        QVERIFY2(fill(screen, f), screen.why());
        const auto req = screen.waitForRequest("POST", "/auth/register");
        QVERIFY2(req, screen.why());
        const BackendJson body = *req->json();
        QCOMPARE(keysOf(body), keys);
        QCOMPARE(body["name"], "Ama Mensah");
        QCOMPARE(body["email"], "ama@school.test");
        QCOMPARE(body["password"], " secret-12 ");
        QCOMPARE(body["phone"], "+233 (24) 123-4567");
        QCOMPARE(QString::fromStdString(body["role"].get<std::string>()), role);
        QCOMPARE(QString::fromStdString(body["device_id"].get<std::string>()), DeviceInfo::deviceId());
        if (withAnswers) {
            QCOMPARE(body["country_name"], "Ghana");
            QCOMPARE(body["curriculum"], "GES");
            QCOMPARE(body["grade"], "JHS 2");
        }
        // Published, and the e-mail check pushed over the form, which keeps what was typed.
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/verify-email"; }), screen.why());
        // The user counts as signed in before the e-mail is verified.
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QCOMPARE(userRoleToApi(SessionCubit::instance().state().role()), role);
        QVERIFY(app.backend.waitForRequest("POST", "/auth/email/send-otp"));
        // Getting back to "/sign-up" proves that the check was pushed; had it replaced the form,
        // there would be no form to return to.
        app.router().pop();
        QCOMPARE(app.router().location(), QStringLiteral("/sign-up"));
        auto* name = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Full Name"));
        QVERIFY(name);
        // The padded text is still in the field, so trimming touches the values sent and not the
        // input.
        QCOMPARE(name->text(), QStringLiteral("  Ama Mensah "));
    }

    // Answers given to a page that already has some are ignored, while a page opened without any
    // accepts the first that arrive.
    void onlyTheFirstAnswersCount() {
        AppWindow app;
        app.backend.reply("POST", "/auth/register", Reply::message(422, "Taken."));
        app.go(QStringLiteral("/sign-up"), studentAnswers());
        // Kept to compare identity: the same pointer after the second `go` means that the page was
        // reused, not rebuilt with the first answers.
        auto* page = app.pageAs<SignUpPage>();
        QVERIFY(page);
        OnboardingData parent;
        parent.role = UserRole::parent;
        parent.countryName = QStringLiteral("Kenya");
        app.go(QStringLiteral("/sign-up"), parent);
        QCOMPARE(app.pageAs<SignUpPage>(), page);
        QCOMPARE(page->role(), UserRole::student);
        QCOMPARE(page->onboarding()->countryName.value_or(QString()), QStringLiteral("Ghana"));
        ScreenDriver screen(&app.window, &app.backend);
        // The body is checked as well as the getters, so the ignored answers cannot slip into the
        // request.
        QVERIFY2(fill(screen, {}), screen.why());
        const auto req = screen.waitForRequest("POST", "/auth/register");
        QVERIFY2(req, screen.why());
        QCOMPARE((*req->json())["role"], "student");
        QCOMPARE((*req->json())["country_name"], "Ghana");
        // Opened without answers and then given some, it takes them.
        app.go(QStringLiteral("/sign-in"));
        // The detour over "/sign-in" gives a new page with no answers, seen from its role being
        // teacher again.
        app.go(QStringLiteral("/sign-up"));
        QCOMPARE(app.pageAs<SignUpPage>()->role(), UserRole::teacher);
        app.go(QStringLiteral("/sign-up"), parent);
        QVERIFY2(fill(screen, {}), screen.why());
        // This has to hand out the request that follows the one taken above, or the role would
        // still be "student".
        const auto second = screen.waitForRequest("POST", "/auth/register");
        QVERIFY2(second, screen.why());
        QCOMPARE((*second->json())["role"], "parent");
        QCOMPARE((*second->json())["country_name"], "Kenya");
    }

    void failures_data() {
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<QString>("banner");
        QTest::newRow("taken") << 422 << "The email has already been taken.";
        QTest::newRow("no answer") << 0 << "Network error — check your connection and try again.";
    }
    // Holds the reply so that the second press surely falls while the first request is running,
    // then checks the banner, the single request and the unchanged session.
    void failures() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        AppWindow app(420, 860, timeoutsFor(status));
        Reply reply = status == 0 ? Reply::silence() : Reply::message(status, banner);
        // A held reply goes out on `release`, which gives the test control over how long the
        // request stays open.
        app.backend.reply("POST", "/auth/register", reply.hold());
        app.go(QStringLiteral("/sign-up"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(fill(screen, {}), screen.why());
        // A second press while the first runs sends nothing more.
        QVERIFY2(screen.click(QAccessible::Button, "Create Account"), screen.why());
        // With status 0 there is no answer to release; the client has to give up by itself within
        // the 3000 ms allowed below.
        if (status != 0) {
            QVERIFY(app.backend.waitForHeld(1));
            QVERIFY(app.backend.release());
        }
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, banner, 3000), screen.why());
        QCOMPARE(app.backend.requestsTo("POST", "/auth/register").size(), 1);
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-up"));
        // The next press clears the banner before it checks.
        QVERIFY2(screen.type(QAccessible::EditableText, "Confirm Password", "x"), screen.why());
        // The confirmation is now "secret-12x" against "secret-12", so the page stops at its own
        // check and the mismatch must be the one banner left.
        QVERIFY2(screen.click(QAccessible::Button, "Create Account"), screen.why());
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{"Passwords do not match."});
    }

    // A registration the credential store cannot keep still goes on, and
    // the user hears once that the next start begins signed out.
    void aRegistrationTheStoreCannotKeepGoesOn() {
        AppWindow app(420);
        // Set before the form is sent, so that the write belonging to this sign-in is the one that
        // fails.
        memoryCredentials().failWrites = true;
        QObject listener;
        QStringList told;
        // The snack text is read inside the callback, so the message must already be on screen
        // when the listener is told.
        TokenStore::whenNotKept(&listener, [&] { told << shownSnackText(&app.window); });
        app.backend.reply("POST", "/auth/register", Reply::json(signedInReply(userJson("teacher", false, false))));
        app.go(QStringLiteral("/sign-up"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY2(fill(screen, {}), screen.why());
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/verify-email"; }), screen.why());
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        QVERIFY2(screen.waitFor([&] { return !told.isEmpty(); }), screen.why());
        // Comparing with a list of one entry checks both the wording and that it was told once.
        QCOMPARE(told, QStringList{signInNotKeptMessage()});
        // The session holds the user while the store does not, which is why the next start begins
        // signed out.
        QVERIFY(!TokenStore::cachedUser());
    }

    // Toggles one eye and checks both the echo modes and the button names, since the name is what
    // tells a screen reader the current state.
    void eyesAreSeparate() {
        AppWindow app(420);
        app.go(QStringLiteral("/sign-up"));
        ScreenDriver screen(&app.window, &app.backend);
        auto* password = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Password"));
        auto* confirm = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Confirm Password"));
        QVERIFY(password && confirm);
        // Each eye is named after its field.
        QCOMPARE(screen.names(QAccessible::Button).count("Show password"), 1);
        // The counts match whole names, so "Show confirm password" does not add to the count of
        // "Show password".
        QCOMPARE(screen.names(QAccessible::Button).count("Show confirm password"), 1);
        QVERIFY2(screen.click(QAccessible::Button, "Show password"), screen.why());
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);
        QVERIFY(screen.has(QAccessible::Button, "Hide password"));
        QVERIFY(screen.has(QAccessible::Button, "Show confirm password"));
        // The terms are words, not links; "Login" replaces the location.
        QCOMPARE(screen.names(QAccessible::Link), QStringList{"Login"});
        QVERIFY2(screen.click(QAccessible::Link, "Login"), screen.why());
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        // Nothing to pop means that the link replaced the sign-up page and did not stack the login
        // page on top of it.
        QVERIFY(!app.router().canPop());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for the slots to be found.
QUORVIN_TEST(TestSignUpPage)
#include "test_sign_up_page.moc"
