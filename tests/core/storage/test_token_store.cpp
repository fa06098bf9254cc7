#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QFile>
#include <QtTest>

using quorvin::test::memoryCredentials;

namespace {

// Runs an operation and waits for its answer.
Result<Unit> await(const std::function<void(QObject*, Callback<Unit>)>& op) {
    std::optional<Result<Unit>> got;
    QObject context;
    op(&context, [&](Result<Unit> r) { got = std::move(r); });
    if (!QTest::qWaitFor([&] { return got.has_value(); }, 5000)) return StoreError{QStringLiteral("no answer in the test")};
    return *got;
}

Result<Unit> save(const QString& token, const Json& user) {
    return await([&](QObject* c, Callback<Unit> d) { TokenStore::save(token, user, c, std::move(d)); });
}

Result<Unit> clear() {
    return await([](QObject* c, Callback<Unit> d) { TokenStore::clear(c, std::move(d)); });
}

void load() {
    bool done = false;
    TokenStore::load([&] { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
}

QByteArray preferenceFile() {
    QFile f(PreferenceStore::instance().filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const Json alice = Json::parse("{\"id\":42,\"name\":\"Alice Doe\",\"role\":\"teacher\",\"extra\":{\"a\":[1,\"b\"]}}");

}  // namespace

class TestTokenStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveKeepsTokenOutOfThePreferenceFile() {
        quorvin::test::TestScope scope;
        const QString secret = QStringLiteral("tok-7f3a9c-SECRET");
        QVERIFY(save(secret, alice).ok());
        QCOMPARE(TokenStore::token(), std::optional<QString>(secret));
        QVERIFY(TokenStore::hasToken());
        QCOMPARE(memoryCredentials().entries.value(QStringLiteral("quorvin.token")), secret);
        QCOMPARE(TokenStore::cachedUser(), std::optional<Json>(alice));  // every key, in order
        const QByteArray file = preferenceFile();
        QVERIFY(file.contains("quorvin.user"));
        QVERIFY(!file.contains(secret.toUtf8()));
        QVERIFY(!file.contains("quorvin.token"));
        QCOMPARE(quorvin::test::unixMode(PreferenceStore::instance().filePath()), 0600);
        QVERIFY(!PreferenceStore::instance().setString(QStringLiteral("quorvin.token"), secret));
    }

    void emptyTokenIsNoToken() {
        quorvin::test::TestScope scope;
        QVERIFY(save(QString(), alice).ok());
        QCOMPARE(TokenStore::token(), std::optional<QString>(QString()));
        QVERIFY(!TokenStore::hasToken());
        QVERIFY(TokenStore::cachedUser());
    }

    void loadReadsTheStoreOnce() {
        quorvin::test::TestScope scope;
        QVERIFY(!TokenStore::token());
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("abc"));
        memoryCredentials().delayMs = 30;  // slow, but within the bound
        load();
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(memoryCredentials().reads, 1);
        QVERIFY(TokenStore::hasToken());
        QCOMPARE(memoryCredentials().reads, 1);  // later reads come from memory
    }

    void failingOrSilentStoreLoadsNoToken() {
        quorvin::test::TestScope scope;
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("abc"));
        memoryCredentials().failReads = true;
        load();
        QVERIFY(!TokenStore::token());

        quorvin::test::TestScope silentScope;
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        silentScope.provide<Timers>(timers);
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("abc"));
        memoryCredentials().silent = true;
        bool done = false;
        TokenStore::load([&] { done = true; });
        timers->advance(2999);
        QVERIFY(!done);
        timers->advance(1);
        QVERIFY(done);
        QVERIFY(!TokenStore::hasToken());
        // The store answering again later does not leave the session stuck behind the silent read.
        memoryCredentials().silent = false;
        QVERIFY(save(QStringLiteral("new"), alice).ok());
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("new")));
    }

    void storeFailureStoresNothing() {
        quorvin::test::TestScope scope;
        memoryCredentials().failWrites = true;
        const Result<Unit> r = save(QStringLiteral("tok"), alice);
        QVERIFY(r.storeError());
        QVERIFY(!TokenStore::token());
        QVERIFY(!TokenStore::cachedUser());
        QVERIFY(memoryCredentials().entries.isEmpty());
        QVERIFY(!preferenceFile().contains("tok"));
    }

    void cachedUserMustBeAnObject_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::newRow("array") << "[{\"name\":\"A\"}]" << false;
        QTest::newRow("number") << "42" << false;
        QTest::newRow("text") << "\"hello\"" << false;
        QTest::newRow("not JSON") << "{\"name\":" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("object") << "{\"name\":\"A, \\\"B\\\" @c\",\"n\":[1]}" << true;
    }

    void cachedUserMustBeAnObject() {
        quorvin::test::TestScope scope;
        QFETCH(QString, stored);
        QVERIFY(PreferenceStore::instance().setString(PreferenceKeys::user, stored));
        QTEST(TokenStore::cachedUser().has_value(), "present");
    }

    void clearEmptiesMemoryAtOnceAndKeepsDeviceState() {
        quorvin::test::TestScope scope;
        QVERIFY(clear().ok());  // on an empty store

        QVERIFY(save(QStringLiteral("tok"), alice).ok());
        PreferenceStore::instance().setBool(PreferenceKeys::onboarded, true);
        PreferenceStore::instance().setString(PreferenceKeys::deviceId, QStringLiteral("dev"));
        std::optional<Result<Unit>> got;
        TokenStore::clear(nullptr, [&](Result<Unit> r) { got = r; });
        QVERIFY(!TokenStore::token());  // before the store has answered
        QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
        QVERIFY(got->ok());
        QVERIFY(memoryCredentials().entries.isEmpty());
        QVERIFY(!TokenStore::cachedUser());
        QCOMPARE(PreferenceStore::instance().boolean(PreferenceKeys::onboarded), std::optional<bool>(true));
        QCOMPARE(PreferenceStore::instance().string(PreferenceKeys::deviceId), std::optional<QString>("dev"));
    }

    void clearRemovesTheUserEvenWhenTheTokenStays() {
        quorvin::test::TestScope scope;
        QVERIFY(save(QStringLiteral("tok"), alice).ok());
        memoryCredentials().failRemoves = true;
        QVERIFY(clear().storeError());
        QVERIFY(!TokenStore::token());
        QVERIFY(!TokenStore::cachedUser());
    }

    void signOutDuringSignInLeavesNothing() {
        quorvin::test::TestScope scope;
        memoryCredentials().delayMs = 20;
        std::optional<Result<Unit>> saved, cleared;
        TokenStore::save(QStringLiteral("tok"), alice, nullptr, [&](Result<Unit> r) { saved = r; });
        TokenStore::clear(nullptr, [&](Result<Unit> r) { cleared = r; });
        QVERIFY(QTest::qWaitFor([&] { return saved && cleared; }, 5000));
        QVERIFY(!TokenStore::token());
        QVERIFY(memoryCredentials().entries.isEmpty());
        QVERIFY(!TokenStore::cachedUser());

        // And a sign-in after a sign-out is kept.
        TokenStore::clear(nullptr, {});
        QVERIFY(save(QStringLiteral("later"), alice).ok());
        QCOMPARE(memoryCredentials().entries.value(QStringLiteral("quorvin.token")), QStringLiteral("later"));
        QVERIFY(TokenStore::hasToken());
    }

    void closedCallerHearsNothing() {
        quorvin::test::TestScope scope;
        memoryCredentials().delayMs = 10;
        bool called = false;
        {
            QObject screen;
            TokenStore::save(QStringLiteral("tok"), alice, &screen, [&](Result<Unit>) { called = true; });
        }
        QVERIFY(QTest::qWaitFor([] { return TokenStore::hasToken(); }, 5000));
        QTest::qWait(20);
        QVERIFY(!called);
    }
};

QUORVIN_TEST(TestTokenStore)
#include "test_token_store.moc"
