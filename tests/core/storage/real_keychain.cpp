// Runs only under tests/support/with_keyring.sh unlocked (CTest: tests_core.real_keychain),
// which provides a private, unlocked gnome-keyring; it never touches a user's keyring.
#include "core/app/startup.h"
#include "core/session/session_cubit.h"
#include "core/storage/credential_store.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

namespace {

// The direct store calls in these tests all use this one key, so each test that writes it removes
// it again.
const QString tokenKey = QStringLiteral("quorvin.token");

// Turns a call with a callback into one that waits: op starts the work, and the event loop runs
// until the callback fills got or 20 seconds pass. T must be named by the caller, since it can't
// be deduced from a lambda. An empty return means no answer came, while a failed Result means the
// store answered with an error.
template <class T>
std::optional<Result<T>> wait(const std::function<void(QObject*, Callback<T>)>& op) {
    std::optional<Result<T>> got;
    QObject context;
    // The callback writes to a local variable. context is declared after got and so is destroyed
    // first, which ends the tie to the callback before got goes away.
    op(&context, [&](Result<T> r) { got = std::move(r); });
    // No answer within the time: nothing, which every caller's check reports.
    if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000)) return std::nullopt;
    return got;
}

// The result has three layers: the outer optional is empty when no answer came, the Result holds a
// store error, and the inner optional is empty when nothing is stored under the key.
std::optional<Result<std::optional<QString>>> readToken(CredentialStore& store) {
    return wait<std::optional<QString>>([&](QObject* c, auto done) { store.read(tokenKey, c, std::move(done)); });
}

// A scope whose credential store is the real one.
void useRealStore(quorvin::test::TestScope& scope) { scope.provide(CredentialStore::createDefault()); }

// True means only that loading finished within 10 seconds, not that a token was found; callers
// look at TokenStore::token() for that.
bool loadToken() {
    bool done = false;
    TokenStore::load([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 10000);
}

}  // namespace

class TestRealKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase() skips all the tests of the class, so without the variable no
        // keyring is contacted.
        if (qEnvironmentVariable("QUORVIN_TEST_KEYRING") != QLatin1String("unlocked"))
            QSKIP("needs the private keyring of tests/support/with_keyring.sh");
    }

    void writesReadsAndRemoves() {
        auto store = CredentialStore::createDefault();
        // The time makes the value new in each run, so one left by an earlier run can't pass for
        // it. The "Ä" shows that text outside ASCII survives the round trip.
        const QString secret = QStringLiteral("real-token-Ä-%1").arg(QDateTime::currentMSecsSinceEpoch());
        auto w = wait<Unit>([&](QObject* c, auto d) { store->write(tokenKey, secret, c, std::move(d)); });
        QVERIFY(w);
        QVERIFY2(w->ok(), w->storeError() ? qPrintable(w->storeError()->what) : "");
        auto r = readToken(*store);
        QVERIFY(r && r->ok());
        QCOMPARE(r->value(), std::optional<QString>(secret));

        auto rm = wait<Unit>([&](QObject* c, auto d) { store->remove(tokenKey, c, std::move(d)); });
        QVERIFY(rm && rm->ok());
        r = readToken(*store);
        QVERIFY(r && r->ok());
        // A missing entry is a successful read without a value, not an error.
        QVERIFY(!r->value());
        rm = wait<Unit>([&](QObject* c, auto d) { store->remove(tokenKey, c, std::move(d)); });
        QVERIFY(rm && rm->ok());  // removing what is not there succeeds
    }

    // The exchange with the keyring needs nothing of the UI thread: a read
    // started before the UI thread stops for a while is answered by the first
    // pass of its event loop afterwards, on that thread. A store that is gone
    // answers nothing.
    void answersOnTheUiThreadWithoutItsHelp() {
        auto store = CredentialStore::createDefault();
        auto w = wait<Unit>([&](QObject* c, auto d) { store->write(tokenKey, QStringLiteral("busy-ui"), c, std::move(d)); });
        QVERIFY(w && w->ok());

        QObject context;
        std::optional<Result<std::optional<QString>>> got;
        QThread* answeredOn = nullptr;
        store->read(tokenKey, &context, [&](Result<std::optional<QString>> r) {
            answeredOn = QThread::currentThread();
            got = std::move(r);
        });
        // Blocks the thread without running its event loop, so the exchange has to finish in these
        // two seconds with no help from here.
        QThread::msleep(2000);
        // A single pass on purpose: the answer must already be waiting in the queue. A waiting
        // loop would also pass if the read still needed several turns on this thread.
        QCoreApplication::processEvents();
        QVERIFY(got.has_value());
        QVERIFY(got->ok());
        QCOMPARE(got->value(), std::optional<QString>(QStringLiteral("busy-ui")));
        QCOMPARE(answeredOn, QCoreApplication::instance()->thread());

        bool late = false;
        {
            // The store is destroyed right after the read starts while context lives on, so it is
            // the end of the store, not of the context, that must drop the answer.
            auto gone = CredentialStore::createDefault();
            gone->read(tokenKey, &context, [&](Result<std::optional<QString>>) { late = true; });
        }
        // One queue for all stores: this answer comes after the one dropped.
        auto after = readToken(*store);
        QVERIFY(after && after->ok());
        QVERIFY(!late);
        // Leaves the keyring without the entry for the tests that follow.
        auto rm = wait<Unit>([&](QObject* c, auto d) { store->remove(tokenKey, c, std::move(d)); });
        QVERIFY(rm && rm->ok());
    }

    // Plays three starts of the program with one scope each: the first saves, the second loads and
    // clears, the third finds nothing. The braces end a scope before the next begins, so only what
    // was stored outside it can carry the session over.
    void sessionSurvivesARestart() {
        const QString secret = QStringLiteral("persisted-%1").arg(QDateTime::currentMSecsSinceEpoch());
        QString prefsPath;
        {
            quorvin::test::TestScope scope;
            useRealStore(scope);
            prefsPath = PreferenceStore::instance().filePath();
            std::optional<Result<Unit>> saved = wait<Unit>([&](QObject* c, auto d) {
                TokenStore::save(secret, Json::parse("{\"role\":\"admin\",\"name\":\"Ops Lead\"}"), c, std::move(d));
            });
            QVERIFY(saved && saved->ok());
            QFile f(prefsPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The token belongs in the keyring; the preference file must not hold it as plain
            // text.
            QVERIFY(!f.readAll().contains(secret.toUtf8()));
        }
        {
            quorvin::test::TestScope scope;
            useRealStore(scope);
            QVERIFY(loadToken());
            QCOMPARE(TokenStore::token(), std::optional<QString>(secret));
            std::optional<Result<Unit>> cleared = wait<Unit>([](QObject* c, auto d) { TokenStore::clear(c, std::move(d)); });
            QVERIFY(cleared && cleared->ok());
        }
        quorvin::test::TestScope scope;
        useRealStore(scope);
        QVERIFY(loadToken());
        // Loading in a fresh scope shows that clear() removed the stored token and not just the
        // copy in memory.
        QVERIFY(!TokenStore::token());
    }

    void lockedKeyringStartsWithoutASession() {
        quorvin::test::TestScope scope;
        useRealStore(scope);
        // A token is saved first, so that the locked keyring really holds something the start
        // can't get at.
        std::optional<Result<Unit>> saved = wait<Unit>([&](QObject* c, auto d) {
            TokenStore::save(QStringLiteral("locked-away"), Json::parse("{\"role\":\"teacher\"}"), c, std::move(d));
        });
        QVERIFY(saved && saved->ok());

        QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
        // Lock needs the object path of the collection, so the alias "default" is resolved to it
        // first.
        QDBusReply<QDBusObjectPath> collection = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
        QVERIFY2(collection.isValid(), qPrintable(collection.error().message()));
        // The keyring isn't unlocked again here. Qt Test runs the slots in the order of their
        // declaration, so a test placed after this one would meet a locked keyring.
        QDBusMessage locked = secrets.call(QStringLiteral("Lock"),
                                           QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        quorvin::test::TestScope restart;
        useRealStore(restart);
        bool rooted = false;
        QElapsedTimer clock;
        clock.start();
        startUp([&] { rooted = true; });
        QVERIFY(QTest::qWaitFor([&] { return rooted; }, 10000));
        // The wait above allows 10 seconds but the start must take less than 4. With the wider
        // limit, a slow start is reported with its measured time instead of as a bare timeout.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // The saved token is still in the keyring, yet the program comes up signed out.
        QVERIFY(!TokenStore::hasToken());
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
    }
};

QUORVIN_TEST(TestRealKeychain)
#include "real_keychain.moc"
