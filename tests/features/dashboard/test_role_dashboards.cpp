/*
 * Shows the dashboards for teachers, students, parents and schools in real windows and checks
 * their greeting, layout by width, requests and which controls react. A page test first sets up
 * Scope (clock, router, signed-in user), then builds the page, then hands it to a Shell that gives
 * it an exact width. Checks read the result through widget geometry, the accessibility tree or the
 * router's location. Scope has to exist before the page and outlive it, so it is declared first in
 * each test and the window with its page is destroyed before it.
 */
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "features/dashboard/presentation/pages/parent_dashboard_page.h"
#include "features/dashboard/presentation/pages/school_dashboard_page.h"
#include "features/dashboard/presentation/pages/student_dashboard_page.h"
#include "features/dashboard/presentation/pages/teacher_dashboard_page.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A router whose pages are plain labels, to see where a control leads.
std::shared_ptr<Router> labelRouter() {
    RouteTable t;
    // A control under test can lead only to a path listed here. The tests compare the router's
    // location and never look at the labels themselves.
    for (const char* p : {"/teacher", "/ai-studio", "/live-classes", "/student", "/parent", "/school"}) {
        const QString path = QString::fromLatin1(p);
        // The path is captured by value because the builder can run after the loop's own string is
        // gone.
        t.standalone.push_back({path, [path] { return static_cast<QWidget*>(new QLabel(path)); }});
    }
    t.errorPage = [] { return static_cast<QWidget*>(new QLabel(QStringLiteral("error"))); };
    auto router = std::make_shared<Router>(std::move(t), [](const QString&) { return std::nullopt; });
    // With transitions off, no page change is still animating when a test goes on to its next
    // check.
    router->setTransitionsEnabled(false);
    return router;
}

// A scope with a signed-in user of that first name, the clock at `hour`
// o'clock and the label router.
struct Scope {
    // Declared first, so it is destroyed last, after this struct has let go of its own clock and
    // router handles.
    TestScope scope;
    // Kept as a FixedClock so that a test can move the time later with set(). The scope holds the
    // same object under the Clock type, so a change here reaches the code that asks the scope for
    // a clock.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    std::shared_ptr<Router> router = labelRouter();

    explicit Scope(const QString& name = QStringLiteral("Ama Mensah")) {
        scope.provide<Clock>(clock);
        scope.provide<Router>(router);
        // Signing in comes before a page exists, so the first greeting already has the name.
        signIn(name);
        // The router starts at "/teacher" whichever page is shown. A control that must not
        // navigate is therefore checked against "/teacher", on the parent page too.
        router->go(QStringLiteral("/teacher"));
    }
    void signIn(const QString& name) {
        // Can be called again while pages are open: the new user is emitted on the shared
        // SessionCubit and replaces the old one, which studentAndParentGreetings uses to see a
        // greeting redrawn.
        AppUser::Fields f;
        f.name = name;
        f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
        SessionCubit::instance().emit(AppUser(f));
    }
};

// A window `windowWidth` wide whose page gets `windowWidth - side` of it (a
// shell's sidebar takes the rest).
struct Shell {
    QWidget window;
    QWidget* side;
    QWidget* page;

    // Takes over the page: adding it to the layout makes it a child of the window, which deletes
    // it. The caller must not delete it, and its pointer is valid only as long as the Shell.
    Shell(QWidget* p, int windowWidth, int sideWidth = 0, int height = 900) : page(p) {
        auto* row = new QHBoxLayout(&window);
        // Without margins and spacing the page gets exactly windowWidth - sideWidth, for example
        // 1000 - 281 = 719. The tests at the 719/720 and 1099/1100 limits need this to the pixel.
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        side = new QWidget;
        side->setFixedWidth(sideWidth);
        row->addWidget(side);
        // The stretch of 1 gives the page the width that the fixed side leaves, also after a
        // resize.
        row->addWidget(page, 1);
        window.resize(windowWidth, height);
        window.show();
        // Lets the show and resize events run, so that geometry read right after construction is
        // the final one.
        QCoreApplication::processEvents();
    }
    void resizeWindow(int w) {
        window.resize(w, window.height());
        QCoreApplication::processEvents();
    }
};

// The page has to be an ancestor of the widget, as mapTo requires. Positions in one coordinate
// system can be compared even when the widgets have different parents.
QPoint inPage(QWidget* w, QWidget* page) { return w->mapTo(page, QPoint(0, 0)); }

// The banner's lines as shown, the greeting first (the button's label left out).
QStringList bannerTexts(QWidget* hero) {
    QStringList out;
    walkAccessible(QAccessible::queryAccessibleInterface(hero), [&](QAccessibleInterface* i) {
        // Stops the walk from going down into the button, whose label would otherwise be listed as
        // a line of the banner.
        if (i->role() == QAccessible::Button) return false;
        if (i->role() == QAccessible::StaticText) out << i->text(QAccessible::Name);
        return true;
    });
    return out;
}
ui::Label* greetingOf(QWidget* hero) {
    // Finds the label by its own text, since the greeting is the first line. The result is null
    // when the banner shows no text or the match is not a ui::Label; compactBanner uses it
    // unchecked and so needs a banner with a greeting.
    const QStringList texts = bannerTexts(hero);
    return texts.isEmpty() ? nullptr : qobject_cast<ui::Label*>(findUnder(hero, QAccessible::StaticText, texts.first()));
}
// The compact banner's greeting is set smaller.
bool compactBanner(QWidget* hero) { return greetingOf(hero)->resolvedStyle().size == 22.0; }

// Whether a tap on the control shows on it (its ripple).
bool showsTap(ui::Tappable* control) {
    // Compares the control's pixels before and after activation, with no wait between, so the
    // ripple has to be visible at once. Activation also runs the control's action, so callers can
    // check the location afterwards.
    const QImage before = control->grab().toImage();
    control->activate();
    return control->grab().toImage() != before;
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name and the ending _data, or once if
// there is none. The scope and windows are built anew for each run.
class TestRoleDashboards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The times stand on both sides of each change: 11:59 and 12:00 for the afternoon, 16:59 and
    // 17:00 for the evening, plus the first and last minute of the day.
    void teacherGreetingByHour_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        const QString wave = QStringLiteral("! \U0001F44B");
        // Only the first word of the name is greeted, so "Ama Mensah" becomes "Ama".
        QTest::newRow("00:00") << QStringLiteral("Ama Mensah") << QTime(0, 0) << QStringLiteral("Good morning, Ama") + wave;
        QTest::newRow("11:59") << QStringLiteral("Ama") << QTime(11, 59) << QStringLiteral("Good morning, Ama") + wave;
        QTest::newRow("12:00") << QStringLiteral("Ama") << QTime(12, 0) << QStringLiteral("Good afternoon, Ama") + wave;
        QTest::newRow("16:59") << QStringLiteral("Ama") << QTime(16, 59) << QStringLiteral("Good afternoon, Ama") + wave;
        QTest::newRow("17:00") << QStringLiteral("Ama") << QTime(17, 0) << QStringLiteral("Good evening, Ama") + wave;
        QTest::newRow("23:59") << QStringLiteral("Ama") << QTime(23, 59) << QStringLiteral("Good evening, Ama") + wave;
        QTest::newRow("empty name, no comma") << QString() << QTime(9, 0) << QStringLiteral("Good morning") + wave;
        QTest::newRow("blank name, no comma") << QStringLiteral("   ") << QTime(18, 0) << QStringLiteral("Good evening") + wave;
        // Qt can take an ampersand in a label as a shortcut mark and swallow it. The row expects
        // "A&B" whole, with "Co" dropped as the second word.
        QTest::newRow("name with & kept") << QStringLiteral("A&B Co") << QTime(13, 0) << QStringLiteral("Good afternoon, A&B") + wave;
    }
    // The greeting follows the scope's clock and the signed-in user.
    void teacherGreetingByHour() {
        QFETCH(QString, name);
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        Scope s(name);
        // The clock is moved before the page is built, so the page never sees Scope's nine
        // o'clock.
        s.clock->set(QDateTime(QDate(2026, 3, 9), time));
        auto* page = new TeacherDashboardPage;
        Shell shell(page, 800);
        // value(0) gives an empty string when the banner has no text, so the comparison fails
        // cleanly instead of reading past the list.
        QCOMPARE(bannerTexts(page->hero()).value(0), greeting);
        ScreenDriver screen(&shell.window);
        QVERIFY(screen.has(QAccessible::StaticText, greeting));
    }

    void teacherLayoutByItsOwnWidth_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("statColumns");
        // The wide layout starts at 1100 and the third column at 720, each tested one pixel below
        // as well. The last two rows show that the page's width decides: 1400 - 320 = 1080 is
        // narrow in a wide window, and 1000 - 281 = 719 drops to two columns.
        QTest::newRow("1100 page is wide") << 1100 << 0 << true << 5;
        QTest::newRow("1099 page is narrow") << 1099 << 0 << false << 3;
        QTest::newRow("720 page: three columns") << 720 << 0 << false << 3;
        QTest::newRow("719 page: two columns") << 719 << 0 << false << 2;
        QTest::newRow("wide window, narrow page") << 1400 << 320 << false << 3;
        QTest::newRow("window 1000, page 719") << 1000 << 281 << false << 2;
    }
    void teacherLayoutByItsOwnWidth() {
        QFETCH(int, window);
        QFETCH(int, side);
        QFETCH(bool, wide);
        QFETCH(int, statColumns);
        Scope s;
        auto* page = new TeacherDashboardPage;
        Shell shell(page, window, side);
        // Confirms the width first; if the window could not take the requested size, the limits
        // below would be tested at the wrong place.
        QCOMPARE(page->width(), window - side);
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(page->statGrid()->columns(), statColumns);
        // Only ties the grid to the function; the ratios themselves are pinned in
        // statAspectByColumns.
        QCOMPARE(page->statGrid()->childAspectRatio(), TeacherDashboardPage::statAspectFor(statColumns));
        QCOMPARE(compactBanner(page->hero()), !wide);
        QCOMPARE(bannerTexts(page->hero()).contains(
                     QStringLiteral("Education is not preparation for life; education is life itself.")),
                 wide);
        ScreenDriver screen(&shell.window);
        // The assistant card and the live counters only in the narrow layout.
        QCOMPARE(screen.has(QAccessible::Button, QStringLiteral("Generate Lesson Plan")), !wide);
        // findChildren also counts hidden widgets, so a page that starts wide has not built the
        // counters at all. One that becomes wide later keeps them hidden, as
        // teacherNarrowShowsLiveCountersAboveTheCards checks.
        QCOMPARE(page->findChildren<LiveDashboardStats*>().size(), wide ? 0 : 1);
        if (!wide) {
            // Quick actions three to a row, each 0.92 as wide as high.
            QList<QWidget*> tiles;
            // Four names are enough to see the wrap: the first three share a row and the fourth
            // starts the next one under the first.
            for (const char* name : {"Create Class", "Add Student", "New Assignment", "Upload Resource"}) {
                tiles << screen.find(QAccessible::Button, QString::fromLatin1(name));
                QVERIFY2(tiles.last(), screen.why());
            }
            QCOMPARE(tiles[1]->y(), tiles[0]->y());
            QCOMPARE(tiles[2]->y(), tiles[0]->y());
            QVERIFY(tiles[3]->y() > tiles[0]->y());
            QCOMPARE(tiles[3]->x(), tiles[0]->x());
            // The ratio is width over height, so a tile 230 wide should be 230 / 0.92 = 250 high.
            // One pixel is allowed for rounding.
            QVERIFY(std::abs(tiles[0]->width() / 0.92 - tiles[0]->height()) <= 1.0);
        }
        // These counts are the same for wide and narrow rows, so neither layout may drop a tile or
        // card or hold a second copy of it.
        QCOMPARE(page->findChildren<QuickActionTile*>().size(), 6);
        QCOMPARE(page->findChildren<DashStatCard*>().size(), 8);
        QCOMPARE(page->findChildren<ScheduleTile*>().size(), 5);
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("Recent Assignments")), wide);
    }

    void statAspectByColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        // Five columns or more share one ratio, and so do two and one.
        QTest::newRow("6") << 6 << 1.55;
        QTest::newRow("5") << 5 << 1.55;
        QTest::newRow("4") << 4 << 1.45;
        QTest::newRow("3") << 3 << 1.4;
        QTest::newRow("2") << 2 << 1.32;
        QTest::newRow("1") << 1 << 1.32;
    }
    void statAspectByColumns() {
        QFETCH(int, columns);
        QFETCH(double, aspect);
        QCOMPARE(TeacherDashboardPage::statAspectFor(columns), aspect);
    }

    // Narrow: the counters stand above the fixed cards; without figures the
    // cards move up and nothing else changes. A resize keeps the loaded counters.
    void teacherNarrowShowsLiveCountersAboveTheCards() {
        Scope s;
        TestBackend backend;
        // The backend and its reply are in place before the page is built, because the page asks
        // for its figures without being told to.
        useBackend(s.scope, backend);
        // One value is a number and the other a text with a comma. The wait below looks for the
        // text, which has to appear exactly as sent.
        backend.reply("GET", "/me/dashboard",
                      Reply::json({{"stats", {{{"label", "Students"}, {"value", 128}}, {{"label", "AI credits"}, {"value", "4,210"}}}}}));
        auto* page = new TeacherDashboardPage;
        Shell shell(page, 900);
        ScreenDriver screen(&shell.window);
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("4,210")), screen.why());
        auto* live = page->findChild<LiveDashboardStats*>();
        QVERIFY(live->isVisible());
        QVERIFY(inPage(live, page).y() > inPage(page->hero(), page).y());
        // The grid starts exactly where the counters end, so the gap between them has to be part
        // of the counters' own height.
        QCOMPARE(inPage(page->statGrid(), page).y(), inPage(live, page).y() + live->height());

        shell.resizeWindow(1300);
        QVERIFY(page->isWide());
        QVERIFY(!live->isVisible());
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("4,210")));
        shell.resizeWindow(900);
        QVERIFY(!page->isWide());
        // The same pointer shows that the counters were hidden and shown again, not rebuilt.
        // Together with the single request at the end, it shows that crossing 1100 twice loads
        // nothing again.
        QCOMPARE(page->findChild<LiveDashboardStats*>(), live);
        QVERIFY(live->isVisible());
        QCOMPARE(backend.requestsTo("GET", "/me/dashboard").size(), 1);
    }

    void teacherWithoutFiguresMovesTheCardsUp() {
        Scope s;
        TestBackend backend;
        useBackend(s.scope, backend);
        backend.reply("GET", "/me/dashboard", Reply::message(500, QStringLiteral("Server error")));
        auto* page = new TeacherDashboardPage;
        Shell shell(page, 900);
        QVERIFY(backend.waitForRequest("GET", "/me/dashboard"));
        // The backend having seen the request does not mean that the client has handled the
        // answer. The geometry is read only after no call is pending.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCoreApplication::processEvents();  // the answer's layout
        QVERIFY(!page->findChild<LiveDashboardStats*>()->isVisible());
        const QWidget* hero = page->hero();
        // The hidden counters leave no gap of their own: only the 20 pixels under the banner
        // remain. A banner at y 16 that is 200 high puts the cards at 236.
        QCOMPARE(inPage(page->statGrid(), page).y(), inPage(page->hero(), page).y() + hero->height() + 20);
    }

    // Only the assistant card leads anywhere; the quick actions and "View My
    // Schedule" ripple and stay.
    void teacherControlsThatLeadOn() {
        Scope s;
        auto* page = new TeacherDashboardPage;
        // The extra height gives the long narrow page room, so that controls further down are in
        // view.
        Shell shell(page, 800, 0, 2400);
        ScreenDriver screen(&shell.window);
        for (const QString& name : {QStringLiteral("Create Class"), QStringLiteral("New Assignment"),
                                    QStringLiteral("Take Attendance"), QStringLiteral("View My Schedule")}) {
            auto* control = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, name));
            QVERIFY2(control, qPrintable(name));
            // Being reactive, rippling and staying at the same location are checked separately:
            // the control takes the tap and shows it, but does not navigate.
            QVERIFY(control->isReactive());
            QVERIFY(showsTap(control));
            QCOMPARE(s.router->location(), QStringLiteral("/teacher"));
        }
        auto* prompt = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("Explain a Topic")));
        QVERIFY(prompt);
        prompt->activate();
        QCOMPARE(s.router->location(), QStringLiteral("/ai-studio"));
        // The statistic cards, rows and "View all" take no taps.
        for (auto* card : page->findChildren<DashStatCard*>()) QVERIFY(card->findChildren<ui::Tappable*>().isEmpty());
        // Stricter than a check of isReactive(): there must be no Tappable inside at all, not even
        // an inactive one.
        for (auto* h : page->findChildren<DashSectionHeader*>()) QVERIFY(h->findChildren<ui::Tappable*>().isEmpty());
    }

    void teacherWideBand() {
        Scope s;
        auto* page = new TeacherDashboardPage;
        Shell shell(page, 1440);
        QVERIFY(page->isWide());
        auto* chart = page->findChild<PerformanceChart*>();
        QVERIFY(chart);
        // The row that divides the width must be the chart's direct parent, since the chart's
        // width is compared with that row's first share below.
        auto* band = qobject_cast<DashRatioRow*>(chart->parentWidget());
        QVERIFY(band);
        QVERIFY(band->height() >= 360);
        QCOMPARE(page->statGrid()->columns(), 5);
        // The content has 28 pixels of padding on each side, so a content 1440 wide leaves 1384
        // for the band.
        const int content = page->content()->width() - 56;
        QCOMPARE(band->width(), content);
        // The expected width comes from the row's own ratio object, so the test holds for other
        // proportions as long as the layout obeys them.
        const std::vector<int> widths = band->ratio()->widthsFor(content);
        QCOMPARE(chart->width(), widths[0]);
        // Quick actions: three rows of two.
        const QList<QuickActionTile*> tiles = page->findChildren<QuickActionTile*>();
        QCOMPARE(tiles.size(), 6);
        QCOMPARE(tiles[0]->y(), tiles[1]->y());
        // QRect::bottom() is y + height - 1, hence the extra 1. A tile at y 0 that is 100 high has
        // bottom 99; with the next row at 112 the gap is 112 - 99 - 1 = 12. The horizontal gap
        // uses right() in the same way.
        QCOMPARE(tiles[2]->y() - tiles[0]->geometry().bottom() - 1, 12);
        QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 12);
    }

    // The student grid counts columns from the window; the layout follows the page.
    void studentGridFollowsTheWindow_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        // The two rules part here: the page is 1300 - 260 = 1040 wide and so narrow, yet the 1300
        // window still gives five columns.
        QTest::newRow("1300 window, page under 1100") << 1300 << 260 << false << 5 << 1.55;
        QTest::newRow("1440 window, page 1140") << 1440 << 300 << true << 5 << 1.55;
        QTest::newRow("1099 window") << 1099 << 0 << false << 3 << 1.4;
        QTest::newRow("720 window") << 720 << 0 << false << 3 << 1.4;
        QTest::newRow("719 window") << 719 << 0 << false << 2 << 1.32;
    }
    void studentGridFollowsTheWindow() {
        QFETCH(int, window);
        QFETCH(int, side);
        QFETCH(bool, wide);
        QFETCH(int, columns);
        QFETCH(double, aspect);
        Scope s;
        auto* page = new StudentDashboardPage;
        Shell shell(page, window, side);
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(compactBanner(page->hero()), !wide);
        QCOMPARE(page->statGrid()->columns(), columns);
        QCOMPARE(page->statGrid()->childAspectRatio(), aspect);
        // The banner is the first thing inside the padding, so its offset in the content is the
        // padding itself.
        const QPoint pad = inPage(page->hero(), page->content());
        QCOMPARE(pad, wide ? QPoint(28, 28) : QPoint(16, 16));
        // Six cards in five columns: the second row holds one at the left.
        if (columns == 5) {
            // Index 5 is the sixth card. At x 0 it stands at the start of its row and is not
            // centred in the space left over.
            auto* sixth = page->statGrid()->grid()->itemAt(5)->widget();
            QCOMPARE(sixth->x(), 0);
        }
    }

    void studentAndParentGreetings() {
        Scope s;
        auto* student = new StudentDashboardPage;
        // It is now eight in the evening. The student greeting redrawn below and the school page
        // built later still say "Good morning", so neither follows the hour as the teacher's does.
        s.clock->set(QDateTime(QDate(2026, 3, 9), QTime(20, 0)));
        Shell a(student, 900);
        QCOMPARE(bannerTexts(student->hero()).value(0), QStringLiteral("Good morning, Ama! \U0001F44B"));
        // A change of user redraws the greeting.
        s.signIn(QStringLiteral("Kofi Boateng"));
        // Nothing is processed between the sign-in and this check, so the banner has to be updated
        // while the new user is being emitted.
        QCOMPARE(bannerTexts(student->hero()).value(0), QStringLiteral("Good morning, Kofi! \U0001F44B"));
        auto* parent = new ParentDashboardPage;
        Shell b(parent, 900);
        QCOMPARE(bannerTexts(parent->hero()).value(0), QStringLiteral("Welcome back, Kofi! \U0001F44B"));
        // The child's name is taken from the page's constant, so another name there does not break
        // the test.
        QCOMPARE(bannerTexts(parent->hero()).value(1),
                 QStringLiteral("Here's how ") + ParentDashboardPage::childFirstName +
                     QStringLiteral(" is progressing this week."));
        auto* school = new SchoolDashboardPage;
        Shell c(school, 900);
        QCOMPARE(bannerTexts(school->hero()).value(0), QStringLiteral("Good morning, Kofi! \U0001F44B"));
        QCOMPARE(bannerTexts(school->hero()).value(1),
                 QStringLiteral("Welcome to Quorvin \u2014 here's your school overview."));
    }

    void studentScheduleButtonOpensLiveClasses() {
        Scope s;
        auto* page = new StudentDashboardPage;
        Shell shell(page, 1440);
        ScreenDriver screen(&shell.window);
        // The same label leads on only here: on the teacher page the button just ripples, and on
        // the parent page it takes no taps.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("View My Schedule")), screen.why());
        QCOMPARE(s.router->location(), QStringLiteral("/live-classes"));
    }

    void parentGridAndControls_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        QTest::newRow("1300") << 1300 << 4 << 1.5;
        QTest::newRow("1100") << 1100 << 4 << 1.5;
        QTest::newRow("1099") << 1099 << 2 << 1.32;
        QTest::newRow("720") << 720 << 2 << 1.32;
    }
    void parentGridAndControls() {
        QFETCH(int, window);
        QFETCH(int, columns);
        QFETCH(double, aspect);
        Scope s;
        auto* page = new ParentDashboardPage;
        // The widest row gets a side of 260, which leaves a page of 1040. It still expects four
        // columns, so the parent grid counts from the window as well.
        Shell shell(page, window, window >= 1300 ? 260 : 0);
        QCOMPARE(page->statGrid()->columns(), columns);
        QCOMPARE(page->statGrid()->childAspectRatio(), aspect);
        ScreenDriver screen(&shell.window);
        auto* details = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("View Details")));
        QVERIFY(details);
        QVERIFY(details->isReactive());
        // Taken before the click so that the ripple shows up as a difference. Here the tap goes
        // through the screen driver and not through activate(), as in showsTap.
        const QImage before = details->grab().toImage();
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("View Details")));
        QVERIFY(details->grab().toImage() != before);  // its ripple
        auto* schedule = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("View My Schedule")));
        QVERIFY(schedule);
        QVERIFY(!schedule->isReactive());
        // The click itself succeeds although the button is not reactive; what counts is that the
        // location stays the same.
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("View My Schedule")));
        QCOMPARE(s.router->location(), QStringLiteral("/teacher"));
        QCOMPARE(bannerTexts(page->hero()).size(), 2);  // greeting and line, no quotation
        QVERIFY(screen.has(QAccessible::StaticText, ParentDashboardPage::childFirstName +
                                                        QStringLiteral(" did excellent work in the Science quiz!")));
    }

    void schoolDashboardIsStatic_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // The row counts fit six cards: five columns need two rows, three need two and two need
        // three. The first row also has a page of 1040 with five columns taken from the 1300
        // window.
        QTest::newRow("page under 1100 in a wide window") << 1300 << 260 << false << 5 << 2;
        QTest::newRow("3 columns") << 900 << 0 << false << 3 << 2;
        QTest::newRow("2 columns") << 700 << 0 << false << 2 << 3;
        QTest::newRow("wide") << 1440 << 0 << true << 5 << 2;
    }
    void schoolDashboardIsStatic() {
        QFETCH(int, window);
        QFETCH(int, side);
        QFETCH(bool, wide);
        QFETCH(int, columns);
        QFETCH(int, rows);
        Scope s;
        TestBackend backend;
        // No reply is queued. The backend is there to record requests, so that the count at the
        // end can show that none was sent.
        useBackend(s.scope, backend);
        auto* page = new SchoolDashboardPage;
        Shell shell(page, window, side);
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(page->statGrid()->columns(), columns);
        // As tall as its rows of cards.
        QList<int> tops;
        int bottom = 0;
        for (auto* card : page->statGrid()->findChildren<DashStatCard*>()) {
            // Cards in one row share their y, so the number of different y values is the number of
            // rows.
            if (!tops.contains(card->y())) tops << card->y();
            bottom = std::max(bottom, card->geometry().bottom() + 1);
        }
        QCOMPARE(tops.size(), rows);
        // Catches a grid that keeps spare height under its last row or cuts that row off; one
        // pixel is allowed for rounding.
        QVERIFY(std::abs(page->statGrid()->height() - bottom) <= 1);
        ScreenDriver screen(&shell.window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("No classes yet")));
        QCOMPARE(page->findChildren<LiveDashboardStats*>().size(), 0);
        for (ui::Tappable* t : page->findChildren<ui::Tappable*>()) QVERIFY(!t->isReactive());
        QTest::qWait(50);  // checks that nothing is sent
        QCOMPARE(backend.requests().size(), 0);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below, after the
// full class definition.
QUORVIN_TEST(TestRoleDashboards)
#include "test_role_dashboards.moc"
