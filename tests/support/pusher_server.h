#pragma once

#include "support/test_backend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;
class QWebSocketServer;

// A real-time server on loopback speaking the Pusher Channels protocol,
// version 7, over plain WebSocket: the peer of the client's real-time tests
// and the sandbox's real-time server.
//
//   PusherServer realtime(QStringLiteral("testappkey"));    // 127.0.0.1, a free port
//   addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> { ... });
//   ... client connects to realtime.clientUrl(), subscribes "private-chat.7" ...
//   realtime.waitForSubscription("private-chat.7");
//   realtime.trigger("private-chat.7", "message.sent", {{"from", 9}});
//
// What it speaks:
// - Clients connect to "/app/<key>?protocol=7..."; another key gets
//   "pusher:error" 4001, a protocol other than 5 to 7 gets 4007, then the
//   connection is closed.
// - Each connection is greeted with "pusher:connection_established" (data: JSON
//   text with "socket_id" "<digits>.<digits>" and "activity_timeout").
// - "pusher:ping" is answered with "pusher:pong" (unless setAnswersPings(false));
//   ping() asks the clients.
// - "pusher:subscribe" of a public channel succeeds; of a "private-" channel
//   only with "auth" = authSignature(socket id, channel), else "pusher:error"
//   4009. Success is "pusher_internal:subscription_succeeded". Presence
//   channels and client events are not served. "pusher:unsubscribe" leaves.
// - A frame that is not a JSON object with a text "event" gets "pusher:error" 4200.
// - Events reach subscribers as {"event", "channel", "data": JSON text}.
namespace quorvin::test {

// One text frame a client sent.
struct PusherFrame {
    int connection = 0;   // 1, 2, ... in the order connections were accepted
    QString socketId;
    QString text;
    // The frame parsed; nullopt when it is not JSON.
    std::optional<BackendJson> json() const;
    // Its "event" when it is a JSON object with a text "event", else empty.
    QString event() const;
    // Its "data" member as an object (parsed when it came as JSON text); {} when none.
    BackendJson data() const;
};

class PusherServer : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1 at `port` (0: a free one) for clients of the app
    // `key`. `secret` signs private-channel authorisations; empty: a random
    // secret for this server's life. Check isListening().
    explicit PusherServer(QString key, QString secret = {}, quint16 port = 0, QObject* parent = nullptr);
    ~PusherServer() override;

    bool isListening() const;
    quint16 port() const;
    QString errorString() const;
    const QString& key() const { return key_; }
    const QString& secret() const { return secret_; }
    // "ws://127.0.0.1:<port>/app/<key>?protocol=7&client=<client>&version=1.0"
    QUrl clientUrl(const QString& client = QStringLiteral("quorvin-test")) const;

    // The "auth" a private-channel subscription must carry:
    // "<key>:" + hex(HMAC-SHA256(secret, "<socket id>:<channel>")).
    QString authSignature(const QString& socketId, const QString& channel) const;

    // Off: new connections are not greeted until greet() (default on).
    void setAutoGreet(bool on) { autoGreet_ = on; }
    // Greets every open connection that has not been greeted yet.
    void greet();
    // The "activity_timeout" (seconds) of the greeting; default 30.
    void setActivityTimeout(int seconds) { activityTimeout_ = seconds; }
    // Off: a client's "pusher:ping" gets no "pusher:pong" (default on), like
    // a server behind a link that has silently gone.
    void setAnswersPings(bool on) { answersPings_ = on; }

    // Sends the event to every connection subscribed to `channel`; the data
    // goes as JSON text, the way the protocol delivers events. Returns how
    // many connections it reached.
    int trigger(const QString& channel, const QString& event, const BackendJson& data);
    // Frames as they are, to every open connection (for bad-input tests).
    void sendText(const QString& frame);
    void sendBinary(const QByteArray& frame);
    // "pusher:ping" to every open connection.
    void ping();
    // Closes every open connection (a normal close).
    void closeAll();

    int connectionCount() const { return accepted_; }
    int openConnections() const;
    // Socket ids of the open, greeted connections.
    QStringList socketIds() const;
    bool isSubscribed(const QString& channel) const;

    // Every text frame the clients sent, in order of arrival.
    const QList<PusherFrame>& frames() const { return frames_; }
    QList<PusherFrame> framesOf(const QString& event) const;
    int binaryFramesReceived() const { return binaryFrames_; }

    // Runs the event loop until a frame of that event arrives that no earlier
    // wait returned, or the time is up.
    std::optional<PusherFrame> waitForFrame(const QString& event, int timeoutMs = 5000);
    bool waitForConnections(int count, int timeoutMs = 5000);
    bool waitForSubscription(const QString& channel, int timeoutMs = 5000);

Q_SIGNALS:
    void frameReceived(const quorvin::test::PusherFrame& frame);
    void subscribed(const QString& socketId, const QString& channel);

private:
    struct Client;
    void accept();
    void onFrame(Client* c, const QString& text);
    void sendTo(Client* c, const BackendJson& frame);
    void refuse(Client* c, int code, const QString& message);
    void greet(Client* c);
    void drop(Client* c);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    QString key_;
    QString secret_;
    QWebSocketServer* server_;
    std::vector<std::unique_ptr<Client>> clients_;
    QList<PusherFrame> frames_;
    std::vector<bool> taken_;
    int accepted_ = 0;
    int binaryFrames_ = 0;
    bool autoGreet_ = true;
    int activityTimeout_ = 30;
    bool answersPings_ = true;
};

// Which user a bearer token belongs to (nullopt: none).
using BroadcastUserOf = std::function<std::optional<qint64>(const QString& token)>;

// The reply of POST "/broadcasting/auth" for the user `userId` (nullopt: not
// signed in, 401 "Unauthenticated."). The body is JSON or form-encoded with
// "socket_id" and "channel_name". A user may join "private-chat.<own id>"
// only: 200 {"auth": authSignature(...)}; any other channel is 403, a socket
// id that is not "<digits>.<digits>" 422.
Reply broadcastAuthReply(const PusherServer& realtime, std::optional<qint64> userId, const RecordedRequest& request);

// Adds POST "/broadcasting/auth" to `backend`, the user taken from the
// request's bearer token by `userOf`.
void addBroadcastAuthRoute(TestBackend& backend, const PusherServer& realtime, BroadcastUserOf userOf);

}  // namespace quorvin::test
