/*
 * Drives the service classes end to end: a call goes through the scope's ApiClient to sandbox
 * routes served inside the test process, and the reply comes back as a typed Result. Each test
 * first builds its own SandboxRun, because the services are created without a client and use
 * whatever the scope provides. awaitResult turns the callback style into a value the test can
 * check in sequence. Order matters within a test: a sign-in leaves behind the token that later
 * calls go out with.
 */
#include "core/network/api_client.h"
#include "core/services/ai_service.h"
#include "core/services/auth_service.h"
#include "core/services/dashboard_service.h"
#include "core/services/geo_service.h"
#include "core/services/media_service.h"
#include "core/services/social_providers.h"
#include "core/storage/token_store.h"
#include "sandbox/sandbox.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// The sandbox in this process, with the scope's client aimed at it.
struct SandboxRun {
    // Members are built top to bottom and destroyed in reverse. sb takes server by reference, so
    // server has to come before it, and scope outlives both.
    TestScope scope;
    TestBackend server;
    sandbox::Sandbox sb{server};
    SandboxRun() {
        sandbox::installAllRoutes(sb);
        useBackend(scope, server);
    }
};

// Empty when no answer came, so callers can tell silence from a refusal. The AuthService is a
// temporary that may be gone by the time the reply arrives, so the request must not depend on it.
std::optional<Result<AppUser>> login(const QString& email, const QString& password = sandbox::kDemoPassword) {
    return awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) { AuthService().login(email, password, c, cb); });
}

// Folds each outcome into one text, so a failed comparison shows what came instead. The empty case
// is tested first because the later lines dereference r. A 422 reply gives "422 " and its message;
// an API error without a status code gives "0 " and its message.
template <class T>
QString failureText(const std::optional<Result<T>>& r) {
    if (!r) return QStringLiteral("no answer");
    if (!r->apiError()) return r->ok() ? QStringLiteral("ok") : QStringLiteral("other failure");
    return QStringLiteral("%1 %2").arg(r->apiError()->statusCode.value_or(0)).arg(r->apiError()->message);
}

}  // namespace

// Qt Test runs each slot as its own test. A failed check returns from the slot at once, which also
// tears down its SandboxRun.
class TestSandboxBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRoleSignsIn() {
        SandboxRun run;
        const std::pair<const char*, UserRole> accounts[] = {
            {"teacher@quorvin.test", UserRole::teacher}, {"student@quorvin.test", UserRole::student},
            {"parent@quorvin.test", UserRole::parent}, {"school@quorvin.test", UserRole::schoolAdmin},
            {"district@quorvin.test", UserRole::districtOfficer}, {"gov@quorvin.test", UserRole::govOfficer},
            {"curriculum@quorvin.test", UserRole::curriculumAuthority}, {"seller@quorvin.test", UserRole::seller},
            {"buyer@quorvin.test", UserRole::buyer}, {"admin@quorvin.test", UserRole::admin},
        };
        // No pass signs out, so every login after the first has to work while an earlier account
        // is still signed in.
        for (const auto& [email, role] : accounts) {
            auto r = login(QString::fromLatin1(email));
            QVERIFY2(r && r->ok(), email);
            QCOMPARE(r->value().role(), role);
            QVERIFY(r->value().emailVerified() && r->value().phoneVerified());
            // load() is given no account or role: whose figures come back depends on the sign-in
            // just made.
            auto stats = awaitResult<DashboardData>([](QObject* c, Callback<DashboardData> cb) { DashboardService().load(c, cb); });
            QVERIFY(stats && stats->ok() && !stats->value().stats.isEmpty());
        }
        QCOMPARE(failureText(login("teacher@quorvin.test", "wrong")),
                 QStringLiteral("422 These credentials do not match our records."));
    }

    void aTeachersSession() {
        SandboxRun run;
        QVERIFY(login("teacher@quorvin.test")->ok());
        auto me = awaitResult<AppUser>([](QObject* c, Callback<AppUser> cb) { AuthService().me(c, cb); });
        QVERIFY(me && me->ok());
        QCOMPARE(me->value().name(), QStringLiteral("Ama Mensah"));

        auto answer = awaitResult<AiResult>([](QObject* c, Callback<AiResult> cb) {
            AiService().copilot("teacher", "Plan a lesson on fractions", 700, c, cb);
        });
        QVERIFY(answer && answer->ok());
        QVERIFY(answer->value().text.contains(QStringLiteral("fractions")));

        // Text recognition and image generation have no provider by default.
        auto ocr = awaitResult<QString>([](QObject* c, Callback<QString> cb) { MediaService().ocr("aGVsbG8=", c, cb); });
        QVERIFY(ocr && ocr->apiError());
        QCOMPARE(ocr->apiError()->statusCode, std::optional<int>(502));
        auto image = awaitResult<QString>([](QObject* c, Callback<QString> cb) { MediaService().generateImage("A cat", c, cb); });
        QCOMPARE(image->apiError()->statusCode, std::optional<int>(502));
        // Changes the running sandbox's data, so the same call that just ended in 502 now succeeds
        // without a restart.
        run.sb.data().providers.insert("image");
        image = awaitResult<QString>([](QObject* c, Callback<QString> cb) { MediaService().generateImage("A cat", c, cb); });
        QVERIFY(image && image->ok());
        // The picture's address must lie on the sandbox's own origin.
        QVERIFY(image->value().startsWith(run.server.origin().toString()));

        auto geo = awaitResult<GeoResult>([](QObject* c, Callback<GeoResult> cb) { GeoService().detect(c, cb); });
        QCOMPARE(geo->value().countryName.value_or(""), QStringLiteral("Ghana"));
        auto version = awaitResult<Json>([](QObject* c, Callback<Json> cb) { ApiClient::instance().get("/app/version", c, cb); });
        QCOMPARE(version->value()["windows"]["build"], Json(2));
        // lookup hands over a plain GoogleProvider, not a Result, so awaitResult does not fit.
        // google is declared before ctx so that it outlives the context the callback is tied to.
        std::optional<GoogleProvider> google;
        QObject ctx;
        GoogleProvider::lookup(ApiClient::instance(), &ctx, [&](GoogleProvider g) { google = g; });
        QTRY_VERIFY(google);
        QVERIFY(google->enabled);

        // After sign-out the old token is refused.
        const QString old = TokenStore::token().value_or("");
        QVERIFY(awaitResult<Unit>([](QObject* c, Callback<Unit> cb) { AuthService().logout(c, cb); })->ok());
        // A second client with the old token fixed in place. Asking through the scope's client
        // would not prove that the server itself refuses that token.
        ApiClient::Options o;
        o.token = [old] { return old; };
        ApiClient stale(run.server.baseUrl(), o);
        auto refused = awaitResult<Json>([&](QObject* c, Callback<Json> cb) { stale.get("/auth/me", c, cb); });
        QCOMPARE(failureText(refused), QStringLiteral("401 Unauthenticated."));
    }

    // One account goes through all the steps, each building on the last: the code sign-in gives
    // the session in which first the email and then the phone is verified.
    void codesAndVerification() {
        SandboxRun run;
        const AuthService auth;
        // Tried before any code has been requested, and refused with 422.
        auto wrong = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            auth.verifyEmailLogin("unverified@quorvin.test", "000000", c, cb);
        });
        QCOMPARE(wrong->apiError()->statusCode, std::optional<int>(422));
        QVERIFY(awaitResult<Json>([&](QObject* c, Callback<Json> cb) { auth.requestEmailLogin("unverified@quorvin.test", c, cb); })->ok());
        auto signedIn = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            auth.verifyEmailLogin("unverified@quorvin.test", sandbox::kDemoCode, c, cb);
        });
        QVERIFY(signedIn && signedIn->ok());
        // Signing in with an emailed code does not mark the address as verified; only verifyEmail
        // below does.
        QVERIFY(!signedIn->value().emailVerified());

        QVERIFY(awaitResult<Json>([&](QObject* c, Callback<Json> cb) { auth.sendEmailOtp(c, cb); })->ok());
        auto email = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) { auth.verifyEmail(sandbox::kDemoCode, c, cb); });
        QVERIFY(email->value().emailVerified());
        // The two flags are independent: verifying the email leaves the phone unverified.
        QVERIFY(!email->value().phoneVerified());
        QVERIFY(awaitResult<Json>([&](QObject* c, Callback<Json> cb) { auth.sendPhoneOtp(QString("+233 55 123 4567"), c, cb); })->ok());
        auto phone = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) { auth.verifyPhone(sandbox::kDemoCode, c, cb); });
        QVERIFY(phone->value().phoneVerified());
        QCOMPARE(phone->value().phone(), QStringLiteral("+233 55 123 4567"));

        // The number was given as "+233 55 123 4567" and is kept with its spaces, yet
        // "+233551234567" must find the same account, so the lookup has to ignore spacing.
        auto byPhone = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            auth.verifyPhoneLogin("+233551234567", sandbox::kDemoCode, c, cb);
        });
        QCOMPARE(byPhone->value().email(), QStringLiteral("unverified@quorvin.test"));
    }

    void registrationAndGoogle() {
        SandboxRun run;
        const AuthService auth;
        // country_name comes back as the user's location(), here "Kenya".
        const Json extra = {{"country_name", "Kenya"}, {"school_sections", Json::array({"Primary"})}};
        auto made = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            auth.registerAccount("Wanjiru Kamau", "wanjiru@x.test", "long-enough", UserRole::schoolAdmin, "+254 700", extra, c, cb);
        });
        QVERIFY(made && made->ok());
        QCOMPARE(made->value().role(), UserRole::schoolAdmin);
        QCOMPARE(made->value().location(), QStringLiteral("Kenya"));
        QVERIFY(!made->value().emailVerified());
        // Name, role and phone differ and the address is in capitals, so the refusal shows that
        // emails are unique regardless of case.
        auto again = awaitResult<AppUser>([&](QObject* c, Callback<AppUser> cb) {
            auth.registerAccount("W", "WANJIRU@x.test", "long-enough", UserRole::teacher, "", Json::object(), c, cb);
        });
        QCOMPARE(failureText(again), QStringLiteral("422 The email has already been taken."));

        // The sandbox takes the address from the text after "sandbox-google:". No phone number is
        // passed, hence needsPhone on the new account.
        auto google = awaitResult<SocialLoginResult>([&](QObject* c, Callback<SocialLoginResult> cb) {
            auth.socialLogin("sandbox-google:new.person@x.test", UserRole::teacher, c, cb);
        });
        QVERIFY(google && google->ok());
        QVERIFY(google->value().isNew && google->value().needsPhone);
        QCOMPARE(google->value().user.role(), UserRole::teacher);
        // A token without that prefix is refused with 401, unlike the 422 for a taken email.
        auto bad = awaitResult<SocialLoginResult>([&](QObject* c, Callback<SocialLoginResult> cb) {
            auth.socialLogin("forged", std::nullopt, c, cb);
        });
        QCOMPARE(bad->apiError()->statusCode, std::optional<int>(401));
    }
};

// The .moc include must follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code in the same file.
QUORVIN_TEST(TestSandboxBackend)
#include "test_sandbox_backend.moc"
