/*
 * Tests the Google sign-in block from the providers check to the stored session, with a scripted
 * backend and replaceable Google facilities. The block first asks the backend whether Google is
 * enabled, then shows its button; a click gets an ID token from the facility, and the token is
 * posted to the backend in exchange for a session. The facility and the backend are handed over
 * through the TestScope, so both are set up before the block is built. Held replies and a held
 * facility stop the flow midway, which makes the busy state and an early close testable.
 */
#include "core/app/build_settings.h"
#include "core/storage/token_store.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/google_native_io.h"
#include "features/auth/presentation/widgets/google_sign_in_block.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The providers reply for tests whose subject comes later: it makes the button appear.
const char* kEnabled = R"({"providers":{"google":{"enabled":true,"web_client_id":"web-1.apps"}}})";

// A Google facility whose answers the test sets. `hold` keeps the
// authentication open until release() is called.
class FakeFacility final : public GoogleSignInFacility {
public:
    int initializations = 0;
    int authentications = 0;
    // When set, initialize() reports it as the error of its outcome; when empty, initialisation
    // succeeds.
    std::optional<QString> initError;
    // The token comes first and the error second. Tests replace the whole pair to play an empty
    // token, a missing one or a cancelled sign-in.
    Outcome answer{QStringLiteral("id-token-1"), std::nullopt};
    bool hold = false;

    // Answers before it returns, so callers also meet the case where the callback runs inside the
    // call.
    void initialize(QObject*, Done done) override {
        ++initializations;
        done({std::nullopt, initError});
    }
    void authenticate(QObject*, Done done) override {
        ++authentications;
        // Keeps the callback instead of calling it, and so leaves the attempt open for as long as
        // the test likes. Only one is kept, so a second held attempt would replace the first.
        if (hold) pending_ = std::move(done);
        else done(answer);
    }
    void release() {
        // The stored callback is taken out before it is called, so a second release() does
        // nothing, and a new attempt started from within the callback is not wiped. The answer is
        // read at this moment, not when the attempt began.
        if (pending_) std::exchange(pending_, {})(answer);
    }

private:
    Done pending_;
};

// Passes everything on to `inner`, counting the calls.
class CountingFacility final : public GoogleSignInFacility {
public:
    // Shares ownership of the wrapped facility; the test keeps its own pointer to the wrapper to
    // read the counters afterwards.
    explicit CountingFacility(std::shared_ptr<GoogleSignInFacility> inner) : inner_(std::move(inner)) {}
    int initializations = 0;
    int authentications = 0;

    void initialize(QObject* context, Done done) override {
        ++initializations;
        inner_->initialize(context, std::move(done));
    }
    void authenticate(QObject* context, Done done) override {
        ++authentications;
        inner_->authenticate(context, std::move(done));
    }

private:
    std::shared_ptr<GoogleSignInFacility> inner_;
};

// The sign-in row as the screens build it: the block, then two inert buttons.
struct Screen {
    QWidget window;
    // Owned by the window through the row's layout, so the pointer is valid only as long as the
    // Screen lives.
    GoogleSignInBlock* block;
    QStringList errors;
    QStringList successes;  // "name|isNew|needsPhone"

    explicit Screen(std::optional<UserRole> role = std::nullopt) {
        auto* row = new QHBoxLayout(&window);
        row->setSpacing(12);
        block = new GoogleSignInBlock(
            [this](const AppUser& u, bool isNew, bool needsPhone) {
                // The two flags are written as 0 or 1, so a known user who still needs a phone
                // gives "Ama Owusu|0|1".
                successes << QStringLiteral("%1|%2|%3").arg(u.name()).arg(isNew).arg(needsPhone);
            },
            [this](const QString& m) { errors << m; }, role);
        row->addWidget(block);
        row->addWidget(new SocialButton(SocialBrand::microsoft));
        row->addWidget(new SocialButton(SocialBrand::apple));
        window.resize(480, 90);
    }
};

}  // namespace

class TestGoogleSignInBlock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The button needs the JSON value true and a client id that is not empty: "true" as text and 1
    // as a number do not count as enabled, although the id is still read. A numeric id becomes
    // text, 42 giving "42". An empty id is kept as an empty string, which differs from no id at
    // all.
    void providerReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("clientId");  // "-": none
        QTest::newRow("enabled with a client id") << 200 << QByteArray(kEnabled) << true << "web-1.apps";
        QTest::newRow("numeric client id in text form")
            << 200 << QByteArray(R"({"providers":{"google":{"enabled":true,"web_client_id":42}}})") << true << "42";
        QTest::newRow("empty client id")
            << 200 << QByteArray(R"({"providers":{"google":{"enabled":true,"web_client_id":""}}})") << false << "";
        QTest::newRow("enabled as text")
            << 200 << QByteArray(R"({"providers":{"google":{"enabled":"true","web_client_id":"x"}}})") << false << "x";
        QTest::newRow("enabled as 1")
            << 200 << QByteArray(R"({"providers":{"google":{"enabled":1,"web_client_id":"x"}}})") << false << "x";
        QTest::newRow("disabled") << 200 << QByteArray(R"({"providers":{"google":{"enabled":false,"web_client_id":"x"}}})")
                                  << false << "x";
        QTest::newRow("no providers") << 200 << QByteArray(R"({"google":{"enabled":true,"web_client_id":"x"}})") << false << "-";
        QTest::newRow("providers a list") << 200 << QByteArray(R"({"providers":[{"google":{}}]})") << false << "-";
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << false << "-";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "-";
    }
    void providerReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QFETCH(QString, clientId);
        TestScope scope;
        TestBackend backend;
        // The reply is held back so that the loading state lasts until the test has looked at it.
        backend.reply("GET", "/auth/social/providers", Reply::raw(status, "application/json", body).hold());
        useBackend(scope, backend);
        Screen s;
        ScreenDriver screen(&s.window, &backend);
        // While the check runs: a spinner in a slot of the button's shape, nothing to tap.
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Google")));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // Waits until the request has reached the backend, so the second look at the spinner
        // happens while the check is truly open.
        QVERIFY(backend.waitForHeld(1));
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(backend.release());
        // Ready means that the check has ended, whatever its result: the server error and the
        // reply that is not JSON must get here too, with the button left out.
        QVERIFY(screen.waitFor([&] { return s.block->ready(); }));
        QCOMPARE(s.block->enabled(), shown);
        QCOMPARE(screen.has(QAccessible::Button, QStringLiteral("Google")), shown);
        QVERIFY(!screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QCOMPARE(s.block->webClientId().value_or(QStringLiteral("-")), clientId);
        // One check, a GET without body or query; the row keeps its three columns.
        const auto requests = backend.requestsTo("GET", "/auth/social/providers");
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].query.isEmpty() && requests[0].body.isEmpty());
        // The height holds even in rows where the button is not shown, so the block keeps its
        // place and the neighbours do not shift.
        QCOMPARE(s.block->height(), 52);
        // Measured against the last button of the row, which lies outside the block. A pixel of
        // difference comes from dividing the width by three.
        QVERIFY(qAbs(s.block->width() - s.window.findChildren<SocialButton*>().last()->width()) <= 1);
    }

    void outcomes_data() {
        QTest::addColumn<QString>("facility");  // "token", "empty", "none", "cancel"
        QTest::addColumn<int>("status");        // of POST /auth/social/google
        QTest::addColumn<bool>("withRole");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        // Failures before the exchange share this fixed text. Only a rejection by the server shows
        // the server's own message.
        const QString fixed = authMessages::googleFailed;
        QTest::newRow("signed in") << "token" << 200 << false << "Ama Owusu|0|1" << "" << true;
        QTest::newRow("signed in with the registration's role") << "token" << 200 << true << "Ama Owusu|1|0" << "" << true;
        QTest::newRow("server rejects the token") << "token" << 422 << false << "" << "Invalid Google token" << true;
        QTest::newRow("empty token") << "empty" << 200 << false << "" << fixed << false;
        QTest::newRow("no token") << "none" << 200 << false << "" << fixed << false;
        QTest::newRow("cancelled") << "cancel" << 200 << false << "" << fixed << false;
    }
    void outcomes() {
        QFETCH(QString, facility);
        QFETCH(int, status);
        QFETCH(bool, withRole);
        QFETCH(QString, success);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        TestScope scope;
        auto fake = std::make_shared<FakeFacility>();
        if (facility == QLatin1String("empty")) fake->answer = {QString(), std::nullopt};
        if (facility == QLatin1String("none")) fake->answer = {std::nullopt, std::nullopt};
        // The facility's wording must not reach the user: the row for this case expects the fixed
        // text instead.
        if (facility == QLatin1String("cancel")) fake->answer = {std::nullopt, QStringLiteral("The user closed the sign-in.")};
        scope.provide(std::make_shared<GoogleSignInNative>(fake));
        TestBackend backend;
        backend.reply("GET", "/auth/social/providers", Reply::raw(200, "application/json", kEnabled));
        // is_new and needs_phone are given opposite values, so the expected "0|1" and "1|0" would
        // expose two swapped arguments.
        const bool isNew = withRole;
        backend.reply("POST", "/auth/social/google",
                      status == 200 ? Reply::json({{"token", "session-1"},
                                                   {"user", {{"name", "Ama Owusu"}, {"role", "teacher"}}},
                                                   {"is_new", isNew},
                                                   {"needs_phone", !isNew}})
                                    : Reply::message(status, QStringLiteral("Invalid Google token")));
        useBackend(scope, backend);
        Screen s(withRole ? std::optional<UserRole>(UserRole::teacher) : std::nullopt);
        ScreenDriver screen(&s.window, &backend);
        // The button appears only after the providers check, so it has to be waited for before it
        // can be clicked.
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Google")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Google")), screen.why());
        // Either callback ends the wait. Comparing both lists afterwards shows that exactly one
        // report arrived, and of the right kind.
        QVERIFY(screen.waitFor([&] { return !s.successes.isEmpty() || !s.errors.isEmpty(); }));
        QCOMPARE(s.successes.join(QLatin1Char(',')), success);
        QCOMPARE(s.errors.join(QLatin1Char(',')), error);
        const auto posts = backend.requestsTo("POST", "/auth/social/google");
        QCOMPARE(posts.size(), sent ? 1 : 0);
        if (sent) {
            const BackendJson body = *posts[0].json();
            QStringList keys;
            // Collects the keys in the order of the body. The expected lists are not alphabetical,
            // so this works only with a JSON type that keeps the order of insertion.
            for (auto it = body.begin(); it != body.end(); ++it) keys << QString::fromStdString(it.key());
            // The role is sent only when the block was built with one, right after the token;
            // without it the key is absent rather than empty.
            const QStringList expected = withRole ? QStringList{"id_token", "role", "device", "device_id", "platform"}
                                                  : QStringList{"id_token", "device", "device_id", "platform"};
            QCOMPARE(keys, expected);
            QCOMPARE(body["id_token"], "id-token-1");
            QCOMPARE(QString::fromStdString(body["device"].get<std::string>()), BuildSettings::deviceKindGoogle());
            if (withRole) QCOMPARE(body["role"], "teacher");
        }
        // A session is stored only after a successful exchange. A rejected token and an attempt
        // that never reached the server both leave the store empty.
        QCOMPARE(TokenStore::token().value_or(QString()), status == 200 && sent ? QStringLiteral("session-1") : QString());
        // The attempt is over: the button is back for the next one.
        QVERIFY(!s.block->busy());
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Google")));
        QCOMPARE(fake->initializations, 1);
    }

    void thisDesktopHasNoFacility() {
        TestScope scope;
        // The default facility, watched: each attempt finds it not initialised.
        auto counting = std::make_shared<CountingFacility>(GoogleSignInFacility::createDefault());
        scope.provide(std::make_shared<GoogleSignInNative>(counting));
        TestBackend backend;
        backend.reply("GET", "/auth/social/providers", Reply::raw(200, "application/json", kEnabled));
        useBackend(scope, backend);
        Screen s;
        ScreenDriver screen(&s.window, &backend);
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Google")), screen.why());
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Google")), screen.why());
            // Waits for this attempt's own error before the next click, since the button is gone
            // while an attempt runs.
            QVERIFY(screen.waitFor([&] { return s.errors.size() == attempt + 1; }));
        }
        QCOMPARE(s.errors, (QStringList{authMessages::googleFailed, authMessages::googleFailed}));
        // A failed initialisation is not remembered, so each click tries again, and authentication
        // is never reached.
        QCOMPARE(counting->initializations, 2);
        QCOMPARE(counting->authentications, 0);
        QCOMPARE(backend.requests().size(), 1);  // the providers check only
    }

    void initialisesOncePerProcessAndRetriesAFailure() {
        TestScope scope;
        auto fake = std::make_shared<FakeFacility>();
        fake->initError = QStringLiteral("not ready");
        scope.provide(std::make_shared<GoogleSignInNative>(fake));
        // Stands in for the block as the context, because this test calls the sign-in function
        // directly, without any widget.
        QObject context;
        QStringList got;
        auto attempt = [&] {
            googleSignInNative(&context, [&](GoogleSignInFacility::Outcome o) {
                // An error wins over a token; a dash would mean that neither came.
                got << (o.error ? *o.error : o.idToken.value_or(QStringLiteral("-")));
            });
        };
        attempt();
        QCOMPARE(fake->initializations, 1);
        QCOMPARE(fake->authentications, 0);
        fake->initError.reset();
        attempt();
        attempt();
        // The first attempt fails in its initialisation and the second repeats it; the third finds
        // it done and goes straight to authentication. That makes two initialisations and two
        // authentications for three attempts.
        QCOMPARE(fake->initializations, 2);
        QCOMPARE(fake->authentications, 2);
        QCOMPARE(got, (QStringList{"not ready", "id-token-1", "id-token-1"}));
    }

    void oneAttemptAtATimeAndNothingAfterTheBlockIsGone() {
        TestScope scope;
        auto fake = std::make_shared<FakeFacility>();
        fake->hold = true;
        scope.provide(std::make_shared<GoogleSignInNative>(fake));
        TestBackend backend;
        backend.reply("GET", "/auth/social/providers", Reply::raw(200, "application/json", kEnabled));
        useBackend(scope, backend);
        // On the heap so that the test can close the screen while the sign-in is still open.
        auto s = std::make_unique<Screen>();
        ScreenDriver screen(&s->window, &backend);
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Google")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Google")), screen.why());
        // Busy: the button gives way to the spinner, so no second attempt can start.
        QVERIFY(s->block->busy());
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Google")));
        QCOMPARE(fake->authentications, 1);
        // The screen closes before the facility answers: nothing is exchanged or reported.
        QPointer<GoogleSignInBlock> block = s->block;
        s.reset();
        // QPointer turns null when its object is destroyed, which proves that the block went with
        // its window before the facility answers.
        QVERIFY(!block);
        // Runs the callback that the destroyed block started; it must find that its context is
        // gone and stop there.
        fake->release();
        // The absence of a request cannot be polled for, so the event loop gets a fixed time in
        // which a wrong one could show up.
        QTest::qWait(50);  // checks that nothing is exchanged
        QCOMPARE(backend.requestsTo("POST", "/auth/social/google").size(), 0);
    }

    // Closes later than the test above: here the token has already been posted, so the server's
    // reply still has an effect although the screen is gone.
    void closedDuringTheExchangeReportsNothing() {
        TestScope scope;
        auto fake = std::make_shared<FakeFacility>();
        scope.provide(std::make_shared<GoogleSignInNative>(fake));
        TestBackend backend;
        backend.reply("GET", "/auth/social/providers", Reply::raw(200, "application/json", kEnabled));
        backend.reply("POST", "/auth/social/google",
                      Reply::json({{"token", "late-1"}, {"user", {{"name", "Late"}}}}).hold());
        useBackend(scope, backend);
        int reports = 0;
        // Created with new because the test deletes it by hand in mid-flow; the block goes with it
        // as a child.
        auto* window = new QWidget;
        auto* row = new QHBoxLayout(window);
        auto* block = new GoogleSignInBlock([&](const AppUser&, bool, bool) { ++reports; },
                                            [&](const QString&) { ++reports; });
        row->addWidget(block);
        window->resize(300, 80);
        ScreenDriver screen(window, &backend);
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Google")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Google")), screen.why());
        // The providers reply is not held, so the one held request is the POST: the exchange is
        // under way when the window is deleted.
        QVERIFY(backend.waitForHeld(1));
        delete window;
        QVERIFY(backend.release());
        // The session the server sent is still stored; the gone screen hears nothing.
        QTRY_COMPARE(TokenStore::token().value_or(QString()), QStringLiteral("late-1"));
        // The wait for the token has already run the event loop past the reply, so a late report
        // would have been counted by now.
        QCOMPARE(reports, 0);
    }
};

QUORVIN_TEST(TestGoogleSignInBlock)
#include "test_google_sign_in_block.moc"
