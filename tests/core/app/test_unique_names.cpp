// Every screen each role reaches, in the shell, wide: no two focusable
// controls of one window share a role and a name, so a screen reader can
// tell each one apart, and no focusable control is without a name (a frame
// that only scrolls takes no stop).
#include "core/responsive/profile_menu.h"
#include "core/responsive/role_navigation.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "sandbox/sandbox.h"
#include "support/app_window.h"
#include "support/test_registry.h"

#include <QAccessibleInterface>
#include <QMap>
#include <QtTest>

using namespace quorvin::test;

namespace {

// "role: name" of every focusable control shown in `window`, counted.
QMap<QString, int> focusableNames(QWidget* window) {
    QMap<QString, int> seen;
    walkAccessible(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* i) {
        // Scroll areas take the focus for keyboard scrolling; they are not controls.
        if (i->state().focusable && i->role() != QAccessible::Client) {
            const QString name = i->text(QAccessible::Name);
            seen[roleName(i->role()) + QStringLiteral(" \"") + name + QLatin1Char('"')] += 1;
        }
        return true;
    });
    return seen;
}

QStringList routes(UserRole role) {
    QStringList out;
    for (const Nav& n : navForRole(role).sidebar)
        if (n.route && !out.contains(*n.route)) out << *n.route;
    for (const char* r : {"/profile", "/settings", "/my-classes", "/subscription", "/notifications", "/whats-new",
                          "/help"})
        if (!out.contains(QLatin1String(r))) out << QString::fromLatin1(r);
    return out;
}

}  // namespace

class TestUniqueNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyScreenNamesEachControlOnce_data() {
        QTest::addColumn<QString>("email");
        for (const char* who : {"teacher", "student", "parent", "school", "district", "gov", "curriculum", "seller",
                                "buyer", "admin"})
            QTest::newRow(who) << QStringLiteral("%1@quorvin.test").arg(QLatin1String(who));
    }
    void everyScreenNamesEachControlOnce() {
        QFETCH(QString, email);
        AppWindow app(1280, 860);
        sandbox::Sandbox sb(app.backend);
        sandbox::installAllRoutes(sb);
        ScreenDriver screen(&app.window, &app.backend);
        QString why;
        QVERIFY2(signInAsSandboxUser(app, screen, email, &why), qPrintable(why));
        QStringList problems;
        const QStringList all = routes(SessionCubit::instance().state().role());
        QVERIFY(all.size() > 7);  // the sidebar adds to the seven account screens
        for (const QString& route : all) {
            app.go(route);
            // Loads answer and placeholders give way to their content.
            QVERIFY2(app.settle(), qPrintable(route));
            QCOMPARE(app.router().location(), route);
            const QMap<QString, int> names = focusableNames(&app.window);
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                if (it.value() > 1) problems << QStringLiteral("%1: %2 ×%3").arg(route, it.key()).arg(it.value());
                if (it.key().endsWith(QLatin1String(" \"\""))) problems << QStringLiteral("%1: %2 without a name").arg(route, it.key());
            }
        }
        for (const QString& p : problems) qInfo("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 names are not unique (listed above)").arg(problems.size())));
    }
};

QUORVIN_TEST(TestUniqueNames)
#include "test_unique_names.moc"
