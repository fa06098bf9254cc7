// The user's side of the accessibility-bus check: runs only under
// tests/support/with_atspi.sh and tests/hardening/atspi_listener.py
// (CTest: tests_hardening.a11y_bus), which listen on a private AT-SPI bus
// and judge what arrived there. It signs in with a wrong password, typed
// key by key, and shows a snack bar; it tells the listener on its standard
// output what it typed and which messages should be spoken. Signed in, it
// opens the sign-out dialog from the account menu and closes it with Esc,
// and has the listener look for the dialog in the tree while it is open and
// once it has closed. In a conversation it moves from bubble to bubble with
// the keys and has the listener check where the focus events went.
#include "core/responsive/profile_menu.h"
#include "core/ui/accessible.h"
#include "core/ui/conversation_list.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "support/app_window.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <functional>

using namespace quorvin::test;

namespace {

void tell(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Has the listener look at the client's tree on the bus ("LOOK <n> <what>")
// and waits until it has.
bool look(int n, const QString& what) {
    tell(QStringLiteral("LOOK %1 %2").arg(n).arg(what));
    const QString done = qEnvironmentVariable("QUORVIN_A11Y_LOOKED") + QString::number(n);
    return QTest::qWaitFor([&] { return QFile::exists(done); }, 60000);
}

QString focusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? QAccessible::queryAccessibleInterface(f)->text(QAccessible::Name) : QString();
}

// Presses `key` on `target` and lets it go, once `done` holds, where the focus
// is by then, as a keyboard does. (QTest lets go on the same widget; when the
// press closed it, Qt's AT-SPI bridge keeps its copy of the release, held for
// the registry's answer, for a widget that is gone, and never frees it.)
bool pressUntil(QWidget* target, Qt::Key key, const std::function<bool()>& done) {
    QPointer<QWidget> window = target->window();
    QTest::keyPress(target, key);
    const bool ok = QTest::qWaitFor(done, 10000);
    QWidget* now = QApplication::focusWidget();
    QTest::keyRelease(now ? now : window.data(), key);
    return ok;
}

}  // namespace

class TestA11yBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingAPasswordAndMessagesOnTheBus() {
        const QString ready = qEnvironmentVariable("QUORVIN_A11Y_READY");
        if (ready.isEmpty()) QSKIP("runs under tests/hardening/atspi_listener.py only");
        AppWindow app(1280, 860);
        app.backend.reply("POST", "/auth/login", Reply::message(401, "Invalid credentials."));
        app.go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);

        // A message of its own until the listener has heard one: the bridge
        // then knows what the listener listens for.
        auto* probe = new ui::Label(QStringLiteral("Listener check"), {}, &app.window);
        ui::setAccessibleRole(probe, QAccessible::Notification);
        probe->setAccessibleName(probe->text());
        probe->setGeometry(0, 0, 10, 10);
        probe->show();
        tell(QStringLiteral("PROBE Listener check"));
        QTimer again;
        again.setInterval(100);
        QObject::connect(&again, &QTimer::timeout, probe, [probe] { ui::announce(probe); });
        ui::announce(probe);
        again.start();
        QVERIFY2(screen.waitFor([&] { return QFile::exists(ready); }, 20000), "the listener heard nothing");
        again.stop();
        delete probe;

        const QString password = QStringLiteral("Zq7-wrong-secret");
        tell(QStringLiteral("PASSWORD ") + password);
        QVERIFY2(screen.type(QAccessible::EditableText, "Email address", "teacher@quorvin.test"), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "Password", password), screen.why());
        // Deleting a character and replacing the whole text report text too.
        // (Keys go to the field itself: with no window manager the window
        // need not become the active one.)
        QWidget* field = screen.find(QAccessible::EditableText, "Password");
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, password);
        // The bridge hands each key to the accessibility bus before the field
        // gets it: the text is in only once the bus has answered.
        auto* edit = qobject_cast<QLineEdit*>(field);
        auto* email = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, "Email address"));
        QVERIFY(edit && email);
        QTRY_COMPARE_WITH_TIMEOUT(email->text(), QStringLiteral("teacher@quorvin.test"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), password, 60000);
        tell(QStringLiteral("EXPECT Invalid credentials."));
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        QVERIFY2(screen.waitForRequest("POST", "/auth/login", 60000), screen.why());
        // The listener asks the client about every event: it answers slowly then.
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Invalid credentials.", 60000), screen.why());

        tell(QStringLiteral("EXPECT Profile saved"));
        ui::OverlayHost::of(&app.window)->showSnack(QStringLiteral("Profile saved"));
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Profile saved", 60000), screen.why());
        // The listener asks the client about what it heard: the window stays
        // until it has heard both messages, and a moment more, in which a
        // second "shown" of either would be heard too.
        tell(QStringLiteral("WAIT"));
        const QString heard = qEnvironmentVariable("QUORVIN_A11Y_HEARD");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(heard), 90000);
        QTest::qWait(1000);  // checks that nothing is heard twice
        tell(QStringLiteral("DONE"));
    }

    // Orca counts a dialog that shows but is not the active one as left open
    // behind the focus: the open dialog must be the active one, and the
    // closed one gone from the tree, as the bus's cache of it sees it.
    void aDialogClosedWithEscLeavesTheBus() {
        if (qEnvironmentVariable("QUORVIN_A11Y_READY").isEmpty())
            QSKIP("runs under tests/hardening/atspi_listener.py only");
        AppWindow app(1280, 860);
        app.signIn(userJson(QStringLiteral("teacher")));
        app.go(QStringLiteral("/teacher"));
        ScreenDriver screen(&app.window, &app.backend);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        // The menu and the dialog from the keyboard, as a screen reader's
        // user opens them. (Keys go to the focused control itself: with no
        // window manager the window need not become the active one.)
        QWidget* account = screen.find(QAccessible::Button, "Account");
        QVERIFY2(account, screen.why());
        account->setFocus();
        QTest::keyClick(account, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shell::ProfileMenu::current(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(focusName(), QStringLiteral("My Profile"), 10000);
        // Down to Sign Out, the menu's last entry.
        for (int i = 0; i < 10 && focusName() != QLatin1String("Sign Out"); ++i) {
            const QString before = focusName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTRY_VERIFY_WITH_TIMEOUT(focusName() != before, 5000);
        }
        QCOMPARE(focusName(), QStringLiteral("Sign Out"));
        QVERIFY(pressUntil(QApplication::focusWidget(), Qt::Key_Return, [] { return !shell::ProfileMenu::current(); }));
        QPointer<ui::Modal> dialog = ui::OverlayHost::of(&app.window)->topModal();
        QVERIFY(dialog && dialog->isOpen());
        QVERIFY(look(1, QStringLiteral("OPEN Sign out?")));

        QWidget* inside = app.window.focusWidget();
        QVERIFY(inside && dialog->isAncestorOf(inside));
        QVERIFY(pressUntil(inside, Qt::Key_Escape, [&] { return !dialog || !dialog->isOpen(); }));
        QVERIFY(look(2, QStringLiteral("CLOSED Sign out?")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        QVERIFY(look(3, QStringLiteral("CLOSED Sign out?")));
        tell(QStringLiteral("DONE"));
    }

    // A screen reader asks for the states of every event's source and keeps
    // them, and Qt's bridge reports only "showing" when a widget shows: a
    // widget named while hidden (the chat's message list, made before its
    // page shows) must still be visible to the reader once it shows.
    void aWidgetNamedWhileHiddenIsVisibleOnTheBusWhenShown() {
        if (qEnvironmentVariable("QUORVIN_A11Y_READY").isEmpty())
            QSKIP("runs under tests/hardening/atspi_listener.py only");
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        auto* list = new QWidget(&window);
        list->setGeometry(10, 10, 200, 100);
        ui::setAccessibleRole(list, QAccessible::List);
        list->setAccessibleName(QStringLiteral("Late list"));
        // The listener hears whatever was sent before the list shows.
        QTest::qWait(500);  // checks that nothing is heard of it before it shows
        list->show();
        QVERIFY(look(4, QStringLiteral("SHOWN Late list")));
        tell(QStringLiteral("DONE"));
    }

    // Tab into a conversation and Up from bubble to bubble: each focus event
    // comes from the bubble, a list item named after who wrote it and
    // whether it was sent, which is what a screen reader speaks.
    void theFocusedBubbleSpeaksForItself() {
        if (qEnvironmentVariable("QUORVIN_A11Y_READY").isEmpty())
            QSKIP("runs under tests/hardening/atspi_listener.py only");
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* back = new QPushButton(QStringLiteral("Back"));
        box->addWidget(back);
        auto* list = new ui::ConversationList;
        box->addWidget(list, 1);
        const struct {
            const char* text;
            bool own;
            const char* who;
        } lines[] = {{"Please can you share the fractions worksheet again?", false, "Kofi Boateng"},
                     {"See you at nine", true, "You"},
                     {"Bring the worksheets", true, "You, not sent"}};
        for (const auto& line : lines) {
            auto* bubble = new ui::ChatBubble(QString::fromUtf8(line.text), line.own, ui::ChatBubble::Look());
            bubble->setSpeaker(QString::fromUtf8(line.who));
            list->append(bubble);
        }
        window.resize(480, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        back->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), back);
        QTest::keyClick(back, Qt::Key_Tab);
        QVERIFY(look(5, QStringLiteral("FOCUSED list item: You, not sent: Bring the worksheets")));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(look(6, QStringLiteral("FOCUSED list item: You: See you at nine")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(look(7, QStringLiteral("FOCUSED list item: Kofi Boateng: "
                                       "Please can you share the fractions worksheet again?")));
        tell(QStringLiteral("DONE"));
    }
};

QUORVIN_TEST(TestA11yBus)
#include "a11y_bus.moc"
