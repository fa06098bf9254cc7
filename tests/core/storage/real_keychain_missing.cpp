// Runs only under tests/support/with_keyring.sh activatable|none (CTest:
// tests_core.keyring_activatable, tests_core.keyring_none): a private D-Bus
// session whose Secret Service can be activated but has no keyring to offer
// (as on a desktop without a running keyring), or is not there at all.
#include "core/app/startup.h"
#include "core/services/auth_service.h"
#include "core/session/session_cubit.h"
#include "core/storage/credential_store.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/memory_credential_store.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvin::test;

class TestRealKeychainMissing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString mode = qEnvironmentVariable("QUORVIN_TEST_KEYRING");
        if (mode != QLatin1String("activatable") && mode != QLatin1String("none"))
            QSKIP("needs the keyring-less D-Bus session of tests/support/with_keyring.sh");
    }

    // The sign-in ends with the server's answer, whatever the store does;
    // the store's failure is told once, this run stays signed in, and the
    // next start begins signed out without waiting long for the store.
    void aSignInIsNotHeldUpAndNotKept() {
        QTemporaryDir dir;
        const QString prefs = dir.filePath(QStringLiteral("Quorvin.ini"));
        {
            TestScope scope;
            scope.provide(CredentialStore::createDefault());
            scope.provide(preferenceStoreAt(prefs));
            TestBackend backend;
            backend.reply("POST", "/auth/login",
                          Reply::json({{"token", "tok-no-keyring"}, {"user", {{"name", "Ama"}, {"role", "teacher"}}}}));
            useBackend(scope, backend);
            QObject listener;
            int told = 0;
            TokenStore::whenNotKept(&listener, [&] { ++told; });

            auto user = awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) {
                AuthService().login(QStringLiteral("ama@school.test"), QStringLiteral("pw"), c, cb);
            });
            QVERIFY(user && user->ok());
            QCOMPARE(user->value().name(), QStringLiteral("Ama"));
            QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok-no-keyring")));

            // The store's own answer (its bound is 30 s).
            QVERIFY2(QTest::qWaitFor([&] { return told > 0; }, 40000), "the failure was never told");
            QTest::qWait(100);  // checks that it is told once
            QCOMPARE(told, 1);
            QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok-no-keyring")));
            QVERIFY(!TokenStore::cachedUser());
        }
        TestScope restart;
        restart.provide(CredentialStore::createDefault());
        restart.provide(preferenceStoreAt(prefs));
        bool rooted = false;
        QElapsedTimer clock;
        clock.start();
        startUp([&] { rooted = true; });
        QVERIFY(QTest::qWaitFor([&] { return rooted; }, 10000));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!TokenStore::hasToken());
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
    }
};

QUORVIN_TEST(TestRealKeychainMissing)
#include "real_keychain_missing.moc"
