/*
 * Drives the edit dialog through accessible names, keys and clicks, then compares what reached the
 * test backend with what the session, the token store and the window show afterwards. Each test
 * builds its own fixture, sets the replies it needs and only then opens the page, because opening
 * may already send a location lookup. Held replies let a test act between a request and its
 * answer, for example by closing the dialog or the page. The last tests cover that lookup, which
 * fills a blank location without storing it.
 */
#include "core/network/api_client.h"
#include "core/storage/token_store.h"
#include "core/ui/overlay_host.h"
#include "features/profile/presentation/pages/edit_profile_dialog.h"
#include "profile_fixture.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QLineEdit>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Has no location, phone or counters, unlike the fixture's user. An empty location after a save
// therefore shows that the server's user replaced the old one instead of being merged into it.
BackendJson serverUser(const char* name) {
    return {{"name", name},       {"email", "ama@school.test"}, {"role", "teacher"},
            {"email_verified", true}, {"phone_verified", true},   {"timezone", "UTC +0:00"}};
}

ui::Modal* topModal(QWidget& window) { return ui::OverlayHost::of(&window)->topModal(); }
// topModal() can be null when no dialog is up, so it is tested before isOpen().
bool dialogOpen(QWidget& window) { return topModal(window) && topModal(window)->isOpen(); }

// Also false when no such button is found, so `!disabled(...)` says something only about a button
// known to be on screen.
bool disabled(ScreenDriver& screen, const QString& button) {
    QWidget* w = screen.find(QAccessible::Button, button);
    return w && QAccessible::queryAccessibleInterface(w)->state().disabled;
}

// Opens the dialog from the profile's "Edit Profile" and puts `name` in the field.
bool openAndType(ScreenDriver& screen, const QString& name) {
    if (!screen.click(QAccessible::Button, QStringLiteral("Edit Profile"))) return false;
    if (!screen.waitFor(QAccessible::EditableText, QStringLiteral("Full name"))) return false;
    auto* edit = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, QStringLiteral("Full name")));
    if (!edit) return false;
    // The field opens with the current name, which has to go first so that it does not mix with
    // the typed text.
    edit->clear();
    return screen.type(QAccessible::EditableText, QStringLiteral("Full name"), name);
}

}  // namespace

class TestEditProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Uses "Update Information", the second way into the dialog, which only the wide layout
    // offers; the other tests that click their way in use "Edit Profile".
    void opensWithTheCurrentUser() {
        ProfileFixture f;
        f.open(1300);
        ScreenDriver screen(&f.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Update Information")), screen.why());
        QVERIFY(dialogOpen(f.window));
        auto* edit = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, QStringLiteral("Full name")));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("Ama Kofi Mensah"));
        QVERIFY(edit->hasFocus());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Edit profile")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("ama@school.test")));
    }

    // The trimmed name goes to the server; its user is stored, published and
    // shown, and the dialog closes without a message.
    void savingSendsTheTrimmedNameAndPublishesTheServersUser() {
        ProfileFixture f;
        f.backend.reply("PUT", "/profile", Reply::json({{"user", serverUser("Ama Owusu")}}));
        f.open(1300);
        // The driver gets pointers to the window and the backend, so it is declared after the
        // fixture and destroyed before it.
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY2(openAndType(screen, QStringLiteral("  Ama Owusu  ")), screen.why());
        QVERIFY(screen.press(Qt::Key_Return));  // Enter saves
        auto sent = screen.waitForRequest("PUT", "/profile");
        QVERIFY(sent);
        // The whole body is compared, so sending any field besides the name would fail, as would
        // blanks left around it.
        QCOMPARE(sent->json(), std::optional<BackendJson>(BackendJson{{"name", "Ama Owusu"}}));
        // The reply arrives through the event loop, so this waits; the checks after it rely on the
        // save being finished.
        QTRY_VERIFY(!dialogOpen(f.window));
        QCOMPARE(f.user().name(), QStringLiteral("Ama Owusu"));
        // Exactly the server's user: no location, counters 0.
        QCOMPARE(f.user().location(), QString());
        QCOMPARE(f.user().dayStreak(), 0);
        // value_or() turns an empty store into a null JSON value, so a missing user fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(TokenStore::cachedUser().value_or(Json())["name"], Json("Ama Owusu"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Ama Owusu")));
        QVERIFY(!shownSnack(&f.window));
        QCOMPARE(f.backend.requestsTo("PUT", "/profile").size(), 1);
    }

    void blankNameIsRefusedWithoutARequest() {
        ProfileFixture f;
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        // Three blanks trim to an empty name, which the dialog refuses itself.
        QVERIFY2(openAndType(screen, QStringLiteral("   ")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));
        QVERIFY(screen.has(QAccessible::AlertMessage, QStringLiteral("Please enter your name.")));
        QVERIFY(!disabled(screen, QStringLiteral("Save changes")));
        // The message stays while typing, until the next save.
        QVERIFY(screen.type(QAccessible::EditableText, QStringLiteral("Full name"), QStringLiteral("A")));
        QVERIFY(screen.has(QAccessible::AlertMessage, QStringLiteral("Please enter your name.")));
        // Waits 100 ms for a request that must not come, so one sent slightly late is noticed too.
        QVERIFY(!screen.waitForRequest("PUT", "/profile", 100));
        QCOMPARE(f.user().name(), QStringLiteral("Ama Kofi Mensah"));
    }

    // A message from the server is shown word for word. When it is empty, as in the 500 row, the
    // dialog falls back to its general text.
    void failedSaveKeepsTheDialogWithTheMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's message") << 422 << "The name may not be greater than 255 characters."
                                          << "The name may not be greater than 255 characters.";
        QTest::newRow("server error, no message") << 500 << ""
                                                  << "Something went wrong on our end. Please try again shortly.";
    }
    void failedSaveKeepsTheDialogWithTheMessage() {
        QFETCH(int, status);
        QFETCH(QString, serverMessage);
        QFETCH(QString, shown);
        ProfileFixture f;
        f.backend.reply("PUT", "/profile", Reply::message(status, serverMessage));
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY2(openAndType(screen, QStringLiteral("Ama O.")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, shown), screen.why());
        QVERIFY(dialogOpen(f.window));
        // The typed name must survive the failure, so the user can correct it or try again without
        // retyping.
        QCOMPARE(qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, QStringLiteral("Full name")))->text(),
                 QStringLiteral("Ama O."));
        QVERIFY(!disabled(screen, QStringLiteral("Save changes")));
        QCOMPARE(f.user().name(), QStringLiteral("Ama Kofi Mensah"));
        // Publishing the fixture's user does not write to the store, so an empty store means the
        // failed save stored nothing.
        QVERIFY(!TokenStore::cachedUser());
    }

    // A reply without a user is a failure too: the dialog stays, nothing changes.
    void replyWithoutAUserIsAFailure() {
        ProfileFixture f;
        // The reply is valid JSON but lacks "user", and it ends in the same general text as a
        // server error without a message.
        f.backend.reply("PUT", "/profile", Reply::json({{"ok", true}}));
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY2(openAndType(screen, QStringLiteral("Ama O.")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage,
                                QStringLiteral("Something went wrong on our end. Please try again shortly.")),
                 screen.why());
        QVERIFY(dialogOpen(f.window));
        QCOMPARE(f.user().name(), QStringLiteral("Ama Kofi Mensah"));
    }

    // While saving both buttons are off; closing does not stop the save,
    // whose user is still stored and published. The unchanged name is sent.
    void closingWhileSavingStillPublishes() {
        ProfileFixture f;
        // hold() keeps the answer back until release(), which leaves time to check the buttons and
        // close the dialog in mid-save.
        f.backend.reply("PUT", "/profile", Reply::json({{"user", serverUser("Ama Kofi Mensah")}}).hold());
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Edit Profile")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));
        QVERIFY(disabled(screen, QStringLiteral("Save changes")));
        QVERIFY(disabled(screen, QStringLiteral("Cancel")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));  // no second request
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Close")));
        QVERIFY(!dialogOpen(f.window));
        // The saved name equals the old one, so the name cannot show that a new user was
        // published; the address of the state can. Use this pointer only for comparing, since the
        // user it points to may be gone after the publish.
        const AppUser* before = &f.user();
        // The request must have reached the backend before release(), or there would be no held
        // reply to let go.
        QVERIFY(f.backend.waitForHeld(1));
        QVERIFY(f.backend.release());
        QTRY_VERIFY(&f.user() != before);
        QCOMPARE(f.user().location(), QString());
        QVERIFY(TokenStore::cachedUser());
        QCOMPARE(f.backend.requestsTo("PUT", "/profile").size(), 1);
        QCOMPARE(f.backend.requestsTo("PUT", "/profile").first().json(),
                 std::optional<BackendJson>(BackendJson{{"name", "Ama Kofi Mensah"}}));
        // With the dialog gone, the result is reported in the window. A save that ends while the
        // dialog is open shows no such message.
        QTRY_COMPARE(shownSnackText(&f.window), QStringLiteral("Profile updated."));
    }

    // Closed while a save runs that the server refuses: the refusal shows in
    // the window, and the user stays as it was.
    void closingWhileARefusedSaveRunsSaysSo() {
        ProfileFixture f;
        f.backend.reply("PUT", "/profile", Reply::message(422, QStringLiteral("The name is too long.")).hold());
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Edit Profile")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Save changes")));
        QVERIFY(f.backend.waitForHeld(1));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Close")));
        QVERIFY(!dialogOpen(f.window));
        const AppUser* before = &f.user();
        QVERIFY(f.backend.release());
        QTRY_COMPARE(shownSnackText(&f.window), QStringLiteral("The name is too long."));
        // The same address means that nothing was published at all, not even an equal copy of the
        // user.
        QCOMPARE(&f.user(), before);
    }

    void leavingSendsNothing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("close button") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("barrier") << 3;
    }
    void leavingSendsNothing() {
        QFETCH(int, how);
        ProfileFixture f;
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        bool closed = false;
        // Opens the dialog directly to pass a callback, which must have run by the time the click
        // or key press returns: `closed` is checked without waiting. The typed "x" makes sure
        // there is an unsaved change to drop.
        QVERIFY(showEditProfile(f.page, [&] { closed = true; }));
        QVERIFY(screen.type(QAccessible::EditableText, QStringLiteral("Full name"), QStringLiteral("x")));
        switch (how) {
        case 0: QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Cancel"))); break;
        case 1: QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Close"))); break;
        case 2: QVERIFY(screen.press(Qt::Key_Escape)); break;
        // A point close to the window's corner lies outside the dialog, on the barrier.
        default: QVERIFY(screen.clickAt(QPoint(5, 5))); break;
        }
        QVERIFY(closed);
        QVERIFY(!dialogOpen(f.window));
        QVERIFY(!screen.waitForRequest("PUT", "/profile", 100));
        QCOMPARE(f.user().name(), QStringLiteral("Ama Kofi Mensah"));
    }

    // The location fill-in: only for a blank location, in memory only.
    void blankLocationIsFilledFromTheRegion_data() {
        // An empty `geo` stands for a failed lookup and becomes a 500 reply in the test. Only
        // "country_name" counts: the row with just a country code leaves the location blank. A
        // location of three spaces is treated as blank and becomes "Ghana" after one lookup.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("geo");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QString>("after");
        QTest::newRow("blank") << "" << QByteArray(R"({"country_name":"Ghana"})") << 1 << "Ghana";
        QTest::newRow("spaces only") << "   " << QByteArray(R"({"country_name":"Ghana"})") << 1 << "Ghana";
        QTest::newRow("set: no lookup") << "Lagos" << QByteArray(R"({"country_name":"Ghana"})") << 0 << "Lagos";
        QTest::newRow("empty country") << "" << QByteArray(R"({"country_name":""})") << 1 << "";
        QTest::newRow("no country") << "" << QByteArray(R"({"country_code":"GH"})") << 1 << "";
        QTest::newRow("lookup fails") << "" << QByteArray() << 1 << "";
    }
    void blankLocationIsFilledFromTheRegion() {
        QFETCH(QString, location);
        QFETCH(QByteArray, geo);
        QFETCH(int, lookups);
        QFETCH(QString, after);
        AppUser::Fields u = profileUser();
        u.location = location;
        ProfileFixture f(u);
        // Has to be set before open(), which starts the lookup.
        f.backend.reply("GET", "/geo", geo.isEmpty() ? Reply::message(500, QStringLiteral("down"))
                                                     : Reply::raw(200, "application/json", geo));
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        // In the rows that end blank, the location already has its expected value before any
        // answer. Waiting for the request, and then the 50 ms below, gives a wrong fill-in time to
        // appear.
        if (lookups) QVERIFY(screen.waitForRequest("GET", "/geo"));
        QTRY_COMPARE(f.user().location(), after);
        QTest::qWait(50);  // checks that the location stays
        QCOMPARE(f.user().location(), after);
        QCOMPARE(f.backend.requestsTo("GET", "/geo").size(), lookups);
        if (!after.isEmpty()) QVERIFY(screen.has(QAccessible::StaticText, after));
        // The filled-in location goes to the session only and is not written to the store.
        QVERIFY(!TokenStore::cachedUser());
    }

    void eachOpeningLooksUpABlankLocationAgain() {
        AppUser::Fields u = profileUser();
        u.location.clear();
        ProfileFixture f(u);
        // An empty country name leaves the location blank, so the second page has the same reason
        // to ask: one lookup per opening, two in all.
        f.backend.reply("GET", "/geo", Reply::json({{"country_name", ""}}));
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY(screen.waitForRequest("GET", "/geo"));
        f.close();
        f.open(1300);
        QTRY_COMPARE(f.backend.requestsTo("GET", "/geo").size(), 2);
    }

    // A page closed during the lookup changes nothing; a name published
    // during it survives the fill-in.
    void lookupAppliesOnlyWhileThePageExists() {
        AppUser::Fields u = profileUser();
        u.location.clear();
        ProfileFixture f(u);
        f.backend.reply("GET", "/geo", Reply::json({{"country_name", "Ghana"}}).hold());
        f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY(f.backend.waitForHeld(1));
        f.close();
        QVERIFY(f.backend.release());
        // The location is blank before the answer as well, so the check below means something only
        // once the client has finished the request.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(f.user().location(), QString());

        f.open(1300);
        // The first reply has been released, so one held reply now belongs to the second page,
        // while the total number of lookups is two.
        QVERIFY(f.backend.waitForHeld(1));
        QCOMPARE(f.backend.requestsTo("GET", "/geo").size(), 2);
        AppUser::Fields renamed = profileUser();
        renamed.location.clear();
        renamed.name = QStringLiteral("Renamed");
        // Publishes a new name while the lookup is pending. The fill-in has to start from the user
        // current when the answer arrives; a copy taken when the page opened would bring back the
        // old name.
        SessionCubit::instance().emit(AppUser(renamed));
        QVERIFY(f.backend.release());
        QTRY_COMPARE(f.user().location(), QStringLiteral("Ghana"));
        QCOMPARE(f.user().name(), QStringLiteral("Renamed"));
    }
};

QUORVIN_TEST(TestEditProfile)
#include "test_edit_profile.moc"
