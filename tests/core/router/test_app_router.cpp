#include "core/router/app_router.h"
#include "core/router/placeholder_page.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

class TestAppRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTableHasEveryRouteOnce() {
        quorvin::test::TestScope scope;
        QWidget window;
        createAppRoot(&window);
        Router& router = Router::instance();
        QCOMPARE(router.location(), QStringLiteral("/splash"));
        const QStringList alone = router.standalonePaths();
        const QStringList inShell = router.shellPaths();
        QCOMPARE(alone.size(), 16);
        QCOMPARE(inShell.size(), 42);
        QStringList all = alone + inShell;
        all.removeDuplicates();
        QCOMPARE(all.size(), 58);
        QCOMPARE(alone.first(), QStringLiteral("/splash"));
        QCOMPARE(alone.last(), QStringLiteral("/auth-success"));
        QCOMPARE(inShell.first(), QStringLiteral("/teacher"));
        QCOMPARE(inShell.last(), QStringLiteral("/profile"));
    }
};

QUORVIN_TEST(TestAppRouter)
#include "test_app_router.moc"
