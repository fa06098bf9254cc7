/*
 * Runs one WebSocket connection to a Pusher-protocol server and turns its text frames into events
 * for listeners. connect() wires the handlers and opens the socket; the server's connection
 * message then brings the socket id and quiet time, and releases the channel names queued so far.
 * Each name goes through an HTTP authorisation before its subscribe frame is sent. onMessage()
 * handles protocol events itself and publishes the rest on the stream. Two timers watch for
 * silence: one triggers a ping, the other gives up on the answer.
 */
#include "core/services/reverb_service.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"

#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace {

// The quiet time the server asks for ("activity_timeout", in seconds), or
// ours when it names none; never longer than ours, and not under a second,
// so a server's odd value can neither silence the pings nor flood it.
int activityTimeoutOf(const Json& payload) {
    // A server value of 30 gives 30000 ms, 300 is capped to 120000, and 0.2 gives 200, which is
    // raised to 1000.
    auto it = payload.find("activity_timeout");
    if (it == payload.end() || !it->is_number()) return ReverbService::kDefaultActivityTimeoutMs;
    const double seconds = it->get<double>();
    // Written as a negation so that NaN falls back to the default too.
    if (!(seconds > 0)) return ReverbService::kDefaultActivityTimeoutMs;
    // The cap comes before the cast to int: a huge number of seconds would not fit, and the
    // conversion would be undefined.
    const double ms = std::round(std::min(seconds * 1000.0, double(ReverbService::kDefaultActivityTimeoutMs)));
    return std::max(1000, static_cast<int>(ms));
}

// Every member read here either has the expected type or the frame is dropped.
std::optional<QString> optionalText(const Json& object, const char* key, bool* ok) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    // An absent or null member also gives nullopt but leaves the flag as it was, so a caller can
    // pass one flag through several reads.
    if (!it->is_string()) {
        *ok = false;
        return std::nullopt;
    }
    return qstr(it->get_ref<const std::string&>());
}

}  // namespace

QUrl ReverbEndpoint::connectionUrl(bool encrypted, const QString& host, int port, const QString& key,
                                   const QString& client) {
    return QUrl(QStringLiteral("%1://%2:%3/app/%4?protocol=7&client=%5&version=1.0")
                    .arg(encrypted ? QStringLiteral("wss") : QStringLiteral("ws"), host, QString::number(port), key,
                         client));
}

std::shared_ptr<ReverbEndpoint> ReverbEndpoint::createDefault() {
    return std::make_shared<ReverbEndpoint>(ReverbEndpoint{
        connectionUrl(BuildSettings::realtimeEncrypted(), BuildSettings::realtimeHost(), BuildSettings::realtimePort(),
                      BuildSettings::realtimeKey(), BuildSettings::realtimeClient())});
}

void ReverbEventStream::add(const ReverbEvent& event) {
    if (!closed_) Q_EMIT received(event);
}

void ReverbEventStream::close() {
    if (closed_) return;
    closed_ = true;
    Q_EMIT closed();
}

ReverbService::ReverbService(QObject* parent) : QObject(parent), controller_(new ReverbEventStream(this)) {}

ReverbService::~ReverbService() { dispose(); }

void ReverbService::connect() {
    // channel_ is not cleared after a drop, so a later call does nothing; a new connection needs a
    // new service.
    if (disposed_ || channel_) return;
    channel_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel_->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    channel_->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    QObject::connect(channel_, &QWebSocket::textMessageReceived, this, &ReverbService::onMessage);
    // Binary frames are not frames of this protocol, but they show the server is there.
    QObject::connect(channel_, &QWebSocket::binaryMessageReceived, this, [this] { heard(); });
    QObject::connect(channel_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        connected_ = false;
        stopKeepAlive();
    });
    QObject::connect(channel_, &QWebSocket::disconnected, this, [this] {
        connected_ = false;
        stopKeepAlive();
    });
    // The timers must exist before the socket opens: heard() uses them without a null check once
    // it is open.
    Timers& timers = QuorvinApp::current().get<Timers>();
    quiet_ = timers.create(this);
    pongWait_ = timers.create(this);
    QObject::connect(quiet_, &AppTimer::timeout, this, [this] {
        if (!socketOpen()) return;
        sendFrame(Json{{"event", "pusher:ping"}, {"data", Json::object()}});
        pongWait_->start(kPongTimeoutMs, false);
    });
    QObject::connect(pongWait_, &AppTimer::timeout, this, &ReverbService::dropConnection);
    subscription_ = true;
    channel_->open(QuorvinApp::current().get<ReverbEndpoint>().url);
}

void ReverbService::subscribePrivate(const QString& channelName) {
    const QString name =
        channelName.startsWith(QLatin1String("private-")) ? channelName : QStringLiteral("private-") + channelName;
    // The socket id survives a lost connection, so connected_ must be tested as well.
    if (connected_ && socketId_) authAndSubscribe(name);
    else pendingChannels_.push_back(name);
}

void ReverbService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    connected_ = false;
    stopKeepAlive();
    if (channel_) {
        // Cuts the socket's handlers before closing it, so its closing signals no longer reach
        // this object.
        if (subscription_) channel_->disconnect(this);
        subscription_ = false;
        channel_->close();
    }
    controller_->close();
}

bool ReverbService::socketOpen() const {
    return !disposed_ && channel_ && channel_->state() == QAbstractSocket::ConnectedState;
}

void ReverbService::heard() {
    // The timeout is 0 until the connection message has been read, so no ping is scheduled before
    // then.
    if (disposed_ || activityTimeoutMs_ <= 0 || !socketOpen()) return;
    pongWait_->stop();
    quiet_->start(activityTimeoutMs_, false);
}

void ReverbService::stopKeepAlive() {
    if (quiet_) quiet_->stop();
    if (pongWait_) pongWait_->stop();
}

// The ping went unanswered: whatever is in between has lost the connection
// without telling us. It ends like a closed one; the caller's polling goes on.
void ReverbService::dropConnection() {
    connected_ = false;
    stopKeepAlive();
    // abort() drops the socket at once; close() would start a closing handshake with a peer that
    // has stopped answering.
    if (channel_) channel_->abort();
}

void ReverbService::sendFrame(const Json& frame) {
    if (!socketOpen()) return;
    channel_->sendTextMessage(qstr(frame.dump()));
}

void ReverbService::onMessage(const QString& frame) {
    if (disposed_) return;
    // Comes before parsing because even a malformed frame proves that the server is alive.
    heard();
    const std::optional<Json> parsed = parseJson(frame.toUtf8());
    if (!parsed || !parsed->is_object()) return;
    const Json& message = *parsed;
    bool ok = true;
    const std::optional<QString> event = optionalText(message, "event", &ok);
    if (!ok || !event) return;

    if (*event == QLatin1String("pusher:connection_established")) {
        auto data = message.find("data");
        if (data == message.end() || !data->is_string()) return;
        const std::optional<Json> payload = parseJson(QByteArray::fromStdString(data->get_ref<const std::string&>()));
        if (!payload || !payload->is_object()) return;
        const std::optional<QString> id = optionalText(*payload, "socket_id", &ok);
        if (!ok) return;
        socketId_ = id;
        connected_ = true;
        activityTimeoutMs_ = activityTimeoutOf(*payload);
        // On the first connection message the call at the top of this method still saw a timeout
        // of 0 and started nothing; this one starts the quiet timer.
        heard();
        // Empties the queue as it is taken, so a repeated connection message does not subscribe
        // the same names twice.
        const QStringList pending = std::exchange(pendingChannels_, {});
        for (const QString& name : pending) authAndSubscribe(name);
        return;
    }
    if (*event == QLatin1String("pusher:ping")) {
        // The protocol asks every client to answer the server's ping.
        sendFrame(Json{{"event", "pusher:pong"}, {"data", Json::object()}});
        return;
    }
    // The bare prefix also covers "pusher_internal:" events, such as a subscription's
    // confirmation; listeners see none of them.
    if (event->startsWith(QLatin1String("pusher"))) return;

    Json payload = Json::object();
    if (auto data = message.find("data"); data != message.end()) {
        if (data->is_string()) {
            std::optional<Json> decoded = parseJson(QByteArray::fromStdString(data->get_ref<const std::string&>()));
            if (!decoded) return;  // a text that is not JSON: the frame is dropped
            // Valid JSON that is no object, such as [1,2], still publishes the event, with {} as
            // its data.
            if (decoded->is_object()) payload = std::move(*decoded);
        } else if (data->is_object()) {
            payload = *data;
        }
    }
    controller_->add(ReverbEvent{*event, std::move(payload)});
}

void ReverbService::authAndSubscribe(const QString& channelName) {
    const Json body{{"socket_id", socketId_ ? Json(sstr(*socketId_)) : Json()}, {"channel_name", sstr(channelName)}};
    // The reply may come after the socket has gone; sendFrame() then drops the subscribe frame.
    ApiClient::instance().post("/broadcasting/auth", body, this, [this, channelName](Result<Json> r) {
        if (!r.ok()) return;  // refused or unanswered: the channel stays unsubscribed
        const Json& reply = r.value();
        auto auth = reply.find("auth");
        sendFrame(Json{{"event", "pusher:subscribe"},
                       {"data", {{"auth", auth == reply.end() ? Json() : *auth}, {"channel", sstr(channelName)}}}});
    });
}
