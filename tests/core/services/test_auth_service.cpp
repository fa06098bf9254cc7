/*
 * Runs AuthService against a scripted local backend and checks what each outcome leaves behind.
 * The usual path is to set up a scope and backend, store an old session, make the call, then
 * compare the yielded Result with TokenStore and the in-memory credential entry. The old session
 * gives failures something to preserve and successes something to replace. Replies marked with
 * hold() stay back until release(), which lets a test close a screen, sign out or sign in while a
 * request is under way. Some stored state settles in the background, so those checks use the QTRY
 * macros, while plain compares require the state to be there already.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/memory_credential_store.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QFileInfo>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Tests compare this with the cache through dump(), so member order counts as well as content.
const Json kOldUser = {{"name", "Old User"}, {"email", "old@x.io"}};

// A session stored before the call under test.
void storeOldSession() {
    // Saving is asynchronous, so the helper waits for its callback; otherwise the call under test
    // could start before there is a session to keep or replace.
    auto saved = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) { TokenStore::save("old-token", kOldUser, c, cb); });
    QVERIFY(saved && saved->ok());
}

// The marker is not JSON, so a missing user cannot be mistaken for a stored empty one, which reads
// as "{}".
QString cachedText() {
    const auto u = TokenStore::cachedUser();
    return u ? qstr(u->dump()) : QStringLiteral("<none>");
}

// The AuthService is a temporary that is destroyed as soon as login() returns, so the request and
// its storing must not depend on that object staying alive. An empty optional means no result
// came, which is why callers test it before using ->.
std::optional<Result<AppUser>> login() {
    return awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().login("a@b.c", "pw", c, cb); });
}

}  // namespace

class TestAuthService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sign-in reply -> what is stored and what is yielded.
    void signInReplies_data() {
        // The token and user columns describe storage after the call, whatever its outcome. The
        // name column is read for successful rows only, so failing rows leave it empty.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("token");   // stored afterwards
        QTest::addColumn<QString>("user");    // stored afterwards (JSON text)
        QTest::addColumn<QString>("name");    // of the AppUser
        const QString old = qstr(kOldUser.dump());
        // The stored user is the reply's object unchanged, with its outer spaces and unknown
        // members. Only AppUser::name() trims: "  Ann  Lee " becomes "Ann  Lee", the double space
        // inside kept.
        QTest::newRow("token and user") << QByteArray(R"({"token":"tok-1","user":{"name":"  Ann  Lee ","extra":[1]}})")
                                        << true << "tok-1" << R"({"name":"  Ann  Lee ","extra":[1]})" << "Ann  Lee";
        QTest::newRow("no token stores the empty text") << QByteArray(R"({"user":{"email":"kofi.mensah@x.io"}})")
                                                        << true << "" << R"({"email":"kofi.mensah@x.io"})" << "kofi mensah";
        // A null token counts as a missing one, and an empty user object is still a valid user,
        // named "there" because it has neither name nor email.
        QTest::newRow("null token") << QByteArray(R"({"token":null,"user":{}})") << true << "" << "{}" << "there";
        QTest::newRow("numeric token in text form") << QByteArray(R"({"token":42,"user":{}})") << true << "42" << "{}" << "there";
        // From here on the user is not an object, or the reply itself is not one. The sign-in then
        // fails as a whole: the valid token "t" is not stored either, and the old pair stays.
        QTest::newRow("user missing") << QByteArray(R"({"token":"t"})") << false << "old-token" << old << "";
        QTest::newRow("user is a list") << QByteArray(R"({"token":"t","user":[{"name":"A"}]})") << false << "old-token" << old << "";
        QTest::newRow("user is text") << QByteArray(R"({"token":"t","user":"A"})") << false << "old-token" << old << "";
        QTest::newRow("reply is not an object") << QByteArray(R"([{"token":"t"}])") << false << "old-token" << old << "";
    }
    void signInReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, token);
        QFETCH(QString, user);
        QFETCH(QString, name);
        TestScope scope;
        TestBackend backend;
        // Sent as raw bytes so that a row controls the exact JSON, including shapes a well-behaved
        // server would not send.
        backend.reply("POST", "/auth/login", Reply::raw(200, "application/json", reply));
        useBackend(scope, backend);
        storeOldSession();

        const auto r = login();
        QVERIFY(r);
        QCOMPARE(r->ok(), ok);
        if (ok) {
            QCOMPARE(r->value().name(), name);
            QVERIFY(r->value().isAuthenticated());
        } else {
            // The status was 200, so the failure has to come from reading the body; callers tell
            // the two kinds apart by which accessor is set.
            QVERIFY2(r->readError(), "a reply of another shape is not a server error");
            QVERIFY(!r->apiError());
        }
        QCOMPARE(TokenStore::token().value_or("<none>"), token);
        // An empty token is stored but does not count as having one, so hasToken() is false for it
        // although token() holds a value.
        QCOMPARE(TokenStore::hasToken(), !token.isEmpty());
        // A sign-in is kept in the background.
        QTRY_COMPARE(cachedText(), user);
        // Compared without waiting, after the wait for the user above: once the user is cached,
        // the credential entry must hold the new token too.
        QCOMPARE(memoryCredentials().entries.value("quorvin.token"), token);
    }

    // Every sign-in path stores through the same rules; failures store nothing.
    void failuresStoreNothing() {
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        storeOldSession();
        const QString old = qstr(kOldUser.dump());

        // A refusal by the server has to arrive as an ApiError with its message and status intact,
        // since callers show that text to the user.
        backend.reply("POST", "/auth/login", Reply::message(422, QStringLiteral("These credentials do not match.")));
        auto rejected = login();
        QVERIFY(rejected && rejected->apiError());
        QCOMPARE(rejected->apiError()->message, QStringLiteral("These credentials do not match."));
        QCOMPARE(rejected->apiError()->statusCode, std::optional<int>(422));

        QCOMPARE(TokenStore::token().value_or("<none>"), QStringLiteral("old-token"));
        QCOMPARE(cachedText(), old);

        // The credential store refuses: signed in for this run all the same,
        // and nothing is kept for the next, not even the earlier session.
        backend.reply("POST", "/auth/login", Reply::json({{"token", "new"}, {"user", {{"name", "New"}}}}));
        // Switched on only after the old session was written, so there is an earlier entry whose
        // removal can be observed.
        memoryCredentials().failWrites = true;
        auto refused = login();
        QVERIFY(refused && refused->ok());
        QCOMPARE(refused->value().name(), QStringLiteral("New"));
        // The token is served from memory for this run, even though the write to the credential
        // store failed.
        QCOMPARE(TokenStore::token().value_or("<none>"), QStringLiteral("new"));
        // Removing the old entry happens in the background, hence the wait. If it stayed, the next
        // start would sign in with "old-token" after the user had moved on to another session.
        QTRY_VERIFY(!memoryCredentials().entries.contains("quorvin.token"));
        QCOMPARE(cachedText(), QStringLiteral("<none>"));
    }

    // The reply reaches storage even when the screen that asked is gone.
    void closedScreenStillStores() {
        TestScope scope;
        TestBackend backend;
        // Held so that the answer can be let go after the context object has been destroyed.
        backend.reply("POST", "/auth/login/email/verify",
                      Reply::json({{"token", "late"}, {"user", {{"name", "Late"}}}}).hold());
        useBackend(scope, backend);
        bool called = false;
        {
            // The block ends the context's life before release(), which is what a screen closed
            // during a request looks like to the service.
            QObject screen;
            AuthService().verifyEmailLogin("a@b.c", "123456", &screen, [&](Result<AppUser>) { called = true; });
        }
        // Waiting for the held request proves that it still reached the backend, so destroying the
        // context did not cancel it.
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(backend.release());
        QTRY_COMPARE(TokenStore::token().value_or(""), QStringLiteral("late"));
        QTRY_COMPARE(cachedText(), QStringLiteral(R"({"name":"Late"})"));
        QTest::qWait(20);  // checks that the closed screen is not called back
        QVERIFY(!called);
    }

    // verifyEmail, verifyPhone, me and updateProfile replace the user only.
    void userReplies() {
        using Op = std::function<void(QObject*, Callback<AppUser>)>;
        // The four calls share one contract and differ only in arguments, so the same checks run
        // over each; the name identifies the failing one.
        const std::pair<const char*, Op> ops[] = {
            {"verifyEmail", [](QObject* c, Callback<AppUser> cb) { AuthService().verifyEmail("123456", c, cb); }},
            {"verifyPhone", [](QObject* c, Callback<AppUser> cb) { AuthService().verifyPhone("123456", c, cb); }},
            {"me", [](QObject* c, Callback<AppUser> cb) { AuthService().me(c, cb); }},
            {"updateProfile", [](QObject* c, Callback<AppUser> cb) { AuthService().updateProfile(Json{{"name", "N"}}, c, cb); }},
        };
        // A fresh scope and backend per call keep the user cached by one operation from making the
        // next one pass.
        for (const auto& [name, op] : ops) {
            TestScope scope;
            TestBackend backend;
            useBackend(scope, backend);
            storeOldSession();
            // A fallback answers whichever path the operation uses. Its token is there to be
            // disregarded: the check below still expects "old-token".
            backend.setFallback([](const RecordedRequest&, const PathArgs&) {
                return Reply::json({{"token", "ignored"}, {"user", {{"name", "Fresh"}, {"email_verified", true}}}});
            });
            auto r = awaitResult<AppUser>(op);
            QVERIFY2(r && r->ok(), name);
            QCOMPARE(r->value().name(), QStringLiteral("Fresh"));
            QVERIFY(r->value().emailVerified());
            QCOMPARE(TokenStore::token().value_or(""), QStringLiteral("old-token"));
            // No waiting here: by the time the callback has delivered the user, the cache must
            // already hold it. The members are in the reply's order, not sorted.
            QCOMPARE(cachedText(), QStringLiteral(R"({"name":"Fresh","email_verified":true})"));

            // A null user is a read failure, and the cache must keep "Fresh" from the successful
            // call before it rather than being emptied.
            backend.setFallback([](const RecordedRequest&, const PathArgs&) { return Reply::json({{"user", nullptr}}); });
            auto bad = awaitResult<AppUser>(op);
            QVERIFY2(bad && bad->readError(), name);
            QCOMPARE(cachedText(), QStringLiteral(R"({"name":"Fresh","email_verified":true})"));
        }
    }

    // A user reply that arrives after a sign-out, or after another account
    // signed in, belongs to a session that has ended: it stores nothing and
    // is no user.
    void userRepliesOfAnEndedSession_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("otherSignsIn");
        // Four operations with two endings each give eight rows, so every operation meets both a
        // sign-out and a change of account.
        for (const char* op : {"verifyEmail", "verifyPhone", "me", "updateProfile"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 after sign-out").arg(op))) << op << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 after another sign-in").arg(op))) << op << true;
        }
    }
    void userRepliesOfAnEndedSession() {
        QFETCH(QString, op);
        QFETCH(bool, otherSignsIn);
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        storeOldSession();
        // The held answer belongs to the old session. Logout and login have their own replies
        // below, which are not held, so they can finish while this one waits.
        backend.setFallback([](const RecordedRequest&, const PathArgs&) {
            return Reply::json({{"user", {{"name", "Old User, edited"}}}}).hold();
        });
        // The server's failure to log out must not matter: the session still has to end locally,
        // or the late reply would be accepted.
        backend.reply("POST", "/auth/logout", Reply::message(500, "Down"));
        backend.reply("POST", "/auth/login", Reply::json({{"token", "other"}, {"user", {{"name", "Other"}}}}));
        std::optional<Result<AppUser>> late;
        // Lives until the end of the test, so the callback can still run; here the late result
        // must be delivered as a failure, not dropped as for a closed screen.
        QObject ctx;
        Callback<AppUser> record = [&](Result<AppUser> r) { late = std::move(r); };
        if (op == QLatin1String("verifyEmail")) AuthService().verifyEmail("123456", &ctx, record);
        else if (op == QLatin1String("verifyPhone")) AuthService().verifyPhone("123456", &ctx, record);
        else if (op == QLatin1String("me")) AuthService().me(&ctx, record);
        else AuthService().updateProfile(Json{{"name", "Old User, edited"}}, &ctx, record);
        // The request has to be under way before the logout, so that it was started by the session
        // that then ends.
        QVERIFY(backend.waitForHeld(1));
        AuthService().logout();
        // If login() yields nothing, the substitute ReadError makes ok() false, so a missing
        // answer fails the check instead of reading an empty optional.
        if (otherSignsIn) QVERIFY(login().value_or(Result<AppUser>(ReadError{})).ok());
        QVERIFY(backend.release());
        QTRY_VERIFY_WITH_TIMEOUT(late.has_value(), 5000);
        // The reply is well formed and has status 200, yet it is reported as a read failure
        // because its session is over.
        QVERIFY(late->readError());
        // After another sign-in the new user must survive; after a plain sign-out nothing may come
        // back. "Old User, edited" in either case would mean the late reply was stored.
        QCOMPARE(cachedText(), otherSignsIn ? QStringLiteral(R"({"name":"Other"})") : QStringLiteral("<none>"));
        QCOMPARE(TokenStore::token().value_or("<none>"), otherSignsIn ? QStringLiteral("other") : QStringLiteral("<none>"));
    }

    // A sign-in whose user cannot be kept (far beyond any real one) is not
    // kept as a whole: no token stays behind to sign in silently at the next
    // start; this run is signed in.
    void aSignInWhoseUserCannotBeKeptKeepsNoToken() {
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        // The name alone is one byte over the limit, so the whole user text exceeds it whatever
        // its other characters add.
        const std::string huge(TokenStore::maxUserBytes + 1, 'a');
        backend.reply("POST", "/auth/login", Reply::json({{"token", "tok-big"}, {"user", {{"name", huge}}}}));
        QObject listener;
        int told = 0;
        // Registered before the sign-in so the notice cannot be missed, and counted so that a
        // repeated one shows up.
        TokenStore::whenNotKept(&listener, [&] { ++told; });
        auto r = login();
        QVERIFY(r && r->ok());
        QCOMPARE(TokenStore::token().value_or("<none>"), QStringLiteral("tok-big"));
        QTRY_COMPARE(told, 1);
        QVERIFY(!memoryCredentials().entries.contains("quorvin.token"));
        QCOMPARE(cachedText(), QStringLiteral("<none>"));
        // The small size shows that the oversized user was not written to the preference file
        // either, not merely hidden from cachedUser().
        QVERIFY(QFileInfo(PreferenceStore::instance().filePath()).size() < 4096);
    }

    void socialLoginFlags_data() {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("needsPhone");
        QTest::newRow("both true") << QByteArray(R"("is_new":true,"needs_phone":true)") << true << true;
        // Only a JSON true sets a flag; the text "true" and the number 1 leave it false without
        // failing the sign-in.
        QTest::newRow("texts and numbers are false") << QByteArray(R"("is_new":"true","needs_phone":1)") << false << false;
        // The unrelated member keeps the spliced reply valid, because the fixed part ends in a
        // comma and needs a member after it.
        QTest::newRow("absent") << QByteArray(R"("other":0)") << false << false;
    }
    void socialLoginFlags() {
        QFETCH(QByteArray, flags);
        QFETCH(bool, isNew);
        QFETCH(bool, needsPhone);
        TestScope scope;
        TestBackend backend;
        // The row's members are inserted before the closing brace, giving for example
        // {"token":"g-tok","user":{"name":"G"},"other":0}.
        backend.reply("POST", "/auth/social/google",
                      Reply::raw(200, "application/json", R"({"token":"g-tok","user":{"name":"G"},)" + flags + "}"));
        useBackend(scope, backend);
        auto r = awaitResult<SocialLoginResult>([](QObject* c, Callback<SocialLoginResult> cb) {
            AuthService().socialLogin("id", std::nullopt, c, cb);
        });
        QVERIFY(r && r->ok());
        QCOMPARE(r->value().isNew, isNew);
        QCOMPARE(r->value().needsPhone, needsPhone);
        QCOMPARE(r->value().user.name(), QStringLiteral("G"));
        QCOMPARE(TokenStore::token().value_or(""), QStringLiteral("g-tok"));
    }

    // Sign-out ends the session at once and tells the server with the old token.
    void logoutClearsAtOnceAndSendsTheOldToken() {
        TestScope scope;
        TestBackend backend;
        // Holding the answer shows that clearing the session does not wait for the server.
        backend.reply("POST", "/auth/logout", Reply::json({}).hold());
        useBackend(scope, backend);
        storeOldSession();
        bool done = false;
        QObject ctx;
        AuthService().logout(&ctx, [&](Result<Unit> r) { done = r.ok(); });
        // Checked directly after the call, before the event loop has run again: the token must be
        // gone when logout() returns.
        QVERIFY(!TokenStore::token());
        const auto sent = backend.waitForRequest("POST", "/auth/logout");
        QVERIFY(sent);
        // The token has already been cleared here, so the request must have taken its own copy for
        // the header beforehand.
        QCOMPARE(sent->header("Authorization").value_or(""), QByteArray("Bearer old-token"));
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(!TokenStore::token());
        QVERIFY(backend.release());
        QTRY_VERIFY(done);
        QCOMPARE(cachedText(), QStringLiteral("<none>"));
        QVERIFY(!memoryCredentials().entries.contains("quorvin.token"));
    }

    // The logout's late answer must not wipe a sign-in made meanwhile.
    void signInDuringLogoutSurvives() {
        TestScope scope;
        TestBackend backend;
        backend.reply("POST", "/auth/logout", Reply::json({}).hold());
        backend.reply("POST", "/auth/login", Reply::json({{"token", "fresh"}, {"user", {{"name", "Fresh"}}}}));
        useBackend(scope, backend);
        storeOldSession();
        bool loggedOut = false;
        QObject ctx;
        AuthService().logout(&ctx, [&](Result<Unit>) { loggedOut = true; });
        // Fixes the order: the logout is already at the server when the new sign-in starts.
        QVERIFY(backend.waitForHeld(1));
        auto r = login();
        QVERIFY(r && r->ok());
        // Confirms that the sign-in completed while the logout was still unanswered; otherwise the
        // checks below would not cover the overlap.
        QVERIFY(!loggedOut);
        QVERIFY(backend.release());
        QTRY_VERIFY(loggedOut);
        QCOMPARE(TokenStore::token().value_or(""), QStringLiteral("fresh"));
        QCOMPARE(cachedText(), QStringLiteral(R"({"name":"Fresh"})"));
        QCOMPARE(memoryCredentials().entries.value("quorvin.token"), QStringLiteral("fresh"));
    }

    void logoutNeverFails() {
        TestScope scope;
        ApiClient::Options o;
        // This client is built by hand instead of through useBackend(), so it needs its own token
        // source to know the stored session.
        o.token = [] { return TokenStore::token(); };
        scope.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort())), o));
        storeOldSession();
        // Nothing accepts connections at that port, so the request fails without any status. The
        // caller still gets ok, and the local session is cleared.
        auto r = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) { AuthService().logout(c, cb); });
        QVERIFY(r && r->ok());
        QVERIFY(!TokenStore::token());
        QCOMPARE(cachedText(), QStringLiteral("<none>"));

        // Nothing stored: no Authorization at all.
        TestBackend backend;
        // Replaces the unreachable client, so that the second logout produces a request whose
        // headers can be looked at.
        useBackend(scope, backend);
        auto again = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) { AuthService().logout(c, cb); });
        QVERIFY(again && again->ok());
        QVERIFY(!backend.requests().value(0).hasHeader("Authorization"));
    }
};

QUORVIN_TEST(TestAuthService)
#include "test_auth_service.moc"
