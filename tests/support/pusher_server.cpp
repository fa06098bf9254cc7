#include "support/pusher_server.h"

#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace quorvin::test {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
std::string str(const QString& s) { return s.toStdString(); }

std::optional<BackendJson> parse(const QByteArray& bytes) {
    BackendJson j = BackendJson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

QString randomDigits(int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    if (out.startsWith(QLatin1Char('0'))) out[0] = QLatin1Char('1');
    return out;
}

// A member in text form; empty when absent, null or not a string.
QString textMember(const BackendJson& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? text(it->get<std::string>()) : QString();
}

}  // namespace

std::optional<BackendJson> PusherFrame::json() const { return parse(text.toUtf8()); }

QString PusherFrame::event() const {
    auto j = json();
    return j ? textMember(*j, "event") : QString();
}

BackendJson PusherFrame::data() const {
    auto j = json();
    if (!j || !j->is_object()) return BackendJson::object();
    auto it = j->find("data");
    if (it == j->end()) return BackendJson::object();
    if (it->is_object()) return *it;
    if (it->is_string()) {
        auto inner = parse(QByteArray::fromStdString(it->get<std::string>()));
        if (inner && inner->is_object()) return *inner;
    }
    return BackendJson::object();
}

struct PusherServer::Client {
    QPointer<QWebSocket> socket;
    int number = 0;
    QString socketId;
    bool greeted = false;
    QSet<QString> channels;
};

PusherServer::PusherServer(QString key, QString secret, quint16 port, QObject* parent)
    : QObject(parent), key_(std::move(key)), secret_(std::move(secret)),
      server_(new QWebSocketServer(QStringLiteral("quorvin-test-realtime"), QWebSocketServer::NonSecureMode, this)) {
    if (secret_.isEmpty()) {
        for (int i = 0; i < 4; ++i)
            secret_ += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    }
    connect(server_, &QWebSocketServer::newConnection, this, &PusherServer::accept);
    server_->listen(QHostAddress::LocalHost, port);
}

PusherServer::~PusherServer() {
    for (auto& c : clients_)
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            delete c->socket;
        }
    server_->close();
}

bool PusherServer::isListening() const { return server_->isListening(); }
quint16 PusherServer::port() const { return server_->serverPort(); }
QString PusherServer::errorString() const { return server_->errorString(); }

QUrl PusherServer::clientUrl(const QString& client) const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/%2?protocol=7&client=%3&version=1.0")
                    .arg(QString::number(port()), key_, client));
}

QString PusherServer::authSignature(const QString& socketId, const QString& channel) const {
    const QByteArray signed_ = (socketId + QLatin1Char(':') + channel).toUtf8();
    const QByteArray mac = QMessageAuthenticationCode::hash(signed_, secret_.toUtf8(), QCryptographicHash::Sha256);
    return key_ + QLatin1Char(':') + QString::fromLatin1(mac.toHex());
}

void PusherServer::accept() {
    while (QWebSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->number = ++accepted_;
        Client* c = client.get();
        clients_.push_back(std::move(client));
        connect(socket, &QWebSocket::textMessageReceived, this, [this, c](const QString& t) { onFrame(c, t); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this] { ++binaryFrames_; });
        connect(socket, &QWebSocket::disconnected, this, [this, c] { drop(c); });

        const QUrl url = socket->requestUrl();
        const QString wantedPath = QStringLiteral("/app/") + key_;
        if (url.path() != wantedPath) {
            refuse(c, 4001, QStringLiteral("Application does not exist"));
            continue;
        }
        const QString protocol = QUrlQuery(url).queryItemValue(QStringLiteral("protocol"));
        bool numeric = false;
        const int version = protocol.toInt(&numeric);
        if (!numeric || version < 5 || version > 7) {
            refuse(c, 4007, QStringLiteral("Unsupported protocol version"));
            continue;
        }
        c->socketId = randomDigits(9) + QLatin1Char('.') + randomDigits(9);
        if (autoGreet_) greet(c);
    }
}

void PusherServer::greet(Client* c) {
    if (c->greeted || !c->socket || c->socketId.isEmpty()) return;
    c->greeted = true;
    const BackendJson data{{"socket_id", str(c->socketId)}, {"activity_timeout", activityTimeout_}};
    sendTo(c, BackendJson{{"event", "pusher:connection_established"}, {"data", data.dump()}});
}

void PusherServer::greet() {
    for (auto& c : clients_) greet(c.get());
}

void PusherServer::refuse(Client* c, int code, const QString& message) {
    const BackendJson data{{"code", code}, {"message", str(message)}};
    sendTo(c, BackendJson{{"event", "pusher:error"}, {"data", data.dump()}});
    if (!c->socket) return;
    // Closed from the event loop, once the handshake reply has gone out.
    QTimer::singleShot(0, c->socket, [s = c->socket, code, message] {
        if (s) s->close(QWebSocketProtocol::CloseCode(code), message);
    });
}

void PusherServer::sendTo(Client* c, const BackendJson& frame) {
    if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
        c->socket->sendTextMessage(text(frame.dump()));
}

void PusherServer::drop(Client* c) {
    c->channels.clear();
    c->greeted = false;
    if (c->socket) c->socket->deleteLater();
}

void PusherServer::onFrame(Client* c, const QString& t) {
    const PusherFrame frame{c->number, c->socketId, t};
    frames_.push_back(frame);
    taken_.push_back(false);
    Q_EMIT frameReceived(frame);

    const auto message = frame.json();
    const QString event = message ? textMember(*message, "event") : QString();
    if (event.isEmpty()) {
        const BackendJson data{{"code", 4200}, {"message", "Invalid message format"}};
        sendTo(c, BackendJson{{"event", "pusher:error"}, {"data", data.dump()}});
        return;
    }
    if (event == QLatin1String("pusher:ping")) {
        if (answersPings_) sendTo(c, BackendJson{{"event", "pusher:pong"}, {"data", "{}"}});
        return;
    }
    if (event == QLatin1String("pusher:subscribe")) {
        const BackendJson data = frame.data();
        const QString channel = textMember(data, "channel");
        auto fail = [&](int code, const QString& why) {
            const BackendJson error{{"code", code}, {"message", str(why)}};
            sendTo(c, BackendJson{{"event", "pusher:error"}, {"data", error.dump()}});
        };
        if (channel.isEmpty() || !c->greeted) return fail(4009, QStringLiteral("Connection is unauthorized"));
        if (channel.startsWith(QLatin1String("presence-")))
            return fail(4009, QStringLiteral("Presence channels are not served here"));
        if (channel.startsWith(QLatin1String("private-")) &&
            textMember(data, "auth") != authSignature(c->socketId, channel))
            return fail(4009, QStringLiteral("Connection is unauthorized"));
        c->channels.insert(channel);
        sendTo(c, BackendJson{{"event", "pusher_internal:subscription_succeeded"},
                              {"channel", str(channel)},
                              {"data", "{}"}});
        Q_EMIT subscribed(c->socketId, channel);
        return;
    }
    if (event == QLatin1String("pusher:unsubscribe")) {
        c->channels.remove(textMember(frame.data(), "channel"));
        return;
    }
    // "pusher:pong" and anything else need no answer.
}

int PusherServer::trigger(const QString& channel, const QString& event, const BackendJson& data) {
    int reached = 0;
    const BackendJson frame{{"event", str(event)}, {"channel", str(channel)}, {"data", data.dump()}};
    for (auto& c : clients_) {
        if (!c->socket || !c->channels.contains(channel)) continue;
        sendTo(c.get(), frame);
        ++reached;
    }
    return reached;
}

void PusherServer::sendText(const QString& frame) {
    for (auto& c : clients_)
        if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState) c->socket->sendTextMessage(frame);
}

void PusherServer::sendBinary(const QByteArray& frame) {
    for (auto& c : clients_)
        if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState) c->socket->sendBinaryMessage(frame);
}

void PusherServer::ping() {
    for (auto& c : clients_) sendTo(c.get(), BackendJson{{"event", "pusher:ping"}, {"data", "{}"}});
}

void PusherServer::closeAll() {
    for (auto& c : clients_)
        if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState) c->socket->close();
}

int PusherServer::openConnections() const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) {
        return c->socket && c->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

QStringList PusherServer::socketIds() const {
    QStringList out;
    for (const auto& c : clients_)
        if (c->socket && c->greeted) out.push_back(c->socketId);
    return out;
}

bool PusherServer::isSubscribed(const QString& channel) const {
    return std::any_of(clients_.begin(), clients_.end(),
                       [&](const auto& c) { return c->socket && c->channels.contains(channel); });
}

QList<PusherFrame> PusherServer::framesOf(const QString& event) const {
    QList<PusherFrame> out;
    for (const PusherFrame& f : frames_)
        if (f.event() == event) out.push_back(f);
    return out;
}

bool PusherServer::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    timer.start(timeoutMs);
    poll.start(5);
    loop.exec();
    return done();
}

std::optional<PusherFrame> PusherServer::waitForFrame(const QString& event, int timeoutMs) {
    std::optional<PusherFrame> found;
    waitUntil(
        [&] {
            for (qsizetype i = 0; i < frames_.size(); ++i) {
                if (taken_[static_cast<size_t>(i)] || frames_[i].event() != event) continue;
                taken_[static_cast<size_t>(i)] = true;
                found = frames_[i];
                return true;
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool PusherServer::waitForConnections(int count, int timeoutMs) {
    return waitUntil([&] { return accepted_ >= count; }, timeoutMs);
}

bool PusherServer::waitForSubscription(const QString& channel, int timeoutMs) {
    return waitUntil([&] { return isSubscribed(channel); }, timeoutMs);
}

// --- POST "/broadcasting/auth" ---

namespace {

// "socket_id" and "channel_name" from a JSON or form-encoded body.
std::pair<QString, QString> authFields(const RecordedRequest& request) {
    if (auto j = request.json(); j && j->is_object())
        return {textMember(*j, "socket_id"), textMember(*j, "channel_name")};
    QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    return {form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded),
            form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded)};
}

}  // namespace

Reply broadcastAuthReply(const PusherServer& realtime, std::optional<qint64> userId, const RecordedRequest& request) {
    if (!userId) return Reply::message(401, QStringLiteral("Unauthenticated."));
    const auto [socketId, channel] = authFields(request);
    static const QRegularExpression socketPattern(QStringLiteral("^\\d+\\.\\d+$"));
    if (!socketPattern.match(socketId).hasMatch()) return Reply::message(422, QStringLiteral("Invalid socket ID."));
    if (channel != QStringLiteral("private-chat.%1").arg(*userId))
        return Reply::message(403, QStringLiteral("This action is unauthorized."));
    return Reply::json(BackendJson{{"auth", str(realtime.authSignature(socketId, channel))}});
}

void addBroadcastAuthRoute(TestBackend& backend, const PusherServer& realtime, BroadcastUserOf userOf) {
    backend.on("POST", QStringLiteral("/broadcasting/auth"),
               [&realtime, userOf = std::move(userOf)](const RecordedRequest& request, const PathArgs&) {
                   std::optional<qint64> user;
                   if (auto auth = request.header("Authorization"); auth && auth->startsWith("Bearer "))
                       user = userOf(QString::fromUtf8(auth->mid(7)).trimmed());
                   return broadcastAuthReply(realtime, user, request);
               });
}

}  // namespace quorvin::test
