/*
 * Checks that the classes screen words itself by the role of the signed-in user, both when it is
 * built and when the user changes under it. The tests put a user into the shared SessionCubit,
 * show the page in a window, and read it back through a ScreenDriver by accessible role and name.
 */
#include "core/session/session_cubit.h"
#include "core/ui/tappable.h"
#include "features/classes/presentation/pages/classes_page.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

// Lets UserRole be a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(UserRole)

namespace {

// Before the page is built this sets its first wording; afterwards it makes the live page change.
void signIn(UserRole role) {
    AppUser::Fields f;
    f.role = role;
    f.name = QStringLiteral("Ama Mensah");
    f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
    SessionCubit::instance().emit(AppUser(f));
}

}  // namespace

class TestClassesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A student has courses and no action; every other role has classes and
    // a "Create Class" that does not react.
    void wordingByRole_data() {
        QTest::addColumn<UserRole>("role");
        // A role added to allUserRoles gets a row by itself and is held to the non-student
        // wording.
        for (UserRole r : allUserRoles) QTest::newRow(qPrintable(userRoleName(r))) << r;
    }
    void wordingByRole() {
        QFETCH(UserRole, role);
        TestScope scope;
        signIn(role);
        auto* page = new ClassesPage;
        PageWindow w(page, 1200);
        ScreenDriver screen(&w.window());
        const bool student = role == UserRole::student;
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("No courses yet")), student);
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("Enrol in a course to see it here.")), student);
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("No classes yet")), !student);
        QCOMPARE(screen.has(QAccessible::StaticText, QStringLiteral("Create a class to get started.")), !student);
        // For a student nothing is found, and the cast of null stays null, so the next check
        // serves both cases.
        auto* create = qobject_cast<ui::Tappable*>(screen.find(QAccessible::Button, QStringLiteral("Create Class")));
        QCOMPARE(create != nullptr, !student);
        if (create) QVERIFY(!create->isReactive());
        QVERIFY(screen.names(QAccessible::Button).size() == (student ? 0 : 1));
    }

    // A change of user rewords the screen in place; without the action the
    // empty state starts right under the top padding.
    void followsTheSession() {
        TestScope scope;
        signIn(UserRole::teacher);
        auto* page = new ClassesPage;
        PageWindow w(page, 1200);
        ScreenDriver screen(&w.window());
        QWidget* title = screen.find(QAccessible::StaticText, QStringLiteral("No classes yet"));
        QVERIFY(title);
        const int withAction = w.inPage(title).top();

        signIn(UserRole::student);
        // The new layout has to be in place before positions are read.
        QCoreApplication::processEvents();
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Create Class")));
        // The same widget with new text: the title is reworded, not rebuilt.
        QCOMPARE(screen.find(QAccessible::StaticText, QStringLiteral("No courses yet")), title);
        const int withoutAction = w.inPage(title).top();
        QVERIFY(withoutAction < withAction);
        // 22 of top padding, 60 above the 44 icon and a 12 gap.
        QCOMPARE(withoutAction, 22 + 60 + 44 + 12);

        // A signed-out user is not a student, so the button returns and the title moves back to
        // its first position.
        SessionCubit::instance().emit(AppUser::signedOut());
        QCoreApplication::processEvents();
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Create Class")));
        QCOMPARE(w.inPage(title).top(), withAction);
    }
};

QUORVIN_TEST(TestClassesPage)
#include "test_classes_page.moc"
