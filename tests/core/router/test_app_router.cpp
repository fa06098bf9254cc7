/*
 * Drives the router inside a window and checks where navigation ends for different kinds of
 * session. Each test builds an App, which sets up the scope, the window and the app root; most
 * then emit a user into SessionCubit, call go() and read back the location, the page and the
 * shell. Router and SessionCubit are reached through instance(), so a test must create its App
 * before it touches either. The session has to be set before go(), because the access rules judge
 * the user of that moment, but a later change of session can move the router by itself.
 */
#include "core/router/access_rules.h"
#include "core/router/app_router.h"
#include "core/router/placeholder_page.h"
#include "core/session/onboarding_data.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// "out": signed out; "sample": the onboarding sample of a student (not
// authenticated); otherwise an API role, with "-e" for an unverified e-mail
// (and phone) or "-p" for an unverified phone only.
std::shared_ptr<const AppUser> userFor(const QString& spec) {
    if (spec == QLatin1String("out")) return AppUser::signedOut();
    AppUser::Fields f;
    // The role must come first and the flag after one space: "teacher -e" gives the role "teacher"
    // and the part "-e".
    const QStringList parts = spec.split(QLatin1Char(' '));
    if (parts[0] == QLatin1String("sample")) {
        f.role = UserRole::student;
        // Both checks count as passed, so the rows for the sample show that a missing sign-in
        // alone is enough to keep it out of the workspace.
        f.emailVerified = f.phoneVerified = true;
        f.isAuthenticated = false;
    } else {
        f.role = userRoleFromApi(parts[0]);
        f.isAuthenticated = true;
        f.emailVerified = !parts.contains(QStringLiteral("-e"));
        // An unverified e-mail drags the phone along: "-e" leaves both false, "-p" leaves the
        // e-mail true and the phone false, and no flag leaves both true.
        f.phoneVerified = f.emailVerified && !parts.contains(QStringLiteral("-p"));
    }
    f.name = QStringLiteral("Ada Lovelace");
    return std::make_shared<const AppUser>(f);
}

struct App {
    // Declared before the window so that it is built first and destroyed last; the window and its
    // pages go away while the scope still exists.
    quorvin::test::TestScope scope;
    QWidget window;
    App() {
        window.resize(1440, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(&window));
        // With transitions off, a test can read the resulting page right after go(). The tests
        // about transitions switch them on again once the window is exposed.
        Router::instance().setTransitionsEnabled(false);
    }
    Router& router() { return Router::instance(); }
};

}  // namespace

class TestAppRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTableHasEveryRouteOnce() {
        App app;
        Router& router = app.router();
        QCOMPARE(router.location(), QStringLiteral("/splash"));
        const QStringList alone = router.standalonePaths();
        const QStringList inShell = router.shellPaths();
        QCOMPARE(alone.size(), 16);
        QCOMPARE(inShell.size(), 42);
        QStringList all = alone + inShell;
        // A path listed twice, in one list or across both, would shrink the total below 16 + 42 =
        // 58.
        all.removeDuplicates();
        QCOMPARE(all.size(), 58);
        QCOMPARE(alone.first(), QStringLiteral("/splash"));
        QCOMPARE(alone.last(), QStringLiteral("/auth-success"));
        QCOMPARE(inShell.first(), QStringLiteral("/teacher"));
        QCOMPARE(inShell.last(), QStringLiteral("/profile"));
        // Sign-in and verification pages must stand outside the shell, and the dashboards inside
        // it.
        for (const QString& p : publicRoutes() + verificationRoutes()) QVERIFY2(alone.contains(p), qPrintable(p));
        for (const QString& p : dashboardRoutes()) QVERIFY2(inShell.contains(p), qPrintable(p));
        // Each placeholder stands on its own route.
        const RouteTable table = appRouteTable();
        for (const auto* list : {&table.standalone, &table.shellChildren}) {
            for (const RouteDef& def : *list) {
                // Every route's page is really built, and destroyed again at the end of its round.
                // Pages of another type pass by; a placeholder must report the path it is
                // registered under, which catches a builder copied from a neighbouring route.
                std::unique_ptr<QWidget> page(def.build());
                if (auto* placeholder = dynamic_cast<PlaceholderPage*>(page.get()))
                    QCOMPARE(placeholder->route(), def.path);
            }
        }
    }

    void accessRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("go");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("signed out, workspace") << "out" << "/classes" << "/sign-in" << false;
        // A redirect drops the query of the refused target, whereas an allowed target keeps its
        // own, as "/students?x=1" does further down.
        QTest::newRow("signed out, query") << "out" << "/classes?tab=2" << "/sign-in" << false;
        QTest::newRow("signed out, verification") << "out" << "/verify-email" << "/sign-in" << false;
        QTest::newRow("signed out, public") << "out" << "/forgot-password" << "/forgot-password" << false;
        // The sign-in rule comes before the lookup of the path: a signed-out user is sent to sign
        // in, while a verified teacher gets the not-found state for the same path.
        QTest::newRow("signed out, unknown") << "out" << "/nowhere" << "/sign-in" << false;
        QTest::newRow("signed out, splash") << "out" << "/splash" << "/splash" << false;
        QTest::newRow("e-mail unverified, dashboard") << "teacher -e" << "/teacher" << "/verify-email" << false;
        // The e-mail comes first. With "-e" the phone is unverified too, yet the phone check is
        // refused until the e-mail is done.
        QTest::newRow("e-mail unverified, phone check") << "teacher -e" << "/verify-phone" << "/verify-email" << false;
        QTest::newRow("e-mail unverified stays") << "teacher -e" << "/verify-email" << "/verify-email" << false;
        QTest::newRow("e-mail unverified, sign-in") << "teacher -e" << "/sign-in" << "/sign-in" << false;
        QTest::newRow("phone unverified, e-mail check") << "teacher -p" << "/verify-email" << "/verify-phone" << false;
        QTest::newRow("phone unverified stays") << "teacher -p" << "/verify-phone" << "/verify-phone" << false;
        QTest::newRow("phone unverified, sign-up") << "teacher -p" << "/sign-up" << "/sign-up" << false;
        QTest::newRow("parent, foreign dashboard") << "parent" << "/teacher" << "/parent" << false;
        QTest::newRow("parent, admin route") << "parent" << "/admin/users" << "/admin/users" << false;
        QTest::newRow("parent, own dashboard") << "parent" << "/parent" << "/parent" << false;
        // A role's home is not always named after the role: this one lands on "/analytics", and
        // sellers and buyers land on "/marketplace".
        QTest::newRow("district officer, dashboard") << "district_officer" << "/school" << "/analytics" << false;
        QTest::newRow("curriculum authority") << "curriculum_authority" << "/teacher" << "/curriculum" << false;
        QTest::newRow("admin, foreign dashboard") << "admin" << "/student" << "/admin" << false;
        QTest::newRow("verified, sign-in") << "school_admin" << "/sign-in" << "/school" << false;
        // The rules match on the path without its query, so "/sign-up?x=1" is treated as
        // "/sign-up".
        QTest::newRow("verified, sign-up") << "seller" << "/sign-up?x=1" << "/marketplace" << false;
        // Being verified turns a user away from sign-in, sign-up and the verification pages, but
        // not from this page, onboarding or the splash.
        QTest::newRow("verified, forgot password") << "teacher" << "/forgot-password" << "/forgot-password" << false;
        QTest::newRow("verified, onboarding") << "teacher" << "/onboarding" << "/onboarding" << false;
        QTest::newRow("verified, verification") << "buyer" << "/verify-email" << "/marketplace" << false;
        QTest::newRow("verified, query kept") << "teacher" << "/students?x=1" << "/students?x=1" << false;
        QTest::newRow("verified, unknown") << "teacher" << "/nowhere" << "/nowhere" << true;
        QTest::newRow("verified, splash") << "admin" << "/splash" << "/splash" << false;
        QTest::newRow("sample on sign-up") << "sample" << "/sign-up" << "/sign-up" << false;
        QTest::newRow("sample, workspace") << "sample" << "/student" << "/sign-in" << false;
    }
    void accessRules() {
        QFETCH(QString, user);
        QFETCH(QString, go);
        QFETCH(QString, lands);
        QFETCH(bool, notFound);
        App app;
        SessionCubit::instance().emit(userFor(user));
        app.router().go(go);
        QCOMPARE(app.router().location(), lands);
        QCOMPARE(app.router().stateOf(app.router().currentPage())->error, notFound);
        if (notFound) QVERIFY(app.router().shell() == nullptr);
        // The shell must exist exactly when the landing path belongs to it. pathOf() cuts the
        // query first, so "/students?x=1" is looked up as "/students"; an unknown path is no shell
        // route and so expects no shell.
        QCOMPARE(app.router().shell() != nullptr, app.router().isShellRoute(Router::pathOf(lands)));
    }

    void signingOutMovesToSignInThroughTheRefreshAlone() {
        App app;
        SessionCubit::instance().emit(userFor(QStringLiteral("parent")));
        app.router().go(QStringLiteral("/wallet"));
        QVERIFY(app.router().shell());
        // No go() follows: the router must react to the session by itself, and at once, as the
        // location is read without running the event loop.
        SessionCubit::instance().signOut();
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QVERIFY(app.router().shell() == nullptr);
    }

    void aSessionChangeMidTransitionEndsWhereTheRulesSay() {
        App app;
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        app.router().setTransitionsEnabled(true);
        SessionCubit::instance().emit(userFor(QStringLiteral("teacher")));
        app.router().go(QStringLiteral("/teacher"));
        // Called straight after the first go(), so that a transition is still running when the
        // session ends.
        app.router().go(QStringLiteral("/classes"));
        QVERIFY(app.router().isTransitioning());
        SessionCubit::instance().signOut();
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        // The location changes at once, but the animation may run on. The page is checked after it
        // has ended, to make sure that the interrupted transition leaves no hidden page behind.
        QTRY_VERIFY_WITH_TIMEOUT(!app.router().isTransitioning(), 2000);
        QVERIFY(app.router().currentPage()->isVisible());
    }

    void goingTwiceToTheSameRouteKeepsOnePage() {
        App app;
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        SessionCubit::instance().emit(userFor(QStringLiteral("teacher")));
        // Done before transitions are switched on, so that the move to "/students" is the one that
        // animates.
        app.router().go(QStringLiteral("/teacher"));
        app.router().setTransitionsEnabled(true);
        app.router().go(QStringLiteral("/students"));
        QVERIFY(app.router().isTransitioning());
        // Settles the first move; otherwise the check after the second go() could not tell a
        // leftover transition from a new one.
        app.router().finishTransitions();
        QWidget* page = app.router().currentPage();
        QWidget* shell = app.router().shell();
        app.router().go(QStringLiteral("/students"));
        QVERIFY(!app.router().isTransitioning());
        // Pointers are compared, so a page or shell rebuilt with the same content would fail.
        QCOMPARE(app.router().currentPage(), page);
        QCOMPARE(app.router().shell(), shell);
    }

    void theCarriedValuesReachTheirPages() {
        App app;
        OnboardingData answers;
        answers.countryName = QStringLiteral("Ghana");
        answers.role = UserRole::parent;
        std::optional<QString> seen;
        app.router().go(QStringLiteral("/sign-up"), answers);
        // extraAs() gives null when the carried value is of another type. The optional then stays
        // empty and the comparison fails with a readable message.
        if (auto* a = app.router().extraAs<OnboardingData>()) seen = a->countryName;
        QCOMPARE(seen, std::optional<QString>(QStringLiteral("Ghana")));
        app.router().go(QStringLiteral("/reset-password"), QStringLiteral("ada@example.com"));
        QCOMPARE(*app.router().extraAs<QString>(), QStringLiteral("ada@example.com"));
        // The string has replaced the answers: a value lasts until the next one is carried and
        // does not leak into a later page.
        QVERIFY(!app.router().extraAs<OnboardingData>());
    }

    void aRestoredSessionWalksFromTheSplashIntoTheShell() {
        // A restored, verified session after onboarding whose check at the
        // splash fails (no token here): the splash sends it to "/sign-in",
        // which moves it on to the role's home inside the shell.
        App app;
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        // Provided before the splash is entered again, so that its wait runs on timers the test
        // moves by hand.
        app.scope.provide<Timers>(timers);
        DeviceInfo::setOnboarded();
        SessionCubit::instance().emit(userFor(QStringLiteral("student")));
        // The app starts on "/splash", and going to the current route keeps its page. The detour
        // makes the router enter the splash anew, now with the timers, the onboarded flag and the
        // session in place.
        app.router().go(QStringLiteral("/onboarding"));
        app.router().go(QStringLiteral("/splash"));
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QCOMPARE(app.router().location(), QStringLiteral("/splash"));
        // The wait must be armed before time is moved, or the advance would pass with nothing to
        // fire. The 5000 ms are real time, while the splash's own wait is skipped by advance().
        QVERIFY(QTest::qWaitFor([&] { return timers->activeCount() == 1; }, 5000));
        timers->advance(SplashPage::waitMs);
        QCOMPARE(app.router().location(), QStringLiteral("/student"));
        QVERIFY(app.router().shell());
        QVERIFY(app.router().shell()->isVisible());
        QVERIFY(app.router().currentPage()->isVisible());
    }
};

QUORVIN_TEST(TestAppRouter)
#include "test_app_router.moc"
