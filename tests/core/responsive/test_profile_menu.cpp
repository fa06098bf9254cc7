/*
 * Drives the account menu inside a full shell window: its place in the accessibility tree, its
 * keyboard handling and the sign-out dialog it leads to. A test opens the menu from "Account" and
 * reaches it through ProfileMenu::current(), which is null again once the menu has gone. The
 * sign-out cases then take the top modal from the window's OverlayHost and press its buttons.
 * Session state sits in SessionCubit and the static TokenStore, outside the ShellApp, so a case
 * that checks for a cleared token stores one first.
 */
#include "core/network/api_client.h"
#include "core/responsive/profile_menu.h"
#include "core/storage/token_store.h"
#include "core/ui/overlay_host.h"
#include "shell_fixture.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QtTest>

#include <vector>

using namespace quorvin::test;

namespace {

// Every menu entry a screen reader finds walking down from the application.
std::vector<QAccessibleInterface*> menuItemsFromTheApplication() {
    // Qt's accessibility cache owns these pointers, so they are not deleted here and the list is
    // collected anew after the menu closes.
    std::vector<QAccessibleInterface*> out;
    walkAccessible(QAccessible::queryAccessibleInterface(qApp), [&](QAccessibleInterface* i) {
        if (i->role() == QAccessible::MenuItem) out.push_back(i);
        return true;
    });
    return out;
}

// Empty while nothing has the focus, so a QTRY_COMPARE can poll it during a focus change.
QString focusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? QAccessible::queryAccessibleInterface(f)->text(QAccessible::Name) : QString();
}

// Looks the focus up at each press, so a key goes where the one before it moved the focus. A
// failed QVERIFY returns from this helper only, not from the calling test.
void key(Qt::Key k) {
    QWidget* f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, k);
}

void storeSession(const QString& token) {
    auto r = awaitResult<Unit>([&](QObject* ctx, Callback<Unit> cb) {
        TokenStore::save(token, Json{{"name", "Ada Lovelace"}, {"role", "teacher"}}, ctx, cb);
    });
    QVERIFY(r && r->ok());
    QCOMPARE(TokenStore::token(), std::optional<QString>(token));
}

// Picks the entry by its id and reads topModal() straight away, so both the menu and the dialog
// have to open without a turn of the event loop.
ui::Modal* openSignOutDialog(ShellApp& app) {
    tap(named(app.shell(), QStringLiteral("Account")));
    shell::ProfileMenu::current()->choose(QStringLiteral("logout"));
    return ui::OverlayHost::of(&app.window)->topModal();
}

}  // namespace

class TestProfileMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt leaves popup windows out of the application's children: the open
    // menu hangs under "Account", each entry named, a menu item, pressable,
    // and each step back up to the application knows it.
    void theOpenMenuIsInTheAccessibilityTreeUnderAccount() {
        ShellApp app;
        QWidget* account = named<shell::ProfileChip>(app.shell(), QStringLiteral("Account"));
        QVERIFY(account);
        // Nothing else may offer menu items, or the lists compared below would hold more than this
        // menu's entries.
        QVERIFY(menuItemsFromTheApplication().empty());
        tap(account);
        shell::ProfileMenu* menu = shell::ProfileMenu::current();
        QVERIFY(menu);

        QStringList expected;
        for (const shell::MenuEntry& e : shell::profileMenuEntries()) expected << e.label;
        QStringList found;
        for (QAccessibleInterface* item : menuItemsFromTheApplication()) {
            found << item->text(QAccessible::Name);
            QVERIFY(item->actionInterface());
            QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Filled from the nearest ancestor outwards until parent() gives null, so the last
            // object is the root of the tree.
            QList<QObject*> above;
            for (QAccessibleInterface* i = item; QAccessibleInterface* up = i->parent(); i = up) {
                // indexOfChild gives -1 for an unknown child; child(at) has to return the very
                // same interface, so walking up and walking down agree.
                const int at = up->indexOfChild(i);
                QVERIFY2(at >= 0 && up->child(at) == i, qPrintable(item->text(QAccessible::Name)));
                above << up->object();
            }
            QVERIFY(above.contains(menu));
            QVERIFY(above.contains(account));
            QCOMPARE(above.last(), qApp);
        }
        // Compares order and count too: a missing, doubled or moved entry fails.
        QCOMPARE(found, expected);
        QAccessibleInterface* menuNode = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(menuNode->role(), QAccessible::PopupMenu);
        QCOMPARE(menuNode->text(QAccessible::Name), QStringLiteral("Account"));
        QCOMPARE(menuNode->parent()->object(), account);

        // A screen reader's press works as a click does.
        for (QAccessibleInterface* item : menuItemsFromTheApplication())
            if (item->text(QAccessible::Name) == QLatin1String("Help & Support"))
                item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The route has changed by the time doAction returns, but the menu may need the event loop
        // to go away, hence one plain check and one that polls.
        QCOMPARE(app.router().location(), QStringLiteral("/help"));
        QTRY_VERIFY(!shell::ProfileMenu::current());
        QVERIFY(menuItemsFromTheApplication().empty());
    }

    // By keyboard: the menu opens on its first entry, the arrows move, Enter
    // chooses, Esc closes; the focus comes back to "Account" either way.
    void theEntriesWorkByKeyboard() {
        ShellApp app;
        QWidget* account = named<shell::ProfileChip>(app.shell(), QStringLiteral("Account"));
        QVERIFY(account);
        // Only an active window hands out keyboard focus, and key() needs a focused widget.
        app.window.activateWindow();
        account->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), account);
        key(Qt::Key_Return);
        shell::ProfileMenu* menu = shell::ProfileMenu::current();
        QVERIFY(menu);
        QTRY_COMPARE(focusName(), QStringLiteral("My Profile"));
        // Up on the first entry wraps to the last. The three Downs then go from "Sign Out" round
        // to "My Profile", on to "Account & Security" and to "My Classes".
        key(Qt::Key_Up);
        QCOMPARE(focusName(), QStringLiteral("Sign Out"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("My Classes"));
        key(Qt::Key_Return);
        QCOMPARE(app.router().location(), QStringLiteral("/my-classes"));
        QTRY_VERIFY(!shell::ProfileMenu::current());
        QTRY_COMPARE(QApplication::focusWidget(), account);

        // Reaches "Account" only because the focus came back to it. The menu starts on its first
        // entry again, not on the one chosen last.
        key(Qt::Key_Return);
        menu = shell::ProfileMenu::current();
        QVERIFY(menu);
        QTRY_COMPARE(focusName(), QStringLiteral("My Profile"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!shell::ProfileMenu::current());
        QTRY_COMPARE(QApplication::focusWidget(), account);
        QCOMPARE(app.router().location(), QStringLiteral("/my-classes"));
    }

    void cancelOrTheBarrierLeaveTheSessionAlone() {
        ShellApp app;
        app.router().go(QStringLiteral("/wallet"));
        ui::Modal* dialog = openSignOutDialog(app);
        QVERIFY(dialog);
        QVERIFY(named(dialog, QStringLiteral("Sign out?")) || dialog->accessibleName() == QLatin1String("Sign out?"));
        tap(named(dialog->content(), QStringLiteral("Cancel")));
        // A closed dialog may still be the top modal while it goes away, so no modal and one that
        // is no longer open both count.
        QVERIFY(!ui::OverlayHost::of(&app.window)->topModal() || !ui::OverlayHost::of(&app.window)->topModal()->isOpen());
        dialog = openSignOutDialog(app);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!dialog->isOpen());
        QCOMPARE(app.router().location(), QStringLiteral("/wallet"));
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
    }

    void confirmingEndsTheSessionAtOnceAndTellsTheServer() {
        ShellApp app;
        TestBackend backend;
        useBackend(app.scope, backend);
        // hold() keeps the answer back until release(), so whatever is checked before that cannot
        // depend on the server's reply.
        backend.reply("POST", "/auth/logout", Reply::json(Json::object()).hold());
        storeSession(QStringLiteral("tok-1"));
        app.router().go(QStringLiteral("/wallet"));
        ui::Modal* dialog = openSignOutDialog(app);
        tap(named(dialog->content(), QStringLiteral("Sign Out")));
        // Without waiting for the server.
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QVERIFY(!app.router().shell());
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(!TokenStore::hasToken());
        // The store is already empty here, yet the request has to carry tok-1: the sign-out must
        // take the token before clearing it.
        auto sent = backend.waitForRequest("POST", "/auth/logout");
        QVERIFY(sent);
        QCOMPARE(sent->header("Authorization"), std::optional<QByteArray>("Bearer tok-1"));
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(backend.release());
        QTRY_VERIFY(!TokenStore::cachedUser());
    }

    // The logout request can get no answer here. The route and the token are still checked right
    // after the tap, while the cached user, which may go later, is polled for.
    void confirmingWithTheServerUnreachableStillSignsOut() {
        ShellApp app;
        app.scope.provide(std::make_shared<ApiClient>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
        // Without a stored token the hasToken() check below would prove nothing.
        storeSession(QStringLiteral("tok-2"));
        ui::Modal* dialog = openSignOutDialog(app);
        tap(named(dialog->content(), QStringLiteral("Sign Out")));
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QVERIFY(!TokenStore::hasToken());
        QTRY_VERIFY(!TokenStore::cachedUser());
    }
};

QUORVIN_TEST(TestProfileMenu)
#include "test_profile_menu.moc"
