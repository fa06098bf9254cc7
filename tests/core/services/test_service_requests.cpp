/*
 * Runs single service calls against a recording backend and compares the one HTTP request each
 * produces with an expected verb, path and body. A map holds the calls and a data table holds the
 * expectations; the operation's name joins them, so a new case needs an entry in both. The test
 * swaps in the backend, fills the run-time values into the expected body, starts the call, waits
 * for its request and then waits a little longer for a surplus one. Results are dropped, because
 * only the outgoing bytes matter here.
 */
#include "core/app/build_settings.h"
#include "core/network/api_client.h"
#include "core/services/ai_service.h"
#include "core/services/auth_service.h"
#include "core/services/dashboard_service.h"
#include "core/services/geo_service.h"
#include "core/services/media_service.h"
#include "core/services/social_providers.h"
#include "core/storage/device_info.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace quorvin::test;

namespace {

// Starts one operation; its result is not looked at here.
using Start = std::function<void(QObject* ctx)>;

// T has to be written out at each use, since there is no argument to deduce it from.
template <class T>
Callback<T> ignore() {
    return [](Result<T>) {};
}

// The map is built on the first call and shared by all rows. Keys must be unique: a map built from
// an initializer list silently keeps just one of two entries with the same key, and the other call
// would not be tested.
const std::map<QString, Start>& operations() {
    static const std::map<QString, Start> ops = {
        {"login", [](QObject* c) { AuthService().login("a@b.c", "p&w \"x\"", c, ignore<AppUser>()); }},
        {"register with extra fields", [](QObject* c) {
             // The phone here deliberately clashes with the "+233 20" passed as an argument below.
             // The expected body has "+1 555", so an extra field overrides a standard one and
             // takes its place, while country_name and school_sections follow after the platform.
             const Json extra = {{"country_name", "Ghana"}, {"phone", "+1 555"},
                                 {"school_sections", Json::array({"Primary", "JHS"})}};
             AuthService().registerAccount("Ann Lee", "ann@x.io", "secret99", UserRole::schoolAdmin, "+233 20", extra, c,
                                           ignore<AppUser>());
         }},
        {"register without extra fields", [](QObject* c) {
             // With no extra fields the body ends at the platform, and the empty phone is still
             // sent as "phone":"" instead of being left out. sendPhoneOtp differs: there an empty
             // phone is omitted.
             AuthService().registerAccount("Ann", "ann@x.io", "secret99", UserRole::curriculumAuthority, "", Json::object(),
                                           c, ignore<AppUser>());
         }},
        {"requestEmailLogin", [](QObject* c) { AuthService().requestEmailLogin("a@b.c", c, ignore<Json>()); }},
        {"verifyEmailLogin", [](QObject* c) { AuthService().verifyEmailLogin("a@b.c", "012345", c, ignore<AppUser>()); }},
        {"requestPhoneLogin", [](QObject* c) { AuthService().requestPhoneLogin("+233 20 000", c, ignore<Json>()); }},
        {"verifyPhoneLogin", [](QObject* c) { AuthService().verifyPhoneLogin("+233", "999999", c, ignore<AppUser>()); }},
        {"sendEmailOtp", [](QObject* c) { AuthService().sendEmailOtp(c, ignore<Json>()); }},
        {"verifyEmail", [](QObject* c) { AuthService().verifyEmail("123456", c, ignore<AppUser>()); }},
        {"sendPhoneOtp with phone", [](QObject* c) { AuthService().sendPhoneOtp(QString("+233 20"), c, ignore<Json>()); }},
        {"sendPhoneOtp with empty phone", [](QObject* c) { AuthService().sendPhoneOtp(QString(""), c, ignore<Json>()); }},
        {"sendPhoneOtp without phone", [](QObject* c) { AuthService().sendPhoneOtp(std::nullopt, c, ignore<Json>()); }},
        {"verifyPhone", [](QObject* c) { AuthService().verifyPhone("654321", c, ignore<AppUser>()); }},
        {"forgotPassword", [](QObject* c) { AuthService().forgotPassword("a@b.c", c, ignore<Json>()); }},
        {"resetPassword", [](QObject* c) { AuthService().resetPassword("a@b.c", "111111", "n3w+pass", c, ignore<AppUser>()); }},
        {"socialLogin with role", [](QObject* c) {
             AuthService().socialLogin("id.tok", UserRole::districtOfficer, c, ignore<SocialLoginResult>());
         }},
        {"socialLogin without role", [](QObject* c) {
             AuthService().socialLogin("id.tok", std::nullopt, c, ignore<SocialLoginResult>());
         }},
        {"me", [](QObject* c) { AuthService().me(c, ignore<AppUser>()); }},
        {"logout", [](QObject* c) { AuthService().logout(c); }},
        {"updateProfile", [](QObject* c) { AuthService().updateProfile(Json{{"name", "New Name"}}, c, ignore<AppUser>()); }},
        {"google providers", [](QObject* c) { GoogleProvider::lookup(ApiClient::instance(), c, [](GoogleProvider) {}); }},
        {"dashboard", [](QObject* c) { DashboardService().load(c, ignore<DashboardData>()); }},
        {"copilot for the panel", [](QObject* c) { AiService().copilot("teacher", "Plan a lesson", 700, c, ignore<AiResult>()); }},
        {"copilot for the studio", [](QObject* c) { AiService().copilot("school", "Fees?", std::nullopt, c, ignore<AiResult>()); }},
        {"ocr", [](QObject* c) { MediaService().ocr("aGVsbG8=", c, ignore<QString>()); }},
        {"generateImage", [](QObject* c) { MediaService().generateImage("A cat", c, ignore<QString>()); }},
        {"geo", [](QObject* c) { GeoService().detect(c, ignore<GeoResult>()); }},
    };
    return ops;
}

}  // namespace

class TestServiceRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // operation -> verb, path and the body's exact bytes ("<none>": no body).
    // $DEVICE, $KIND and $GOOGLE stand for the device id and the two client kinds.
    void requests_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // A fragment without braces, so that a row can splice it into the middle of a body or
        // close the object right after it. Its placeholder stays in the text until the test itself
        // runs.
        const QByteArray dev = R"("device_id":"$DEVICE","platform":"Windows")";
        // The name serves twice, as the row's label in the test output and as the key into
        // operations(), so it must match the map's spelling exactly.
        auto row = [](const char* op, const char* verb, const char* path, QByteArray body) {
            QTest::newRow(op) << QString::fromLatin1(op) << QByteArray(verb) << QByteArray(path) << body;
        };
        // The password p&w "x" checks the escaping: its quotes become \" in the JSON, while the
        // ampersand passes through unchanged.
        row("login", "POST", "/auth/login", "{\"email\":\"a@b.c\",\"password\":\"p&w \\\"x\\\"\",\"device\":\"$KIND\"," + dev + "}");
        row("register with extra fields", "POST", "/auth/register",
            R"({"name":"Ann Lee","email":"ann@x.io","password":"secret99","role":"school_admin","phone":"+1 555",)" + dev +
                R"(,"country_name":"Ghana","school_sections":["Primary","JHS"]})");
        row("register without extra fields", "POST", "/auth/register",
            R"({"name":"Ann","email":"ann@x.io","password":"secret99","role":"curriculum_authority","phone":"",)" + dev + "}");
        row("requestEmailLogin", "POST", "/auth/login/email/request", R"({"email":"a@b.c"})");
        row("verifyEmailLogin", "POST", "/auth/login/email/verify",
            R"({"email":"a@b.c","code":"012345","device":"$KIND",)" + dev + "}");
        row("requestPhoneLogin", "POST", "/auth/login/phone/request", R"({"phone":"+233 20 000"})");
        row("verifyPhoneLogin", "POST", "/auth/login/phone/verify",
            R"({"phone":"+233","code":"999999","device":"$KIND",)" + dev + "}");
        row("sendEmailOtp", "POST", "/auth/email/send-otp", "<none>");
        row("verifyEmail", "POST", "/auth/email/verify", R"({"code":"123456"})");
        row("sendPhoneOtp with phone", "POST", "/auth/phone/send-otp", R"({"phone":"+233 20"})");
        row("sendPhoneOtp with empty phone", "POST", "/auth/phone/send-otp", "{}");
        row("sendPhoneOtp without phone", "POST", "/auth/phone/send-otp", "{}");
        row("verifyPhone", "POST", "/auth/phone/verify", R"({"code":"654321"})");
        row("forgotPassword", "POST", "/auth/password/forgot", R"({"email":"a@b.c"})");
        row("resetPassword", "POST", "/auth/password/reset", R"({"email":"a@b.c","code":"111111","password":"n3w+pass"})");
        row("socialLogin with role", "POST", "/auth/social/google",
            R"({"id_token":"id.tok","role":"district_officer","device":"$GOOGLE",)" + dev + "}");
        row("socialLogin without role", "POST", "/auth/social/google", R"({"id_token":"id.tok","device":"$GOOGLE",)" + dev + "}");
        row("me", "GET", "/auth/me", "<none>");
        row("logout", "POST", "/auth/logout", "<none>");
        row("updateProfile", "PUT", "/profile", R"({"name":"New Name"})");
        row("google providers", "GET", "/auth/social/providers", "<none>");
        row("dashboard", "GET", "/me/dashboard", "<none>");
        // The first argument becomes the last part of the path. The optional 700 appears as
        // max_tokens; in the next row std::nullopt removes the key altogether instead of sending
        // null.
        row("copilot for the panel", "POST", "/ai/copilot/teacher", R"({"prompt":"Plan a lesson","max_tokens":700})");
        row("copilot for the studio", "POST", "/ai/copilot/school", R"({"prompt":"Fees?"})");
        row("ocr", "POST", "/documents/ocr", R"({"image":"aGVsbG8="})");
        row("generateImage", "POST", "/ai/image", R"({"prompt":"A cat"})");
        row("geo", "GET", "/geo", "<none>");
    }
    void requests() {
        QFETCH(QString, op);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        TestScope scope;
        TestBackend backend;
        // One reply serves every route: it carries a token and a user, and what a service makes of
        // it is ignored.
        backend.setFallback([](const RecordedRequest&, const PathArgs&) {
            return Reply::json({{"token", "t"}, {"user", {{"name", "A"}}}});
        });
        useBackend(scope, backend);
        body.replace("$DEVICE", DeviceInfo::deviceId().toUtf8())
            .replace("$KIND", BuildSettings::deviceKindPassword().toUtf8())
            .replace("$GOOGLE", BuildSettings::deviceKindGoogle().toUtf8());

        // Stops the row here with a readable message; at() below would throw std::out_of_range for
        // an unknown name.
        QVERIFY2(operations().count(op), "every row names an operation");
        // Declared after the backend, so it is destroyed before the backend at the end of the
        // test.
        QObject ctx;
        operations().at(op)(&ctx);
        QVERIFY(backend.waitForRequestCount(1));
        // The wait above can end as soon as the first request is there, so a second one sent just
        // behind it would be missed without this pause.
        QTest::qWait(20);  // checks that nothing else is sent
        QCOMPARE(backend.requests().size(), 1);
        const RecordedRequest r = backend.requests().front();
        QCOMPARE(r.method, verb);
        QCOMPARE(r.path, path);
        QCOMPARE(r.query, QByteArray());
        // No body means zero bytes and no Content-Type header either, so an empty JSON object
        // would fail here.
        if (body == "<none>") {
            QCOMPARE(r.body, QByteArray());
            QVERIFY(!r.hasHeader("Content-Type"));
        } else {
            // Compares bytes, not parsed JSON: a change in key order or spacing fails the row even
            // when the meaning is the same.
            QCOMPARE(r.body, body);
            QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json"));
        }
    }

};

QUORVIN_TEST(TestServiceRequests)
#include "test_service_requests.moc"
