#pragma once

#include "core/json/json.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class AppTimer;
class QWebSocket;

// One application event of the real-time channel. `data` is always an
// object: the payload decoded from its JSON text, or {} when it is no object.
struct ReverbEvent {
    QString event;
    Json data = Json::object();
};
Q_DECLARE_METATYPE(ReverbEvent)

// Where the real-time server is: the build settings by default; a test
// provides its own server's address through the application scope.
struct ReverbEndpoint {
    QUrl url;

    // scheme "://" host ":" port "/app/" key "?protocol=7&client=" client "&version=1.0"
    static QUrl connectionUrl(bool encrypted, const QString& host, int port, const QString& key,
                              const QString& client);
    // connectionUrl() of the build settings.
    static std::shared_ptr<ReverbEndpoint> createDefault();
};

// The broadcast stream of a ReverbService: every listener connected to
// `received` gets every event; `closed` is sent once, when the service is
// disposed of, and nothing is received after it.
class ReverbEventStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void received(const ReverbEvent& event);
    void closed();

private:
    friend class ReverbService;
    void add(const ReverbEvent& event);
    void close();
    bool closed_ = false;
};

// The client of the real-time server (Pusher Channels protocol 7 over a
// WebSocket): opens the connection, authorises private channels through
// POST "/broadcasting/auth" (ApiClient, so with the bearer token), subscribes
// them, and publishes every application event on `events()`.
//
//   auto* reverb = new ReverbService(this);
//   QObject::connect(reverb->events(), &ReverbEventStream::received, this, &Chat::onEvent);
//   reverb->connect();
//   reverb->subscribePrivate("chat.42");      // waits for the connection if need be
//   ...
//   reverb->dispose();                        // also done by the destructor
//
// Nothing here reports a failure: opening errors, malformed frames, refused
// authorisations and closed connections leave it unconnected or a channel
// unsubscribed. The protocol's ping is answered with a pong; after the
// server's "activity_timeout" without a frame from it (at most 120 s) the
// client pings, and when no frame answers within 30 s the connection counts
// as dropped and is closed. A proxy in between that closes quiet sockets so
// keeps its hands off. There is no reconnection. Everything runs on the UI
// thread, on the scope's timers.
class ReverbService : public QObject {
    Q_OBJECT
public:
    // Not connected, nothing open, no pending channel, an open event stream.
    explicit ReverbService(QObject* parent = nullptr);
    ~ReverbService() override;

    // The largest frame and message taken from the server. Events of this
    // protocol are small (servers cap them at tens of KB); anything larger is
    // refused before it is read: the socket closes with "message too big"
    // (1009) and the event is dropped; the screens' polls still bring the data.
    static constexpr quint64 maxIncomingBytes = 128 * 1024;

    // Opens the WebSocket to the scope's ReverbEndpoint and listens to it.
    // Returns at once; an error while opening is ignored. Only the first call opens.
    void connect();
    // Puts "private-" in front unless the name begins with it; authorises and
    // subscribes it now when connected, else when the connection message comes.
    void subscribePrivate(const QString& channelName);
    ReverbEventStream* events() const { return controller_; }
    // Stops listening, closes the socket and the event stream. Idempotent.
    void dispose();

    // Protocol 7: how long a client waits for the server's answer to its ping.
    static constexpr int kPongTimeoutMs = 30000;
    // The quiet time after which the client pings when the server names none.
    static constexpr int kDefaultActivityTimeoutMs = 120000;

    bool isConnected() const { return connected_; }
    // The quiet time after which the client pings: the server's
    // "activity_timeout", at most kDefaultActivityTimeoutMs; 0 before the
    // connection message.
    int activityTimeoutMs() const { return activityTimeoutMs_; }
    const std::optional<QString>& socketId() const { return socketId_; }
    const QStringList& pendingChannels() const { return pendingChannels_; }

private:
    void onMessage(const QString& frame);
    void authAndSubscribe(const QString& channelName);
    void sendFrame(const Json& frame);
    bool socketOpen() const;
    // A frame from the server: the connection is alive.
    void heard();
    void stopKeepAlive();
    void dropConnection();

    QWebSocket* channel_ = nullptr;
    bool subscription_ = false;  // listening to the socket's frames and state
    std::optional<QString> socketId_;
    bool connected_ = false;
    QStringList pendingChannels_;
    ReverbEventStream* controller_;
    bool disposed_ = false;
    int activityTimeoutMs_ = 0;
    AppTimer* quiet_ = nullptr;     // runs out after activityTimeoutMs_ without a frame
    AppTimer* pongWait_ = nullptr;  // runs while our ping waits for an answer
};
