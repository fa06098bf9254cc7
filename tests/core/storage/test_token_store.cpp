/*
 * Checks how TokenStore splits a session: the token goes to the credential store, the user record
 * to the preference file, and a copy of the token stays in memory for the current run. The
 * in-memory credential store can be told to refuse, delay or never answer, which drives the
 * failure cases. Saving and clearing change memory at once and report the store's result later
 * through a callback. Restarts are played by a new TestScope over the same preference path, with
 * the credential entries carried across by hand.
 */
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using quorvin::test::memoryCredentials;

namespace {

// Runs an operation and waits for its answer.
Result<Unit> await(const std::function<void(QObject*, Callback<Unit>)>& op) {
    std::optional<Result<Unit>> got;
    // Declared after got, so it is destroyed first: an answer that comes after the timeout finds
    // its receiver gone and does not write to a dead local. closedCallerHearsNothing checks that
    // rule.
    QObject context;
    op(&context, [&](Result<Unit> r) { got = std::move(r); });
    // A missing answer turns into a StoreError after 5 s, so a test that expects ok() fails
    // instead of hanging.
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
    // QVERIFY returns only from this helper. On a timeout the test is marked as failed, but the
    // calling test function runs on.
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
}

// Reads the raw bytes, so a test sees what is on disk and not what the store would return. A file
// that cannot be opened gives an empty array.
QByteArray preferenceFile() {
    QFile f(PreferenceStore::instance().filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mixes a number, strings and a nested object with an array, so comparing it with cachedUser()
// covers more than flat text fields.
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
        // Proves that the file was written; without it the two absence checks below would also
        // pass on a missing file.
        QVERIFY(file.contains("quorvin.user"));
        QVERIFY(!file.contains(secret.toUtf8()));
        QVERIFY(!file.contains("quorvin.token"));
        QCOMPARE(quorvin::test::unixMode(PreferenceStore::instance().filePath()), 0600);
        // The preference store itself refuses the token's key, so other code cannot put the token
        // in the file by mistake either.
        QVERIFY(!PreferenceStore::instance().setString(QStringLiteral("quorvin.token"), secret));
    }

    void emptyTokenIsNoToken() {
        quorvin::test::TestScope scope;
        QVERIFY(save(QString(), alice).ok());
        // An empty token is held as a present but empty string, which differs from no value.
        // hasToken() is false for both, so callers that ask whether someone is signed in should
        // use it and not token().
        QCOMPARE(TokenStore::token(), std::optional<QString>(QString()));
        QVERIFY(!TokenStore::hasToken());
        QVERIFY(TokenStore::cachedUser());
    }

    void loadReadsTheStoreOnce() {
        quorvin::test::TestScope scope;
        // token() answers from memory alone and stays empty until load() has run.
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
        // The entry exists, so the missing token below comes from the failed read and not from an
        // empty store.
        memoryCredentials().failReads = true;
        load();
        QVERIFY(!TokenStore::token());

        quorvin::test::TestScope silentScope;
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        // Hand-driven timers let the read's time limit pass without real waiting.
        silentScope.provide<Timers>(timers);
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("abc"));
        memoryCredentials().silent = true;
        bool done = false;
        TokenStore::load([&] { done = true; });
        // The limit is 3000 ms: at 2999 load() is still waiting, and one more millisecond ends it
        // without a token.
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

    // A store that refuses, or never answers, signs the user in for this run
    // all the same; nothing is kept, an earlier session's token goes too, the
    // listeners hear of it once, and the next start begins signed out.
    void aSessionTheStoreCannotKeepLastsThisRunOnly_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("store refuses") << false;
        QTest::newRow("store never answers") << true;
    }
    void aSessionTheStoreCannotKeepLastsThisRunOnly() {
        QFETCH(bool, silent);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        // The credential entries live in memory, so they are copied out here and put into the next
        // scope; the preferences carry over by their path.
        QHash<QString, QString> left;
        {
            quorvin::test::TestScope scope;
            auto timers = std::make_shared<quorvin::test::ManualTimers>();
            scope.provide<Timers>(timers);
            scope.provide(quorvin::test::preferenceStoreAt(path));
            // Saved while the store still works, so that there is an older token and user record
            // for the failing sign-in to replace.
            QVERIFY(save(QStringLiteral("earlier"), alice).ok());

            QObject listener;
            int told = 0;
            TokenStore::whenNotKept(&listener, [&] { ++told; });
            memoryCredentials().failWrites = !silent;
            // Removals are refused as well, so the older token may have to stay in the store for
            // now. The last check of the test shows that the next load() gets rid of it.
            memoryCredentials().failRemoves = !silent;
            memoryCredentials().silent = silent;
            std::optional<Result<Unit>> got;
            // A null context does not silence the callback; it only means that no object's
            // lifetime is tied to it.
            TokenStore::save(QStringLiteral("tok"), alice, nullptr, [&](Result<Unit> r) { got = r; });
            // Signed in before the store has said anything.
            QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok")));
            // The older user's record is gone at once and the new one is not readable yet, so the
            // new token is never paired with the wrong user here.
            QVERIFY(!TokenStore::cachedUser());
            if (silent) {
                QTest::qWait(20);  // checks that nothing is told before the store's time is up
                QVERIFY(!got);
                QCOMPARE(told, 0);
                // A write has 30 s to be answered, against 3 s for the read at start.
                timers->advance(30000);
            }
            QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
            QVERIFY(got->storeError());
            QCOMPARE(told, 1);
            QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok")));
            QVERIFY(!TokenStore::cachedUser());
            // The short text also matches the key quorvin.token, so neither the value nor the key
            // may be in the file.
            QVERIFY(!preferenceFile().contains("tok"));
            left = memoryCredentials().entries;
        }
        quorvin::test::TestScope scope;
        scope.provide(quorvin::test::preferenceStoreAt(path));
        memoryCredentials().entries = left;
        // Asked before load(): the preferences alone already tell that no session was kept.
        QVERIFY(!TokenStore::cachedUser());
        load();
        QVERIFY(!TokenStore::token());
        QVERIFY(memoryCredentials().entries.isEmpty());
    }

    // Only the session in force is reported: one signed out of, or replaced
    // by a later sign-in, before its store answered is not.
    void anEndedSessionIsNotReported() {
        quorvin::test::TestScope scope;
        QObject listener;
        int told = 0;
        TokenStore::whenNotKept(&listener, [&] { ++told; });
        memoryCredentials().failWrites = true;
        // The delay keeps the first write unanswered while the sign-out below is requested.
        memoryCredentials().delayMs = 20;
        std::optional<Result<Unit>> first, cleared;
        TokenStore::save(QStringLiteral("first"), alice, nullptr, [&](Result<Unit> r) { first = r; });
        TokenStore::clear(nullptr, [&](Result<Unit> r) { cleared = r; });
        QVERIFY(QTest::qWaitFor([&] { return first && cleared; }, 5000));
        // The caller still gets the error of its own save; only the listener is spared, because
        // that session is over.
        QVERIFY(first->storeError());
        QCOMPARE(told, 0);
        QVERIFY(!TokenStore::token());

        // The second write is refused as it starts; the third, after it, is taken.
        std::optional<Result<Unit>> second;
        const int writes = memoryCredentials().writes;
        TokenStore::save(QStringLiteral("second"), alice, nullptr, [&](Result<Unit> r) { second = r; });
        // failWrites must not be lifted before the second write has begun, or that write would
        // succeed. The counter shows when it has.
        QTRY_COMPARE(memoryCredentials().writes, writes + 1);
        memoryCredentials().failWrites = false;
        const Result<Unit> third = save(QStringLiteral("third"), alice);
        // There is no separate wait for the second answer: operations are answered in the order
        // they were asked for, so it must be in once the third one is.
        QVERIFY(second && second->storeError());
        QVERIFY(third.ok());
        QCOMPARE(told, 0);
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("third")));
        QCOMPARE(memoryCredentials().entries.value(QStringLiteral("quorvin.token")), QStringLiteral("third"));
        QCOMPARE(TokenStore::cachedUser(), std::optional<Json>(alice));
    }

    // The stored text can be well-formed JSON and still be no user record: only the row whose text
    // parses to an object expects one.
    void cachedUserMustBeAnObject_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::newRow("array") << "[{\"name\":\"A\"}]" << false;
        QTest::newRow("number") << "42" << false;
        QTest::newRow("text") << "\"hello\"" << false;
        QTest::newRow("not JSON") << "{\"name\":" << false;
        QTest::newRow("empty") << "" << false;
        // Escaped quotes, a comma and an @ check that a valid object also survives the file
        // format.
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
        // These two values belong to the device and not to the account, so a sign-out must leave
        // them alone.
        QCOMPARE(PreferenceStore::instance().boolean(PreferenceKeys::onboarded), std::optional<bool>(true));
        QCOMPARE(PreferenceStore::instance().string(PreferenceKeys::deviceId), std::optional<QString>("dev"));
    }

    void clearRemovesTheUserEvenWhenTheTokenStays() {
        quorvin::test::TestScope scope;
        QVERIFY(save(QStringLiteral("tok"), alice).ok());
        memoryCredentials().failRemoves = true;
        // The refused removal is reported to the caller, yet the memory copy and the user record
        // are gone all the same.
        QVERIFY(clear().storeError());
        QVERIFY(!TokenStore::token());
        QVERIFY(!TokenStore::cachedUser());
    }

    void signOutDuringSignInLeavesNothing() {
        quorvin::test::TestScope scope;
        // With the delay the sign-out arrives while the token is still being written. Were the
        // removal to overtake that write, the token would land afterwards and stay in the store.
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
        // Requested while the sign-out above is still pending. Its removal has to run before this
        // write, or it would take the new token away.
        QVERIFY(save(QStringLiteral("later"), alice).ok());
        QCOMPARE(memoryCredentials().entries.value(QStringLiteral("quorvin.token")), QStringLiteral("later"));
        QVERIFY(TokenStore::hasToken());
    }

    // A sign-out whose token removal the store refused signs nobody in at the
    // next start: the token is not read, and removed then. The next sign-in
    // lifts that.
    void aSignOutHoldsAcrossRestarts() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        QHash<QString, QString> left;
        {
            quorvin::test::TestScope scope;
            scope.provide(quorvin::test::preferenceStoreAt(path));
            QVERIFY(save(QStringLiteral("tok"), alice).ok());
            memoryCredentials().failRemoves = true;
            QVERIFY(clear().storeError());
            left = memoryCredentials().entries;
        }
        // The token did stay behind; without this the next part would prove nothing.
        QCOMPARE(left.value(QStringLiteral("quorvin.token")), QStringLiteral("tok"));
        {
            quorvin::test::TestScope scope;
            scope.provide(quorvin::test::preferenceStoreAt(path));
            memoryCredentials().entries = left;
            // Even a user record put back behind the client's back is not restored.
            PreferenceStore::instance().setString(PreferenceKeys::user, textOf(alice));
            QVERIFY(!TokenStore::cachedUser());
            load();
            QVERIFY(!TokenStore::token());
            // load() removes the leftover without reading it, so a signed-out token does not even
            // reach memory.
            QCOMPARE(memoryCredentials().reads, 0);
            QVERIFY(memoryCredentials().entries.isEmpty());
            QVERIFY(save(QStringLiteral("next"), alice).ok());
            left = memoryCredentials().entries;
        }
        quorvin::test::TestScope scope;
        scope.provide(quorvin::test::preferenceStoreAt(path));
        memoryCredentials().entries = left;
        // The successful save lifted the signed-out state, so both the record and the token are
        // restored at this start.
        QCOMPARE(TokenStore::cachedUser(), std::optional<Json>(alice));
        load();
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("next")));
    }

    // A sign-in whose user record cannot be written is not kept as a whole:
    // no token is left in the credential store (this run keeps its copy).
    void aSignInWithoutItsUserKeepsNoToken_data() {
        QTest::addColumn<bool>("unwritableFile");
        QTest::addColumn<int>("nameBytes");
        QTest::newRow("preference file cannot be written") << true << 10;
        // The name alone fills the bound, and the 11 characters of {"name":""} around it push the
        // text over. The other row stays far below, so there only the file can be the cause.
        QTest::newRow("user beyond the bound") << false << int(TokenStore::maxUserBytes);
    }
    void aSignInWithoutItsUserKeepsNoToken() {
        QFETCH(bool, unwritableFile);
        QFETCH(int, nameBytes);
        QTemporaryDir dir;
        quorvin::test::TestScope scope;
        if (unwritableFile) {
            // Its folder is a file: nothing can be written there.
            QFile blocker(dir.filePath(QStringLiteral("blocked")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            scope.provide(quorvin::test::preferenceStoreAt(dir.filePath(QStringLiteral("blocked/Quorvin.ini"))));
        }
        const Json user = {{"name", std::string(std::size_t(nameBytes), 'n')}};
        QObject listener;
        int told = 0;
        TokenStore::whenNotKept(&listener, [&] { ++told; });
        const Result<Unit> r = save(QStringLiteral("tok"), user);
        QVERIFY(r.storeError());
        QCOMPARE(told, 1);
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok")));
        // A token without its user would be half a session at the next start, so the credential
        // store must not hold one.
        QVERIFY(memoryCredentials().entries.isEmpty());
        QVERIFY(!TokenStore::cachedUser());
        QVERIFY(preferenceFile().size() < 4096);
    }

    // A user reply beyond the bound is not written, and the older record
    // goes with it; a stored text beyond the bound is dropped unread.
    void userRecordsAreBounded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        quorvin::test::TestScope scope;
        scope.provide(quorvin::test::preferenceStoreAt(path));
        QVERIFY(save(QStringLiteral("tok"), alice).ok());
        const Json big = {{"name", std::string(std::size_t(TokenStore::maxUserBytes), 'n')}};
        QVERIFY(!TokenStore::saveUser(big));
        QVERIFY(!TokenStore::cachedUser());
        QVERIFY(preferenceFile().size() < 4096);
        // The wrapping adds 11 characters to the name, so the text ends 53 below the bound and
        // must be accepted.
        const Json fits = {{"name", std::string(std::size_t(TokenStore::maxUserBytes) - 64, 'n')}};
        QVERIFY(TokenStore::saveUser(fits));
        QCOMPARE(TokenStore::cachedUser(), std::optional<Json>(fits));
        // Losing or replacing the user record does not touch the token of the running session.
        QCOMPARE(TokenStore::token(), std::optional<QString>(QStringLiteral("tok")));

        // 5 MB left by an unbounded writer, read by a fresh store as at start-up.
        const QString huge = QString::fromStdString(Json{{"name", std::string(5 << 20, 'n')}}.dump());
        // The bound belongs to TokenStore and not to PreferenceStore, which takes these 5 MB and
        // so can set up the case.
        QVERIFY(PreferenceStore::instance().setString(PreferenceKeys::user, huge));
        QElapsedTimer clock;
        clock.start();
        // A new store on the same path has to take the text from the file. The clock is already
        // running, so opening the file counts towards the limit.
        scope.provide(quorvin::test::preferenceStoreAt(path));
        QVERIFY(!TokenStore::cachedUser());
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < 3000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        // The oversized record was removed from the file too, so later starts do not pay for it
        // again.
        QVERIFY(QFileInfo(path).size() < 4096);
    }

    void closedCallerHearsNothing() {
        quorvin::test::TestScope scope;
        memoryCredentials().delayMs = 10;
        bool called = false;
        {
            // Destroyed at the end of this block, before the delayed store can answer, like a
            // screen closed during sign-in.
            QObject screen;
            TokenStore::save(QStringLiteral("tok"), alice, &screen, [&](Result<Unit>) { called = true; });
        }
        QVERIFY(TokenStore::hasToken());
        QVERIFY(QTest::qWaitFor([] { return memoryCredentials().entries.contains(QStringLiteral("quorvin.token")); }, 5000));
        // Gives a callback that is still queued the chance to run, so that the last check would
        // catch it.
        QCoreApplication::processEvents();
        // Closing the caller drops only its callback: the save itself runs to the end, with the
        // token and the user record both stored.
        QVERIFY(TokenStore::cachedUser());
        QVERIFY(!called);
    }
};

QUORVIN_TEST(TestTokenStore)
#include "test_token_store.moc"
