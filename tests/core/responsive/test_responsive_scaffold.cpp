/*
 * Puts the responsive shell in a window and checks what it shows for a given width, role and
 * route: sidebar, AI panel, bottom bar, drawer, header and account menu. A ShellApp supplies the
 * window, the router and a signed-in user; the tests change one of these and read the shell's
 * parts back, largely by accessible name. A part that the current form lacks is a null pointer, so
 * parts are fetched from the shell again after a change of form. SessionCubit and ThemeCubit are
 * shared by the whole process, so a test that changes the theme has to put it back.
 */
#include "core/responsive/copilot_panel.h"
#include "core/responsive/profile_menu.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/widgets/update_banner.h"
#include "shell_fixture.h"
#include "support/paint_counter.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Where the layer's panel (the surface holding its content) stands now, in the window.
QRect panelOf(const ui::Modal* m) {
    // Climbs from the content to the modal's direct child, which is the panel. Its geometry is
    // relative to the modal; adding m->pos() gives window coordinates as long as the modal is a
    // direct child of the window. Content that is null or not inside the modal gives an empty
    // rectangle.
    QWidget* w = m->content();
    while (w && w->parentWidget() != m) w = w->parentWidget();
    return w ? w->geometry().translated(m->pos()) : QRect();
}

// The pills an entry shows, in order, each read from its look: the one of
// `texts` whose pill (plain or red) paints the same; "?" for any other.
QStringList pillsOf(QWidget* item, const QStringList& texts = {}) {
    // What the pill itself paints, without the background it stands on.
    auto lookOf = [](QWidget* w) {
        // The two images are compared pixel by pixel. The transparent fill and the missing
        // DrawWindowBackground flag keep the surroundings out, so a pill inside an entry can equal
        // a loose one built from the same text.
        QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };
    QStringList out;
    for (auto* pill : item->findChildren<shell::Pill*>()) {
        // isVisibleTo asks whether the pill would show if the entry did, so the answer does not
        // depend on the window being shown.
        if (!pill->isVisibleTo(item)) continue;
        const QImage look = lookOf(pill);
        QString found = QStringLiteral("?");
        for (const QString& t : texts)
            for (bool danger : {false, true}) {
                // Images of different sizes are unequal, so the loose pill takes the size of the
                // one it is held against. With no texts given, a visible pill reads as "?", which
                // is enough for callers that only ask whether there are any.
                shell::Pill same(t, false, danger);
                same.resize(pill->size());
                if (lookOf(&same) == look) found = t;
            }
        out << found;
    }
    return out;
}

// Several entries can be selected at once, so this gives a list, in the sidebar's order.
QStringList selectedSidebar(ResponsiveScaffold* s) {
    QStringList out;
    for (shell::SidebarItem* item : s->sidebar()->items())
        if (item->isSelected()) out << item->nav().label;
    return out;
}

// `r` is in the widget's own coordinates. Only the offset is added and nothing is clipped, so
// parts scrolled out of view still count.
QRect inWindow(QWidget* w, const QRect& r) { return r.translated(w->mapTo(w->window(), QPoint(0, 0))); }

// Turns the wheel over the sidebar's list until `item` shows whole in it.
bool wheelUntilShown(shell::SidebarItem* item) {
    QScrollArea* scroll = nullptr;
    // Stops at the nearest scroll area around the entry; an entry with none around it does not
    // scroll and counts as shown.
    for (QWidget* w = item->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    if (!scroll) return true;  // a fixed entry
    QWidget* viewport = scroll->viewport();
    // The limit turns an entry that cannot be reached into a false result instead of an endless
    // loop.
    for (int turns = 0; turns < 60; ++turns) {
        const QRect there(item->mapTo(viewport, QPoint(0, 0)), item->size());
        if (viewport->rect().contains(there)) return true;
        const QPoint at = viewport->rect().center();
        // 120 is one wheel notch, and a negative delta moves the list on to later entries. An
        // entry that is not whole but starts below the viewport's top must stick out at the
        // bottom: one 40 high at y = 280 in a viewport 300 high gets -120. One cut off at the top
        // has a negative y and gets +120.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, there.top() > 0 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    return false;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row.
class TestResponsiveScaffold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWindowWidthPicksTheForm_data() {
        QTest::addColumn<int>("width");
        // Passed as int, which QFETCH can read without registering the enum as a metatype, and
        // cast back in the test.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("sidebar");  // 0: none
        QTest::addColumn<int>("panel");    // 0: none
        // The rows stand on both sides of each limit: at 600 the narrow sidebar of 76 appears, at
        // 960 the teacher's panel of 320, at 1200 the sidebar of 264 and the panel of 360. Student
        // and district officer have no panel at widths where a teacher has one.
        QTest::newRow("599 teacher") << 599 << int(UserRole::teacher) << "DeviceType.mobile" << 0 << 0;
        QTest::newRow("600 teacher") << 600 << int(UserRole::teacher) << "DeviceType.tablet" << 76 << 0;
        QTest::newRow("959 teacher") << 959 << int(UserRole::teacher) << "DeviceType.tablet" << 76 << 0;
        QTest::newRow("960 teacher") << 960 << int(UserRole::teacher) << "DeviceType.tablet" << 76 << 320;
        QTest::newRow("1199 teacher") << 1199 << int(UserRole::teacher) << "DeviceType.tablet" << 76 << 320;
        QTest::newRow("1200 teacher") << 1200 << int(UserRole::teacher) << "DeviceType.desktop" << 264 << 360;
        QTest::newRow("1200 student") << 1200 << int(UserRole::student) << "DeviceType.desktop" << 264 << 0;
        QTest::newRow("1000 district officer") << 1000 << int(UserRole::districtOfficer) << "DeviceType.tablet" << 76 << 0;
        QTest::newRow("599 admin") << 599 << int(UserRole::admin) << "DeviceType.mobile" << 0 << 0;
    }
    void theWindowWidthPicksTheForm() {
        QFETCH(int, width);
        QFETCH(int, role);
        QFETCH(QString, form);
        QFETCH(int, sidebar);
        QFETCH(int, panel);
        // Reached both ways: built at the width, and resized to it.
        for (int start : {width, width < 800 ? 1440 : 420}) {
            ShellApp app{UserRole(role), start};
            app.setWidth(width);
            ResponsiveScaffold* s = app.shell();
            QVERIFY(s);
            QCOMPARE(deviceTypeText(s->form()), form);
            QCOMPARE(s->sidebar() ? s->sidebar()->width() : 0, sidebar);
            QCOMPARE(s->aiPanel() ? s->aiPanel()->width() : 0, panel);
            QCOMPARE(s->bottomBar() != nullptr, sidebar == 0);
            // On mobile both sides are false, so this checks the wider forms only. A teacher has
            // the button there even from 600 to 959, where the panel itself is not shown.
            QCOMPARE(named(s, QStringLiteral("AI Assistant")) != nullptr && s->form() != DeviceType::mobile,
                     UserRole(role) == UserRole::teacher && s->form() != DeviceType::mobile);
            QVERIFY(s->child()->isVisible());
            // The current page has to be inside the shell after the change of form, not left
            // behind in a part that went away.
            QVERIFY(s->isAncestorOf(app.router().currentPage()));
        }
    }

    // Follows two flags, sidebar collapsed and panel open, through changes of form. A tablet shows
    // the sidebar at 76 whatever its flag says, so the flag can be read only by going back to
    // desktop, where it decides between 76 and 264.
    void theTogglesAndTheirFlagsSurviveFormChanges() {
        ShellApp app;
        ResponsiveScaffold* s = app.shell();
        QVERIFY(s->sidebar()->upgradeCard());
        tap(named(s, QStringLiteral("Toggle sidebar")));
        QCOMPARE(s->sidebar()->width(), 76);
        QVERIFY(!s->sidebar()->upgradeCard());
        // No texts are passed, since a collapsed entry may not show a pill of any kind.
        for (shell::SidebarItem* item : s->sidebar()->items()) QVERIFY(pillsOf(item).isEmpty());
        app.setWidth(1000);
        QCOMPARE(s->sidebar()->width(), 76);
        // On tablet the toggle answers but changes nothing: back on desktop it is still collapsed.
        tap(named(s, QStringLiteral("Toggle sidebar")));
        app.setWidth(1300);
        QCOMPARE(s->sidebar()->width(), 76);
        tap(named(s, QStringLiteral("Toggle sidebar")));
        QCOMPARE(s->sidebar()->width(), 264);
        app.setWidth(1000);
        QCOMPARE(s->sidebar()->width(), 76);
        QVERIFY(!s->sidebar()->upgradeCard());
        app.setWidth(1300);  // expanded all along
        QCOMPARE(s->sidebar()->width(), 264);

        // The copilot: closed by its own button, opened again with a fresh greeting.
        app.setWidth(1440);
        // Marks this panel: an empty input after reopening shows that the draft went with the
        // closed one.
        s->aiPanel()->input()->setText(QStringLiteral("draft"));
        tap(named(s->aiPanel(), QStringLiteral("Close")));
        QVERIFY(!s->aiPanel());
        // A teacher's tablet of 960 or more has the panel by default, so its absence at 1000 shows
        // that the closing was remembered.
        app.setWidth(1000);
        QVERIFY(!s->aiPanel());
        tap(named(s, QStringLiteral("AI Assistant")));
        QVERIFY(s->aiPanel());
        QCOMPARE(s->aiPanel()->width(), 320);
        QVERIFY(s->aiPanel()->input()->text().isEmpty());
        QVERIFY(s->aiPanel()->findChild<ui::Label*>(QStringLiteral("greeting")));
        // Moving to another page keeps the same shell object, and with it the open panel.
        app.router().go(QStringLiteral("/classes"));
        QVERIFY(s->aiPanel());
        QCOMPARE(app.router().shell(), s);
    }

    void selectionIsByExactRoute_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("selected");
        // A shared beginning is not enough: /admin/users starts with /admin, yet "Overview" is not
        // selected with "Users".
        QTest::newRow("admin users") << int(UserRole::admin) << "/admin/users" << QStringList{"Users"};
        QTest::newRow("admin overview") << int(UserRole::admin) << "/admin" << QStringList{"Overview"};
        // Entries that lead to the same route are selected together.
        QTest::newRow("school ERP") << int(UserRole::schoolAdmin) << "/school-erp"
                                    << QStringList{"School ERP", "Students", "Finance"};
        QTest::newRow("settings") << int(UserRole::teacher) << "/settings" << QStringList{"Settings"};
        QTest::newRow("help") << int(UserRole::parent) << "/help" << QStringList{"Help & Support"};
        // A route without an entry for this role selects nothing; there is no fallback to a nearby
        // one.
        QTest::newRow("no entry") << int(UserRole::buyer) << "/classes" << QStringList{};
        // The query is left out of the comparison, so ?tab=2 does not lose the selection.
        QTest::newRow("query") << int(UserRole::student) << "/classes?tab=2" << QStringList{"My Courses"};
    }
    void selectionIsByExactRoute() {
        QFETCH(int, role);
        QFETCH(QString, location);
        QFETCH(QStringList, selected);
        ShellApp app{UserRole(role)};
        app.router().go(location);
        QCOMPARE(selectedSidebar(app.shell()), selected);
    }

    void theDrawerAndTheBottomBar() {
        ShellApp app(UserRole::student, 420);
        app.router().go(QStringLiteral("/settings"));
        ResponsiveScaffold* s = app.shell();
        QVERIFY(!s->sidebar());
        // /settings has no entry in the bottom bar, so none may look selected.
        for (shell::BottomItem* item : s->bottomBar()->items()) QVERIFY(!item->isSelected());
        QVERIFY(!s->bottomBar()->fab());
        tap(named(s, QStringLiteral("Open navigation menu")));
        ui::OverlayHost* host = ui::OverlayHost::of(&app.window);
        QVERIFY(host->drawer());
        auto* drawer = qobject_cast<QWidget*>(host->drawer()->content());
        QVERIFY(drawer);
        QStringList labels, selected;
        QStringList communityPill;
        for (auto* item : drawer->findChildren<shell::DrawerItem*>()) {
            labels << item->nav().label;
            if (item->isSelected()) selected << item->nav().label;
            // pillsOf recognises only texts it is given, so the expected "3" is passed in; another
            // count would read as "?".
            if (item->nav().label == QLatin1String("Community")) communityPill = pillsOf(item, {QStringLiteral("3")});
        }
        // The student's own 11 entries come first, then the two fixed ones, which mid(11) picks
        // out.
        QCOMPARE(labels.size(), 11 + 2);
        QCOMPARE(labels.mid(11), (QStringList{"Settings", "Logout"}));
        QVERIFY(!labels.contains(QStringLiteral("Help & Support")));
        QCOMPARE(selected, QStringList{"Settings"});
        QCOMPARE(communityPill, QStringList{QStringLiteral("3")});
        // An entry closes the drawer, then navigates.
        tap(named(drawer, QStringLiteral("Progress")));
        // A drawer that is closing may still be the host's current one, so both a missing and a
        // closed drawer pass.
        QVERIFY(!host->drawer() || !host->drawer()->isOpen());
        QCOMPARE(app.router().location(), QStringLiteral("/analytics"));
        QStringList bottomSelected;
        for (shell::BottomItem* item : s->bottomBar()->items())
            if (item->isSelected()) bottomSelected << item->nav().label;
        QCOMPARE(bottomSelected, QStringList{"Progress"});
        // The drawer's "Logout" opens the sign-out dialog.
        tap(named(s, QStringLiteral("Open navigation menu")));
        tap(named(host->drawer()->content(), QStringLiteral("Logout")));
        QVERIFY(!host->drawer() || !host->drawer()->isOpen());
        QVERIFY(host->topModal());
        // The drawer is a modal as well, so the kind is what tells the dialog from it.
        QCOMPARE(host->topModal()->kind(), ui::Modal::Kind::Dialog);
    }

    // The open drawer dims the page beside it.
    void theDrawerDimsThePage() {
        ShellApp app(UserRole::student, 420);
        app.router().go(QStringLiteral("/settings"));
        ResponsiveScaffold* s = app.shell();
        // Lets the layout and painting after the navigation finish, so the first colour is taken
        // from the settled page.
        QCoreApplication::processEvents();
        // In a window 420 wide, x = 400 is 20 pixels from the right edge. The check of the panel's
        // right side below makes sure the drawer itself does not cover this point.
        const QPoint beside(400, 500);
        const QColor before = app.window.grab().toImage().pixelColor(beside);
        tap(named(s, QStringLiteral("Open navigation menu")));
        ui::OverlayHost* host = ui::OverlayHost::of(&app.window);
        QVERIFY(host->drawer());
        QTRY_COMPARE(panelOf(host->drawer()), host->drawer()->restingPanelGeometry());
        QVERIFY(panelOf(host->drawer()).right() < beside.x());
        QColor after;
        // The grab is part of the condition, so each retry looks at a new frame and the message
        // shows the last colour seen. Lightness runs from 0 to 1: a white page has to fall below
        // 0.8.
        QTRY_VERIFY2((after = app.window.grab().toImage().pixelColor(beside)).lightnessF() < before.lightnessF() - 0.2,
                     qPrintable(before.name() + QStringLiteral(" -> ") + after.name()));
    }

    void theTeachersCentreButtonOpensTheAiStudio() {
        ShellApp app(UserRole::teacher, 420);
        ResponsiveScaffold* s = app.shell();
        QVERIFY(s->bottomBar()->fab());
        // The centre button is not among items(): the bar holds four entries and the button.
        QCOMPARE(int(s->bottomBar()->items().size()), 4);
        tap(s->bottomBar()->fab());
        QCOMPARE(app.router().location(), QStringLiteral("/ai-studio"));
    }

    void pillsAndBadges() {
        // One entry with both a count and the "New" mark shows how each kind of item chooses: the
        // drawer shows the count alone, the expanded sidebar "New" and then the count, the
        // collapsed sidebar neither.
        Nav both{QStringLiteral("forum_rounded"), QStringLiteral("Both"), QStringLiteral("/x"), QStringLiteral("2"), true};
        const QStringList texts{QStringLiteral("New"), QStringLiteral("2")};
        {
            QWidget host;
            auto* column = new QVBoxLayout(&host);
            auto* drawerItem = new shell::DrawerItem(both, false, {});
            auto* expanded = new shell::SidebarItem(both, true, false, {});
            auto* collapsed = new shell::SidebarItem(both, false, false, {});
            for (QWidget* item : {static_cast<QWidget*>(drawerItem), static_cast<QWidget*>(expanded),
                                  static_cast<QWidget*>(collapsed)})
                column->addWidget(item);
            // The host is shown and laid out first because pillsOf renders each pill at the size
            // the layout gave it.
            host.resize(300, 200);
            host.show();
            QCoreApplication::processEvents();
            QCOMPARE(pillsOf(drawerItem, texts), QStringList{QStringLiteral("2")});
            QCOMPARE(pillsOf(expanded, texts), texts);
            QVERIFY(pillsOf(collapsed, texts).isEmpty());
        }

        for (UserRole role : {UserRole::student, UserRole::parent}) {
            ShellApp app(role);
            const QString bell = role == UserRole::student ? QStringLiteral("3") : QStringLiteral("12");
            const QString search = role == UserRole::student
                                       ? QStringLiteral("Search for courses, lessons, and more...")
                                       : QStringLiteral("Search students, classes, lessons, resources...");
            auto* notifications = named<shell::HeaderIcon>(app.shell(), QStringLiteral("Notifications"));
            QCOMPARE(notifications->badge(), std::optional<QString>(bell));
            QCOMPARE(named<shell::HeaderIcon>(app.shell(), QStringLiteral("Open messages"))->badge(),
                     std::optional<QString>(QStringLiteral("6")));
            QVERIFY(named(app.shell(), search));
            // On mobile the bell keeps its count, while the messages icon loses its 6 but still
            // leads to /communication. Both icons are looked up again, since the header may have
            // been rebuilt for the new form.
            app.setWidth(420);
            QCOMPARE(named<shell::HeaderIcon>(app.shell(), QStringLiteral("Notifications"))->badge(),
                     std::optional<QString>(bell));
            QVERIFY(!named<shell::HeaderIcon>(app.shell(), QStringLiteral("Open messages"))->badge());
            tap(named(app.shell(), QStringLiteral("Open messages")));
            QCOMPARE(app.router().location(), QStringLiteral("/communication"));
        }
    }

    void entriesWithoutARouteShowOneNote() {
        ShellApp app(UserRole::parent);
        auto timers = std::make_shared<ManualTimers>();
        // Provided before the first tap, so the note's time is moved by advance() and not by the
        // clock.
        app.scope.provide<Timers>(timers);
        const QString before = app.router().location();
        auto* children = named(app.shell()->sidebar(), QStringLiteral("My Children"));
        tap(children);
        tap(children);
        QCOMPARE(shownSnackText(&app.window), QString::fromUtf8("My Children \u2014 coming soon"));
        QCOMPARE(app.router().location(), before);
        // One note for the two taps: none follows once it is gone.
        timers->advance(4000);
        QVERIFY(!shownSnack(&app.window));
        app.setWidth(420);
        // The note takes the label of the entry tapped, so the bottom bar's shorter "Children"
        // gives another text than the sidebar's "My Children".
        tap(named(app.shell()->bottomBar(), QStringLiteral("Children")));
        QCOMPARE(shownSnackText(&app.window), QString::fromUtf8("Children \u2014 coming soon"));
        QCOMPARE(app.router().location(), before);
    }

    void oneShellAndOneUpdateCheckPerEntry() {
        ShellApp app;
        ResponsiveScaffold* first = app.shell();
        QCOMPARE(app.updates->checks, 1);
        app.router().go(QStringLiteral("/classes"));
        app.router().go(QStringLiteral("/wallet"));
        app.setWidth(420);
        app.setWidth(1440);
        QCOMPARE(app.shell(), first);
        QCOMPARE(app.updates->checks, 1);
        // /offline is shown without the shell, so coming back from it is a new entry and the count
        // goes from 1 to 2. Page changes inside the shell and changes of width left it at 1.
        app.router().go(QStringLiteral("/offline"));
        QVERIFY(!app.shell());
        app.router().go(QStringLiteral("/teacher"));
        QVERIFY(app.shell());
        QCOMPARE(app.updates->checks, 2);
        // The banner slot stands above the page in every form.
        QVERIFY(app.shell()->findChild<UpdateBanner*>());
    }

    void aSessionChangeLaysTheShellOutForTheNewRole() {
        ShellApp app(UserRole::teacher);
        ResponsiveScaffold* s = app.shell();
        app.router().go(QStringLiteral("/wallet"));
        // Puts the new user straight into the session, with no navigation, so the standing shell
        // has to lay itself out again. A method named emit compiles only where Qt's keyword macros
        // are switched off.
        SessionCubit::instance().emit(signedInUser(UserRole::buyer, QStringLiteral("Bo Buyer")));
        QCOMPARE(app.router().shell(), s);
        QVERIFY(!s->aiPanel());
        // The buyer's own six entries and the two fixed ones. /wallet is among them, so the
        // selection holds across the change of role.
        QCOMPARE(int(s->sidebar()->items().size()), 6 + 2);
        QCOMPARE(selectedSidebar(s), QStringList{"Wallet"});
    }

    void namesAreShownAsTyped() {
        // Qt labels can take "&" as a shortcut mark and tags as rich text; both have to appear as
        // plain characters, in the sidebar form and in the drawer.
        const QString name = QStringLiteral("Ada & <b>Lovelace</b>");
        ShellApp app(UserRole::teacher);
        app.signIn(UserRole::teacher, name);
        QVERIFY(showing<ui::Label>(app.shell(), name));
        app.setWidth(420);
        tap(named(app.shell(), QStringLiteral("Open navigation menu")));
        QVERIFY(showing<ui::Label>(ui::OverlayHost::of(&app.window)->drawer()->content(), name));
    }

    void theProfileMenuLeadsToTheAccountScreens() {
        ShellApp app(UserRole::student);
        const QStringList expected{"My Profile", "Account & Security", "My Classes", "Subscription",
                                   "Notifications", "What's New", "Help & Support", "Sign Out"};
        tap(named<shell::ProfileChip>(app.shell(), QStringLiteral("Account")));
        QVERIFY(shell::ProfileMenu::current());
        QCOMPARE(shell::ProfileMenu::current()->labels(), expected);
        shell::ProfileMenu::current()->choose(QStringLiteral("my-classes"));
        QCOMPARE(app.router().location(), QStringLiteral("/my-classes"));
        QTRY_VERIFY(!shell::ProfileMenu::current());

        app.setWidth(420);
        tap(named(app.shell(), QStringLiteral("Account")));
        QCOMPARE(shell::ProfileMenu::current()->labels(), expected);
        // "Sign Out" is set apart by red and a weight of 700; the check on "Help & Support" makes
        // sure that this weight is not simply common to the menu.
        auto* signOut = named<ui::Tappable>(shell::ProfileMenu::current(), QStringLiteral("Sign Out"));
        auto* label = signOut->findChild<ui::Label*>();
        QCOMPARE(label->resolvedStyle().color, QColor(0xFFF44336));
        QCOMPARE(label->resolvedStyle().weight, 700);
        auto* help = named<ui::Tappable>(shell::ProfileMenu::current(), QStringLiteral("Help & Support"));
        QVERIFY(help->findChild<ui::Label*>()->resolvedStyle().weight < 700);
        tap(help);
        QCOMPARE(app.router().location(), QStringLiteral("/help"));
        // An id that matches no entry is ignored and leaves the route alone.
        shell::selectProfileMenuEntry(&app.window, QStringLiteral("unknown"));
        QCOMPARE(app.router().location(), QStringLiteral("/help"));
    }

    // At any window height the teacher's list ends above the upgrade card and
    // scrolls there: no entry shows under the card, and every entry can be
    // scrolled to and clicked where it shows.
    void noSidebarEntryLiesUnderTheUpgradeCard_data() {
        QTest::addColumn<int>("height");
        for (int h : {480, 600, 700, 800, 900, 1100}) QTest::newRow(qPrintable(QStringLiteral("1280x%1").arg(h))) << h;
    }
    void noSidebarEntryLiesUnderTheUpgradeCard() {
        QFETCH(int, height);
        ShellApp app(UserRole::teacher, 1280);
        app.window.resize(1280, height);
        // The layout for the new height has to be done before any geometry is read.
        QCoreApplication::processEvents();
        shell::DesktopSidebar* sidebar = app.shell()->sidebar();
        QWidget* card = sidebar->upgradeCard();
        QVERIFY(card && card->isVisible());
        // Taken once for the whole loop: wheeling moves the list, not the card.
        const QRect cardRect = inWindow(card, card->rect());
        // bottom() is the last row inside the rectangle, so a value below the height means the
        // card ends within the window.
        QVERIFY(cardRect.bottom() < height);
        // The bar shows exactly when the list does not fit.
        auto* scroll = sidebar->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scroll->widget()->minimumSizeHint().height() > scroll->viewport()->height());
        ScreenDriver screen(&app.window);
        for (shell::SidebarItem* item : sidebar->items()) {
            const QString label = item->nav().label;
            // Before scrolling, only the visible part counts: an entry further down may lie behind
            // the card by its coordinates and yet be clipped away. After scrolling, its whole
            // rectangle has to be clear of the card.
            QVERIFY2(!inWindow(item, item->visibleRegion().boundingRect()).intersects(cardRect), qPrintable(label));
            QVERIFY2(wheelUntilShown(item), qPrintable(label));
            QVERIFY2(!inWindow(item, item->rect()).intersects(cardRect), qPrintable(label));
            QVERIFY2(inWindow(item, item->rect()).bottom() < height, qPrintable(label));
            // An entry without a route shows a note, which stays over the page.
            if (!item->nav().route) continue;
            // Clicks where the entry shows on screen; arriving at its own route proves that it,
            // and nothing over it, took the click. The loop goes on with the same items, so a page
            // change has to leave them in place.
            QVERIFY2(screen.click(QAccessible::Button, label), screen.why());
            QCOMPARE(app.router().location(), *item->nav().route);
        }
    }

    // A sidebar entry repaints alone (its ripple's frames leave the sidebar
    // and the shell under it be) and looks as it did over the sidebar.
    void aSidebarEntryRepaintsAlone() {
        ShellApp app(UserRole::teacher, 1440);
        shell::DesktopSidebar* sidebar = app.shell()->sidebar();
        QVERIFY(sidebar);
        shell::SidebarItem* entry = nullptr;
        // A selected entry is passed over because it paints a background of its own. Of the
        // others, the last visible one is used.
        for (shell::SidebarItem* item : sidebar->items())
            if (!item->isSelected() && item->isVisible()) entry = item;
        QVERIFY(entry);
        // Paints still pending from the start have to be done before the counters go in, or they
        // would be counted.
        QCoreApplication::processEvents();
        PaintCounter under, own;
        sidebar->installEventFilter(&under);
        app.shell()->installEventFilter(&under);
        entry->installEventFilter(&own);
        // update() only schedules a paint, hence the wait. `under` is read once the entry has
        // painted, as its parents would have been painted in the same pass.
        entry->update();
        QTRY_VERIFY(own.paints > 0);
        QCOMPARE(under.paints, 0);
        // Where the entry's look leaves it, the sidebar's surface shows.
        const QImage shot = app.window.grab().toImage();
        const QPoint corner = entry->mapTo(&app.window, QPoint(1, 1));
        const QPoint beside = sidebar->mapTo(&app.window, QPoint(2, sidebar->height() / 2));
        QCOMPARE(shot.pixelColor(corner), currentTheme().colors.surface);
        QCOMPARE(shot.pixelColor(beside), currentTheme().colors.surface);
    }

    // The chosen entry's look, copied at each frame of its ripple from one
    // painting of it, has the pixels painting it straight where it stands
    // gives, in the light theme and after a change to the dark one.
    void theChosenEntryLooksAsPaintedWhereItStands() {
        ShellApp app(UserRole::teacher, 1440);
        shell::SidebarItem* entry = nullptr;
        for (shell::SidebarItem* item : app.shell()->sidebar()->items())
            if (item->isSelected()) entry = item;
        QVERIFY(entry);
        // The look alone, without the icon and label over it.
        for (QWidget* child : entry->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->hide();
        // Off the origin on purpose of the check: the images are 14 by 10 larger than the entry,
        // which leaves a margin of 7 and 5 pixels on each side. The magenta there has to survive
        // in both, so drawing at a wrong offset or past the edge fails.
        const QPoint at(7, 5);
        auto check = [&] {
            const QColor surface = currentTheme().colors.surface;
            // Only an opaque surface hides the magenta. It also lets the second render below cover
            // the first without changing the blend at the edges.
            QVERIFY(surface.alpha() == 255);
            QImage drawn(entry->size() + QSize(14, 10), QImage::Format_RGB32), painted(drawn.size(), drawn.format());
            drawn.fill(Qt::magenta);
            painted.fill(Qt::magenta);
            for (int twice = 0; twice < 2; ++twice)  // painted, then copied
                entry->render(&drawn, at, QRegion(), QWidget::DrawChildren);
            {
                QPainter p(&painted);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(at);
                const QRectF r(QPointF(0, 0), QSizeF(entry->size()));
                // The surface goes in first because the rounded shape leaves its corners open.
                // With radius 12, the middle of pixel (1, 1) is about 14.8 from the arc's centre
                // at (12, 12), so the surface shows there.
                p.fillRect(r, surface);
                ui::paintRoundedRect(p, r, 12, ui::brandGradient(r));
            }
            QCOMPARE(drawn, painted);
        };
        check();
        // check() reads the theme's colours anew, so a copy kept from the light theme would fail
        // the second comparison.
        ThemeCubit::instance().setDarkMode();
        QCoreApplication::processEvents();
        check();
        // Later tests share the theme. A failed comparison returns only from the lambda, so this
        // line is still reached.
        ThemeCubit::instance().setLightMode();
    }

    void theUpgradeCardLeadsToTheSubscription() {
        ShellApp app(UserRole::admin);
        // The card depends on the role, not only on the sidebar being expanded: an admin has none,
        // and signing in as a student in the same window brings it.
        QVERIFY(!app.shell()->sidebar()->upgradeCard());
        app.signIn(UserRole::student);
        QWidget* card = app.shell()->sidebar()->upgradeCard();
        QVERIFY(card);
        tap(named(card, QStringLiteral("Upgrade Now")));
        QCOMPARE(app.router().location(), QStringLiteral("/subscription"));
    }
};

QUORVIN_TEST(TestResponsiveScaffold)
#include "test_responsive_scaffold.moc"
