/*
 * Runs the application's root and router in a window and checks the status screens: payment,
 * offline, maintenance, expired session, not found and auth success. A test builds an App, signs a
 * user in if the case needs one, sends the router to a path and then reads or clicks the page by
 * accessible names. The router and the session are reached as singletons, so sign-in comes before
 * go(): the user is then already known when the path is opened.
 */
#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "features/auth/presentation/pages/auth_success_page.h"
#include "features/system/presentation/pages/not_found_page.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The application's own root and router in a window.
struct App {
    // Declared first, so it is in place before the window and the root are built, and outlives
    // both.
    TestScope scope;
    QWidget window;
    App() {
        window.resize(1280, 860);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(&window));
        // Without transitions the new page can be checked straight after go() or a click, with no
        // waiting.
        Router::instance().setTransitionsEnabled(false);
    }
    // Puts a ready user straight into the session, with no sign-in form to fill. The role is given
    // in the API's spelling, such as "teacher". emit is an ordinary member function here, so Qt's
    // macro of the same name must not be in force in this file.
    void signIn(const QString& role) {
        AppUser::Fields f;
        f.role = userRoleFromApi(role);
        f.name = QStringLiteral("Kofi Mensah");
        f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
        SessionCubit::instance().emit(std::make_shared<const AppUser>(f));
    }
};

}  // namespace

class TestStatusPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsLeadOnThroughTheRouter_data() {
        QTest::addColumn<QString>("user");  // "" : signed out, else an API role
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        // The router's location after the click. It can differ from what the button's text
        // suggests, as some rows below show.
        QTest::addColumn<QString>("lands");
        QTest::newRow("payment success, dashboard, student") << "student" << "/payment-success" << "Payment successful!"
                                                             << "Go to Dashboard" << "/student";
        QTest::newRow("payment success, receipt") << "student" << "/payment-success" << "Payment successful!"
                                                  << "View Receipt" << "/wallet";
        QTest::newRow("payment failure, try again") << "teacher" << "/payment-failure" << "Payment failed" << "Try Again"
                                                    << "/subscription";
        QTest::newRow("payment failure, dashboard, parent") << "parent" << "/payment-failure" << "Payment failed"
                                                            << "Back to Dashboard" << "/parent";
        QTest::newRow("offline, retry, signed out") << "" << "/offline" << "You're offline" << "Retry Connection"
                                                    << "/sign-in";
        QTest::newRow("offline, continue, signed out") << "" << "/offline" << "You're offline" << "Continue Offline"
                                                       << "/sign-in";
        QTest::newRow("offline, continue, teacher") << "teacher" << "/offline" << "You're offline" << "Continue Offline"
                                                    << "/teacher";
        QTest::newRow("maintenance, admin") << "admin" << "/maintenance" << "Under maintenance" << "Check Again" << "/admin";
        // The teacher is still signed in here, so "Sign In Again" ends at the teacher's home. The
        // signed-out row below ends at the sign-in page.
        QTest::newRow("session expired") << "teacher" << "/session-expired" << "Session expired" << "Sign In Again"
                                         << "/teacher";
        QTest::newRow("session expired, signed out") << "" << "/session-expired" << "Session expired" << "Sign In Again"
                                                     << "/sign-in";
        QTest::newRow("not found, sign in") << "teacher" << "/no/such/place" << "Page not found" << "Go to Sign In"
                                            << "/teacher";
        // A seller lands on the marketplace, not on a path named after the role as the student,
        // teacher, parent and admin do.
        QTest::newRow("not found, dashboard, seller") << "seller" << "/no/such/place" << "Page not found"
                                                      << "Back to Dashboard" << "/marketplace";
        QTest::newRow("password reset done") << "" << "/auth-success" << "All set!" << "Continue to Sign In" << "/sign-in";
    }
    void buttonsLeadOnThroughTheRouter() {
        QFETCH(QString, user);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, lands);
        App app;
        if (!user.isEmpty()) app.signIn(user);
        Router::instance().go(page);
        ScreenDriver screen(&app.window);
        // Checked before the click, so that a row that opens the wrong page fails on its title and
        // not on a missing button.
        QVERIFY2(screen.has(QAccessible::StaticText, title), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, button), screen.why());
        QCOMPARE(Router::instance().location(), lands);
        // Every button replaces the location: nothing to go back to.
        QVERIFY(!Router::instance().canPop());
        // Nothing here signs anyone out.
        QCOMPARE(SessionCubit::instance().state().isAuthenticated(), !user.isEmpty());
    }

    void buttonsPerScreen_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("offline") << "/offline" << QStringList{"Retry Connection", "Continue Offline"};
        QTest::newRow("maintenance") << "/maintenance" << QStringList{"Check Again"};
        QTest::newRow("session expired") << "/session-expired" << QStringList{"Sign In Again"};
        QTest::newRow("payment success") << "/payment-success" << QStringList{"Go to Dashboard", "View Receipt"};
        QTest::newRow("payment failure") << "/payment-failure" << QStringList{"Try Again", "Back to Dashboard"};
        QTest::newRow("not found") << "/nowhere-at-all" << QStringList{"Back to Dashboard", "Go to Sign In"};
        // This page opens for a signed-in teacher too; the other table opens it signed out.
        QTest::newRow("auth success") << "/auth-success" << QStringList{"Continue to Sign In"};
    }
    void buttonsPerScreen() {
        QFETCH(QString, page);
        QFETCH(QStringList, buttons);
        App app;
        app.signIn(QStringLiteral("teacher"));  // so an unknown place shows the error page
        Router::instance().go(page);
        ScreenDriver screen(&app.window);
        // Whole lists are compared, so an extra, missing or swapped button fails.
        QCOMPARE(screen.names(QAccessible::Button), buttons);
        QCOMPARE(screen.names(QAccessible::Link), QStringList{});  // no back link on these
        // The logo heads every one of them.
        QVERIFY(screen.has(QAccessible::Graphic, QStringLiteral("Quorvin")));
    }

    // An unknown path below a known one, /teacher, must still end at the error page. The page's
    // type is checked as well as its text: qobject_cast gives null for a page of another type, and
    // also when there is no page.
    void notFoundIsTheRoutersErrorPage() {
        App app;
        app.signIn(QStringLiteral("teacher"));
        Router::instance().go(QStringLiteral("/teacher/unknown"));
        QVERIFY(qobject_cast<NotFoundPage*>(Router::instance().currentPage()));
        ScreenDriver screen(&app.window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("The page you're looking for doesn't exist or may have "
                                                                   "been moved. Let's get you back on track.")));
    }
};

QUORVIN_TEST(TestStatusPages)
#include "test_status_pages.moc"
