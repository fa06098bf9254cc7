/*
 * Checks how the dashboard, copilot, media, geo and sign-in provider calls turn server replies
 * into records, mostly through one table of service, reply and expected text. Each row's reply is
 * served for whatever path the service asks, and the result is flattened into a short string so
 * that different record types can share one comparison. Services that report failures show them as
 * "FAIL:" texts, while geo and the providers lookup fall back to default values. Separate tests
 * cover an unreachable server and the encoding of a copilot name in the path.
 */
#include "core/network/api_client.h"
#include "core/services/ai_service.h"
#include "core/services/dashboard_service.h"
#include "core/services/geo_service.h"
#include "core/services/media_service.h"
#include "core/services/social_providers.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// "FAIL:read", "FAIL:api <status>" or what the record reads as.
template <class T, class Show>
QString outcome(const std::optional<Result<T>>& r, Show show) {
    // Comes first because the lines below dereference the optional; a call that never answered
    // gets a text of its own.
    if (!r) return QStringLiteral("no answer");
    if (r->readError()) return QStringLiteral("FAIL:read");
    // An ApiError may lack a status, for instance when no request was sent, so the number is read
    // only if present and "none" stands in otherwise.
    if (r->apiError())
        return QStringLiteral("FAIL:api %1").arg(r->apiError()->statusCode ? QString::number(*r->apiError()->statusCode)
                                                                           : QStringLiteral("none"));
    // The formatter runs only on success, so it can take the record without checking for errors.
    return show(r->value());
}

// "500" converts to an integer and becomes an error reply with that status; "{}" does not convert
// and is sent as a 200 body. A body consisting of a bare number therefore cannot be expressed in a
// row.
Reply replyOf(const QByteArray& spec) {
    bool isStatus = false;
    const int status = spec.toInt(&isStatus);
    if (isStatus) return Reply::message(status, QStringLiteral("Provider missing"));
    return Reply::raw(200, "application/json", spec);
}

}  // namespace

// QtTest pairs each test slot with the slot of the same name ending in _data and runs it once per
// row.
class TestHomeServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // (service, reply) -> record. A reply that is a number is that status.
    void replies_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // Expected texts are decoded as UTF-8, and the reply is kept as bytes so that it goes out
        // exactly as written.
        auto row = [](const char* name, const char* service, const char* reply, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(service) << QByteArray(reply) << QString::fromUtf8(expected);
        };
        row("dashboard without stats", "dashboard", "{}", "");
        // Each stat becomes label=value, joined by |. The number 4 reads as "4", and missing
        // members read as empty text, so {} gives a bare "=" instead of failing.
        row("dashboard numbers as text", "dashboard", R"({"stats":[{"label":"Classes","value":4},{"value":2.5},{}]})",
            "Classes=4|=2.5|=");
        // Missing stats are accepted, but stats of the wrong type, or a list holding something
        // other than objects, fail the whole read.
        row("dashboard stats not a list", "dashboard", R"({"stats":{"label":"x"}})", "FAIL:read");
        row("dashboard stat not an object", "dashboard", R"({"stats":["x"]})", "FAIL:read");
        row("dashboard 500", "dashboard", "500", "FAIL:api 500");
        row("copilot empty reply", "copilot", "{}", "");
        row("copilot answer", "copilot", R"({"text":"Hi","provider":"p","model":"m","cost_usd":0.002})", "Hi");
        // The answer text accepts a number and shows it as "5"; the model, provider and cost below
        // are stricter and fail on a wrong type, though null is allowed for provider and cost.
        row("copilot text number", "copilot", R"({"text":5})", "5");
        row("copilot null extras", "copilot", R"({"text":"a","provider":null,"cost_usd":null})", "a");
        row("copilot model number", "copilot", R"({"text":"a","model":3})", "FAIL:read");
        row("copilot provider object", "copilot", R"({"provider":{}})", "FAIL:read");
        row("copilot cost as text", "copilot", R"({"cost_usd":"0.1"})", "FAIL:read");
        // A server failure must keep its status and not be reported as an unreadable reply.
        row("copilot 502 is the server's", "copilot", "502", "FAIL:api 502");
        row("ocr text", "ocr", R"({"text":"Line 1\nLine 2"})", "Line 1\nLine 2");
        row("ocr empty", "ocr", "{}", "");
        row("ocr 502", "ocr", "502", "FAIL:api 502");
        row("image url", "image", "{\"url\":\"https://img/x.png\"}", "https://img/x.png");
        // As with the copilot text, a number is taken in its text form and not refused.
        row("image url number", "image", R"({"url":7})", "7");
        row("image 502", "image", "502", "FAIL:api 502");
        row("geo full", "geo", R"({"country_code":"GH","country_name":"Ghana","blocked":true})", "GH|Ghana|blocked");
        // Only a JSON true blocks; the text "true" leaves the country open while its code is still
        // used.
        row("geo blocked as text", "geo", R"({"country_code":"GH","blocked":"true"})", "GH|-|open");
        // A code of the wrong type discards the whole record: the name "Ghana" is valid text but
        // is dropped too.
        row("geo code not text", "geo", R"({"country_code":233,"country_name":"Ghana"})", "-|-|open");
        // Geo turns a server error into an ordinary result with no country and not blocked, so
        // there is no FAIL text here.
        row("geo 500", "geo", "500", "-|-|open");
        row("providers enabled", "providers", R"({"providers":{"google":{"enabled":true,"web_client_id":"id-1"}}})", "on|id-1");
        // The provider needs both a true enabled flag and a client id that is not empty. The id
        // itself stays set, hence "off|" rather than "off|-", which marks an absent one.
        row("providers empty client id", "providers", R"({"providers":{"google":{"enabled":true,"web_client_id":""}}})", "off|");
        row("providers enabled as text", "providers", R"({"providers":{"google":{"enabled":"true","web_client_id":"x"}}})", "off|x");
        // A numeric id is converted to text and still counts as present, so the provider stays on.
        row("providers numeric id", "providers", R"({"providers":{"google":{"enabled":true,"web_client_id":12}}})", "on|12");
        // The google entry counts only inside providers; at the top level it is ignored, leaving
        // the provider off with no id.
        row("providers without providers", "providers", R"({"google":{"enabled":true}})", "off|-");
        row("providers google not an object", "providers", R"({"providers":{"google":true}})", "off|-");
        row("providers failed", "providers", "500", "off|-");
    }
    void replies() {
        QFETCH(QString, service);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        TestScope scope;
        TestBackend backend;
        // The reply is captured by value, so the handler keeps its own copy for as long as the
        // backend may call it.
        backend.setFallback([reply](const RecordedRequest&, const PathArgs&) { return replyOf(reply); });
        useBackend(scope, backend);
        auto text = [](const QString& s) { return s; };
        // Each branch below makes one call and writes its text here; a service name used in the
        // table needs a branch of its own.
        QString got;
        if (service == "dashboard") {
            got = outcome(awaitResult<DashboardData>([](QObject* c, Callback<DashboardData> cb) { DashboardService().load(c, cb); }),
                          [](const DashboardData& d) {
                              QStringList parts;
                              for (const DashStat& s : d.stats) parts << s.label + "=" + s.value;
                              return parts.join('|');
                          });
        } else if (service == "copilot") {
            got = outcome(awaitResult<AiResult>([](QObject* c, Callback<AiResult> cb) {
                              AiService().copilot("teacher", "x", std::nullopt, c, cb);
                          }),
                          [](const AiResult& a) { return a.text; });
        } else if (service == "ocr") {
            got = outcome(awaitResult<QString>([](QObject* c, Callback<QString> cb) { MediaService().ocr("AA==", c, cb); }), text);
        } else if (service == "image") {
            got = outcome(awaitResult<QString>([](QObject* c, Callback<QString> cb) { MediaService().generateImage("p", c, cb); }),
                          text);
        } else if (service == "geo") {
            got = outcome(awaitResult<GeoResult>([](QObject* c, Callback<GeoResult> cb) { GeoService().detect(c, cb); }),
                          [](const GeoResult& g) {
                              return g.countryCode.value_or("-") + "|" + g.countryName.value_or("-") + "|" +
                                     (g.blocked ? "blocked" : "open");
                          });
        } else if (service == "providers") {
            // The lookup yields a plain GoogleProvider with no Result around it, so awaitResult
            // and outcome() do not fit. The optional records that the callback ran, which a
            // default provider alone could not show.
            std::optional<GoogleProvider> p;
            QObject ctx;
            GoogleProvider::lookup(ApiClient::instance(), &ctx, [&](GoogleProvider g) { p = g; });
            QTRY_VERIFY(p.has_value());
            got = (p->enabled ? "on|" : "off|") + p->webClientId.value_or("-");
        }
        QCOMPARE(got, expected);
    }

    void geoNeverFailsWithoutServer() {
        TestScope scope;
        // The port refuses connections, so this covers a failure with no reply at all, unlike the
        // 500 row in the table.
        scope.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
        auto r = awaitResult<GeoResult>([](QObject* c, Callback<GeoResult> cb) { GeoService().detect(c, cb); });
        QVERIFY(r && r->ok());
        // The result must be the same open default as after a server error, so callers need no
        // separate path for being offline.
        QVERIFY(!r->value().countryCode && !r->value().countryName && !r->value().blocked);
    }

    // A copilot name is one encoded segment; a name that is no segment sends nothing.
    void copilotNameIsOneSegment() {
        TestScope scope;
        TestBackend backend;
        // Accepts any path, so a wrongly built one is still answered and then shows up in the
        // recorded path below.
        backend.setFallback([](const RecordedRequest&, const PathArgs&) { return Reply::json({{"text", "ok"}}); });
        useBackend(scope, backend);
        // The slash and the space must be escaped: left as it is, "a/b c" would split into two
        // path segments and address another route.
        auto odd = awaitResult<AiResult>([](QObject* c, Callback<AiResult> cb) { AiService().copilot("a/b c", "x", 1, c, cb); });
        QVERIFY(odd && odd->ok());
        // Compared in encoded form, with %2F for the slash and %20 for the space, since decoding
        // would hide the difference.
        QCOMPARE(backend.requests().value(0).path, QByteArray("/ai/copilot/a%2Fb%20c"));
        // Two dots mean the parent level in a URL path, and percent-encoding does not change that
        // for ordinary URL handling, so the name is refused before sending. The error has no
        // status because no server answered.
        auto dots = awaitResult<AiResult>([](QObject* c, Callback<AiResult> cb) { AiService().copilot("..", "x", 1, c, cb); });
        QVERIFY(dots && dots->apiError() && !dots->apiError()->statusCode);
        // Still only the request for the first name, which shows that the refused one never
        // reached the backend.
        QCOMPARE(backend.requests().size(), 1);
    }
};

QUORVIN_TEST(TestHomeServices)
#include "test_home_services.moc"
