#include "core/network/api_client.h"
#include "core/responsive/profile_menu.h"
#include "core/storage/token_store.h"
#include "core/ui/overlay_host.h"
#include "shell_fixture.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

void storeSession(const QString& token) {
    auto r = awaitResult<Unit>([&](QObject* ctx, Callback<Unit> cb) {
        TokenStore::save(token, Json{{"name", "Ada Lovelace"}, {"role", "teacher"}}, ctx, cb);
    });
    QVERIFY(r && r->ok());
    QCOMPARE(TokenStore::token(), std::optional<QString>(token));
}

ui::Modal* openSignOutDialog(ShellApp& app) {
    tap(named(app.shell(), QStringLiteral("Account")));
    shell::ProfileMenu::current()->choose(QStringLiteral("logout"));
    return ui::OverlayHost::of(&app.window)->topModal();
}

}  // namespace

class TestProfileMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelOrTheBarrierLeaveTheSessionAlone() {
        ShellApp app;
        app.router().go(QStringLiteral("/wallet"));
        ui::Modal* dialog = openSignOutDialog(app);
        QVERIFY(dialog);
        QVERIFY(named(dialog, QStringLiteral("Sign out?")) || dialog->accessibleName() == QLatin1String("Sign out?"));
        tap(named(dialog->content(), QStringLiteral("Cancel")));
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
        backend.reply("POST", "/auth/logout", Reply::json(Json::object()).after(300));
        storeSession(QStringLiteral("tok-1"));
        app.router().go(QStringLiteral("/wallet"));
        ui::Modal* dialog = openSignOutDialog(app);
        tap(named(dialog->content(), QStringLiteral("Sign Out")));
        // Without waiting for the server.
        QCOMPARE(app.router().location(), QStringLiteral("/sign-in"));
        QVERIFY(!app.router().shell());
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(!TokenStore::hasToken());
        auto sent = backend.waitForRequest("POST", "/auth/logout");
        QVERIFY(sent);
        QCOMPARE(sent->header("Authorization"), std::optional<QByteArray>("Bearer tok-1"));
        QTRY_VERIFY(!TokenStore::cachedUser());
    }

    void confirmingWithTheServerUnreachableStillSignsOut() {
        ShellApp app;
        app.scope.provide(std::make_shared<ApiClient>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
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
