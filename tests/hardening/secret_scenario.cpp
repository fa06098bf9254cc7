// The child process of test_no_secret_output (run as `tests_hardening
// secret_scenario`, with Qt's debug logging on): signs in with a password,
// makes a request and signs out against a loopback test backend, and checks
// after each step that the preference file holds no token. It must never
// print the token or the password itself, not even in a failure message.
#include "core/services/auth_service.h"
#include "core/services/billing_service.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "hardening/secret_values.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtTest>

using namespace quorvin::test;

namespace {

// With no severity argument, the category lets debug messages through unless a logging rule turns
// them off. The messages are fixed step names, so they add neither token nor password to the
// output.
Q_LOGGING_CATEGORY(scenarioLog, "quorvin.test.scenario")

QByteArray preferenceFile() {
    // Reopened on each call, so every check sees what is on disk at that moment. A file that
    // cannot be opened reads as empty, which fileHoldsToken() reports as "no token".
    QFile f(PreferenceStore::instance().filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compared without QCOMPARE, whose message would print both values.
bool fileHoldsToken() { return preferenceFile().contains(secretScenarioToken().toUtf8()); }

}  // namespace

class SecretScenario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInRequestSignOut() {
        const QString token = secretScenarioToken();
        const QString password = secretScenarioPassword();
        TestScope scope;
        TestBackend backend;
        // Any password other than the scenario's gets a 422, so a successful sign-in shows that
        // the real password went out in the request body. A JSON body without the key falls back
        // to an empty string.
        backend.on("POST", "/auth/login", [password, token](const RecordedRequest& r, const PathArgs&) {
            const auto body = r.json();
            if (!body || body->value("password", std::string()) != password.toStdString())
                return Reply::message(422, QStringLiteral("These credentials do not match our records."));
            return Reply::json({{"token", token.toStdString()},
                                {"user", {{"name", "Ama Mensah"}, {"email", "ama@school.example"}, {"role", "teacher"},
                                          {"email_verified", true}, {"phone_verified", true}}}});
        });
        // The whole header value is compared, scheme included, so /billing/me answers 200 only
        // when the stored token was actually sent.
        const QByteArray bearer = "Bearer " + token.toUtf8();
        backend.on("GET", "/billing/me", [bearer](const RecordedRequest& r, const PathArgs&) {
            if (r.header("Authorization") != bearer) return Reply::message(401, QStringLiteral("Unauthenticated."));
            return Reply::json({{"entitlements", {{"plan", "free"}}}});
        });
        backend.reply("POST", "/auth/logout", Reply::json({{"message", "Signed out."}}));
        useBackend(scope, backend);

        qCDebug(scenarioLog) << "signing in";
        auto signedIn = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            AuthService().login(QStringLiteral("ama@school.example"), password, c, cb);
        });
        // These checks carry fixed messages: on failure QVERIFY2 prints the expression's source
        // text and the message, never the values compared.
        QVERIFY2(signedIn && signedIn->ok(), "sign-in failed");
        QVERIFY2(TokenStore::hasToken(), "no token after sign-in");
        // Must come before the token check below: a missing or unreadable file also reads as empty
        // and would let that check pass without proving anything.
        QVERIFY2(!preferenceFile().isEmpty(), "the user was not stored");
        QVERIFY2(!fileHoldsToken(), "the preference file holds the token after sign-in");

        qCDebug(scenarioLog) << "requesting";
        auto plan = awaitResult<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().me(c, cb); });
        QVERIFY2(plan && plan->ok(), "the signed-in request failed");
        // Repeated after each step, since a write during the request or the sign-out could put the
        // token in the file later.
        QVERIFY2(!fileHoldsToken(), "the preference file holds the token after a request");

        qCDebug(scenarioLog) << "signing out";
        auto out = awaitResult<Unit>([](QObject* c, Callback<Unit> cb) { AuthService().logout(c, cb); });
        QVERIFY2(out && out->ok(), "sign-out did not finish");
        QVERIFY2(!TokenStore::hasToken(), "a token is left after sign-out");
        // An ok result alone does not show that the backend was told; exactly one recorded request
        // does, and a repeated logout fails too.
        QVERIFY2(backend.requestsTo("POST", "/auth/logout").size() == 1, "the logout was not sent");
        QVERIFY2(!fileHoldsToken(), "the preference file holds the token after sign-out");
        qCDebug(scenarioLog) << "done";
    }
};

QUORVIN_TEST(SecretScenario)
#include "secret_scenario.moc"
