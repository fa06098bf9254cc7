// One user's way through the real application root by keyboard alone,
// against the sandbox's seeded data on the loopback test backend: after each
// step the focus is on a control screen readers can name.
#include "core/responsive/profile_menu.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/overlay_host.h"
#include "sandbox/sandbox.h"
#include "support/app_window.h"
#include "support/recording_url_launcher.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QtTest>

using namespace quorvin::test;

namespace {

QWidget* focusWidget() { return QApplication::focusWidget(); }

// The focused control's spoken name; empty when nothing has the focus or it has no name.
QString focusName() {
    QWidget* f = focusWidget();
    QAccessibleInterface* i = f ? QAccessible::queryAccessibleInterface(f) : nullptr;
    return i ? i->text(QAccessible::Name) : QString();
}

// Key presses go to whatever has the focus, in whichever window (a menu is one of its own).
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = focusWidget();
    if (target) QTest::keyClick(target, k, mods);
}
void typeKeys(const QString& text) {
    if (QWidget* target = focusWidget()) QTest::keyClicks(target, text);
}

bool inside(QWidget* w, QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

}  // namespace

// After each step: the focus is where the step says, and it has a name.
#define EXPECT_FOCUS(screen, what)                                                                                   \
    do {                                                                                                             \
        QVERIFY2(!focusName().isEmpty(), qPrintable(QStringLiteral("focus: ") + (screen).focused()));               \
        QCOMPARE((screen).focused(), QStringLiteral(what));                                                           \
    } while (false)

class TestKeyboardJourney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInWorkAndSignOutByKeyboard() {
        AppWindow app(1280, 860);
        sandbox::Sandbox sb(app.backend);
        sandbox::installAllRoutes(sb);
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        app.window.activateWindow();

        // Sign in: a wrong password first; the error is read and the focus stays in the form.
        QVERIFY2(screen.tabTo(QAccessible::EditableText, "Email address"), screen.why());
        EXPECT_FOCUS(screen, "text field \"Email address\"");
        typeKeys(QStringLiteral("teacher@quorvin.test"));
        QVERIFY2(screen.tabTo(QAccessible::EditableText, "Password", 3), screen.why());
        typeKeys(QStringLiteral("not-the-password"));
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "These credentials do not match our records."), screen.why());
        QVERIFY2(screen.waitFor([&] { return screen.focused() == "text field \"Password\""; }), qPrintable(screen.focused()));
        EXPECT_FOCUS(screen, "text field \"Password\"");

        key(Qt::Key_A, Qt::ControlModifier);
        typeKeys(sandbox::kDemoPassword);
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/teacher"; }), qPrintable(app.router().location()));
        // The page that replaced the form holds the focus, at its start in
        // reading order (not wherever Qt's chain would hand it).
        QVERIFY2(screen.waitFor([] { return !focusName().isEmpty(); }), qPrintable(screen.focused()));
        QVERIFY2(focusWidget() == ui::firstFocusableIn(&app.window), qPrintable(screen.focused()));

        // The shell's navigation: Tab reaches a sidebar entry, Enter follows it.
        QVERIFY2(screen.tabTo(QAccessible::Button, "Students"), screen.why());
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/students"; }), qPrintable(app.router().location()));
        EXPECT_FOCUS(screen, "button \"Students\"");

        // The account menu: it opens on its first entry; My Classes by Tab and Enter.
        QVERIFY2(screen.tabTo(QAccessible::Button, "Account"), screen.why());
        key(Qt::Key_Return);
        QVERIFY(screen.waitFor([] { return shell::ProfileMenu::current() != nullptr; }));
        EXPECT_FOCUS(screen, "menu item \"My Profile\"");
        for (int i = 0; i < 8 && focusName() != QLatin1String("My Classes"); ++i) key(Qt::Key_Tab);
        EXPECT_FOCUS(screen, "menu item \"My Classes\"");
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/my-classes"; }), qPrintable(app.router().location()));
        QVERIFY(screen.waitFor([] { return shell::ProfileMenu::current() == nullptr; }));
        // The menu gave the focus back to the button that opened it.
        QVERIFY2(screen.waitFor([&] { return screen.focused() == "button \"Account\""; }, 2000), qPrintable(screen.focused()));
        EXPECT_FOCUS(screen, "button \"Account\"");

        // The upgrade sheet: opened from Upgrade, used (a checkout the sandbox
        // cannot pay for says so), closed with Esc; the focus comes back.
        QVERIFY2(screen.waitFor(QAccessible::Button, "Upgrade"), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, "Upgrade"), screen.why());
        key(Qt::Key_Return);
        ui::OverlayHost* host = ui::OverlayHost::of(&app.window);
        QVERIFY2(screen.waitFor(QAccessible::Button, "Choose Teacher Plus"), screen.why());
        QVERIFY(host->topModal());
        QVERIFY2(inside(focusWidget(), host->topModal()), qPrintable(screen.focused()));
        QVERIFY2(screen.tabTo(QAccessible::Button, "Choose Teacher Plus", 10), screen.why());
        key(Qt::Key_Return);
        QVERIFY2(screen.waitForRequest("POST", "/billing/checkout"), screen.why());
        QVERIFY2(screen.waitFor([&] { return shownSnack(&app.window) != nullptr; }), screen.why());
        EXPECT_FOCUS(screen, "button \"Choose Teacher Plus\"");
        key(Qt::Key_Escape);
        QVERIFY(screen.waitFor([&] { return host->topModal() == nullptr; }));
        QVERIFY(openedUrls().isEmpty());
        QVERIFY2(screen.waitFor([&] { return screen.focused() == "button \"Upgrade\""; }, 2000), qPrintable(screen.focused()));
        EXPECT_FOCUS(screen, "button \"Upgrade\"");

        // Remove the seeded class, then add one: each time the chips are made
        // again and the focus lands on a named control of the rebuilt rows,
        // not at the top of the page.
        QVERIFY2(screen.tabTo(QAccessible::Button, "Remove B4"), screen.why());
        key(Qt::Key_Return);
        QVERIFY2(screen.waitForRequest("DELETE", "/billing/grades"), screen.why());
        QVERIFY2(screen.waitFor([&] { return !screen.has(QAccessible::Button, "Remove B4"); }), screen.why());
        QVERIFY2(screen.waitFor([] { return !focusName().isEmpty(); }), qPrintable(screen.focused()));
        QVERIFY2(inside(focusWidget(), app.page()), qPrintable(screen.focused()));
        QVERIFY2(screen.tabTo(QAccessible::Button, "B1"), screen.why());
        key(Qt::Key_Return);
        QVERIFY2(screen.waitForRequest("POST", "/billing/grades"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, "Remove B1"), screen.why());
        QVERIFY2(screen.waitFor([] { return !focusName().isEmpty(); }), qPrintable(screen.focused()));
        QVERIFY2(focusWidget()->window() == &app.window, qPrintable(screen.focused()));
        QVERIFY2(inside(focusWidget(), app.page()), qPrintable(screen.focused()));

        // The sign-out dialog: Cancel gives the focus back to the menu's
        // button; then Sign Out for real.
        QVERIFY2(screen.tabTo(QAccessible::Button, "Account"), screen.why());
        key(Qt::Key_Return);
        QVERIFY(screen.waitFor([] { return shell::ProfileMenu::current() != nullptr; }));
        for (int i = 0; i < 10 && focusName() != QLatin1String("Sign Out"); ++i) key(Qt::Key_Tab);
        EXPECT_FOCUS(screen, "menu item \"Sign Out\"");
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return host->topModal() != nullptr; }), screen.why());
        QVERIFY2(inside(focusWidget(), host->topModal()), qPrintable(screen.focused()));
        QVERIFY2(screen.tabTo(QAccessible::Button, "Cancel", 6), screen.why());
        key(Qt::Key_Return);
        QVERIFY(screen.waitFor([&] { return host->topModal() == nullptr; }));
        QVERIFY2(screen.waitFor([&] { return screen.focused() == "button \"Account\""; }, 2000), qPrintable(screen.focused()));
        EXPECT_FOCUS(screen, "button \"Account\"");

        key(Qt::Key_Return);
        QVERIFY(screen.waitFor([] { return shell::ProfileMenu::current() != nullptr; }));
        for (int i = 0; i < 10 && focusName() != QLatin1String("Sign Out"); ++i) key(Qt::Key_Tab);
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return host->topModal() != nullptr; }), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, "Sign Out", 6), screen.why());
        key(Qt::Key_Return);
        QVERIFY2(screen.waitFor([&] { return app.router().location() == "/sign-in"; }), qPrintable(app.router().location()));
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY2(screen.waitFor([] { return !focusName().isEmpty(); }), qPrintable(screen.focused()));
        QVERIFY2(inside(focusWidget(), app.page()), qPrintable(screen.focused()));
    }
};

QUORVIN_TEST(TestKeyboardJourney)
#include "test_keyboard_journey.moc"
