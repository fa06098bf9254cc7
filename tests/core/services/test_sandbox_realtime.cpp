/*
 * Wires a seeded sandbox to a test HTTP backend and a local real-time server, then checks who is
 * granted a private channel. One case runs the real client: subscribing makes ReverbService ask
 * /broadcasting/auth for permission with the signed-in token, and an event triggered on the
 * granted channel must come back to it. The other posts to the same route directly, without a
 * token, and expects a refusal.
 */
#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "sandbox/sandbox.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

// The sandbox's real-time server with its authorisation route: the client's
// own ReverbService joins the signed-in user's chat channel and no other.
class TestSandboxRealtime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownChatChannelOnly() {
        quorvin::test::TestScope scope;
        quorvin::test::TestBackend server;
        quorvin::test::PusherServer realtime(QStringLiteral("sandboxkey"));
        sandbox::Data data = sandbox::Data::seeded();
        // Only the address is stored, so realtime is declared before the sandbox and outlives it.
        // It has to be set before data is moved into the sandbox.
        data.realtime = &realtime;
        sandbox::Sandbox sb(server, std::move(data));
        sandbox::installAllRoutes(sb);

        sandbox::Account* teacher = sb.data().byEmail(QStringLiteral("teacher@quorvin.test"));
        QVERIFY(teacher);
        const QString token = sb.data().signIn(*teacher);
        ApiClient::Options o;
        o.token = [token] { return std::optional<QString>(token); };
        scope.provide(std::make_shared<ApiClient>(server.baseUrl(), o));
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));

        ReverbService reverb;
        QList<ReverbEvent> events;
        QObject::connect(reverb.events(), &ReverbEventStream::received, &reverb,
                         [&](const ReverbEvent& e) { events.push_back(e); });
        // For a teacher with id 7 these are chat.7 and chat.8.
        const QString own = QStringLiteral("chat.%1").arg(teacher->id);
        const QString other = QStringLiteral("chat.%1").arg(teacher->id + 1);
        reverb.subscribePrivate(other);
        reverb.subscribePrivate(own);
        reverb.connect();
        QVERIFY(realtime.waitForSubscription(QStringLiteral("private-") + own));
        // Both authorisation requests must have been made and answered first; otherwise the check
        // on the other channel could pass just because its refusal was still under way.
        QTRY_COMPARE(server.requestsTo("POST", "/broadcasting/auth").size(), 2);
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(!realtime.isSubscribed(QStringLiteral("private-") + other));

        realtime.trigger(QStringLiteral("private-") + own, QStringLiteral("message.sent"), {{"from", 3}});
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].data.value("from", 0), 3);
    }

    void signedOutIsUnauthenticated() {
        quorvin::test::TestScope scope;
        quorvin::test::TestBackend server;
        quorvin::test::PusherServer realtime(QStringLiteral("sandboxkey"));
        sandbox::Data data = sandbox::Data::seeded();
        data.realtime = &realtime;
        sandbox::Sandbox sb(server, std::move(data));
        sandbox::installAllRoutes(sb);
        ApiClient api(server.baseUrl());
        QEventLoop loop;
        std::optional<int> status;
        api.post("/broadcasting/auth", Json{{"socket_id", "1.2"}, {"channel_name", "private-chat.1"}}, &loop,
                 [&](Result<Json> r) {
                     // A success or an unreadable reply leaves status empty, which compares as 0
                     // and fails the test.
                     if (auto* e = r.apiError()) status = e->statusCode;
                     loop.quit();
                 });
        loop.exec();
        QCOMPARE(status.value_or(0), 401);
    }
};

QUORVIN_TEST(TestSandboxRealtime)
#include "test_sandbox_realtime.moc"
