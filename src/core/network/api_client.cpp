#include "core/network/api_client.h"

#include "core/network/api_reply.h"
#include "core/network/off_thread.h"
#include "core/network/proxy_answers.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kCannotReach = QStringLiteral("Cannot reach the server. Is the API running?");
const QString kNetworkError = QStringLiteral("Network error.");
const QString kReceiveTimeout = QStringLiteral("The server took too long to answer.");
const QString kInvalidAddress = QStringLiteral("The request could not be sent (invalid address).");
const QString kTooLarge = QStringLiteral("The server sent a reply that is too large.");

// A change the server sent elsewhere with 307 or 308 is sent there once more.
constexpr int kRedirectsOfAChange = 1;

int defaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

// Where a 307 or 308 of a change points, when the client may follow it: a
// URL of the same scheme, host and port without user info; else nothing.
std::optional<QUrl> sameOriginTarget(const QNetworkReply* reply) {
    if (!reply->hasRawHeader("Location")) return std::nullopt;
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location").trimmed(), QUrl::StrictMode);
    if (!location.isValid() || location.isEmpty()) return std::nullopt;
    const QUrl from = reply->url();
    QUrl to = from.resolved(location);
    to.setFragment(QString());
    if (!to.isValid() || !to.userInfo().isEmpty() || to.scheme() != from.scheme() ||
        to.host().compare(from.host(), Qt::CaseInsensitive) != 0 ||
        to.port(defaultPort(to.scheme())) != from.port(defaultPort(from.scheme())))
        return std::nullopt;
    return to;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// The system's proxy settings, except for loopback, which is always direct.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (isLoopbackHost(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// No connection, or it broke: unreachable network or host and the other
// socket failures Qt reports as UnknownNetworkError, and a request that was
// not sent again after its connection dropped (the body refused to rewind).
bool isConnectionError(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// A proxy answered the tunnel request (CONNECT) with 403 or 405. Qt reports
// it only by its own words over an unknown error, so they are compared in
// whatever language Qt speaks.
bool isProxyDenial(const QNetworkReply* reply) {
    return reply->error() == QNetworkReply::UnknownNetworkError &&
           reply->errorString() == QCoreApplication::translate("QHttpSocketEngine", "Proxy denied connection");
}

// Errors Qt derives from an HTTP status of 400 or more: the reply itself arrived.
bool isStatusError(QNetworkReply::NetworkError e, int status) {
    if (status < 400) return false;
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||  // 400, 418
           (e == QNetworkReply::ProxyAuthenticationRequiredError && status == 407);
}

std::optional<QByteArray> serialised(const std::optional<Json>& body) {
    if (!body) return std::nullopt;
    const std::string text = body->dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray encodeQuery(const ApiQuery& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// The body of a POST, PUT or DELETE. Qt sends a request again on a new
// connection when the old one closed before the answer, and to do so it
// rewinds the body; refusing the rewind makes that a failure instead. A body
// of which nothing was read has not left yet and may be rewound. A redirect
// needs the rewind too, and Qt may ask for it before it tells of the
// redirect, so a change is never sent on to another address either.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) { open(ReadOnly); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool reset() override {
        // An empty body tells nothing of whether the request left: refuse.
        if (data_.isEmpty() || started_) return false;
        return QIODevice::reset();
    }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min(max, data_.size() - pos());
        if (n <= 0) return 0;
        std::copy_n(data_.constData() + pos(), n, out);
        started_ = true;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    bool started_ = false;
};

}  // namespace

struct ApiClient::Call {
    enum class Abort { None, Connect, Receive, TooLarge };
    ReplyHandler done;
    // A change keeps what it sent, for a redirect the client follows.
    QByteArray verb;
    QNetworkRequest request;
    QByteArray sent;
    int redirectsLeft = 0;
    QTimer connectTimer;
    QTimer receiveTimer;
    QByteArray body;
    Abort abort = Abort::None;
    bool connected = false;
    bool receiving = false;
};

ApiClient::ApiClient(const QUrl& baseUrl, Options options, QObject* parent)
    : QObject(parent), baseUrl_(baseUrl), options_(std::move(options)), manager_(new QNetworkAccessManager(this)) {
    baseEncoded_ = baseUrl_.toEncoded(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (baseEncoded_.endsWith('/')) baseEncoded_.chop(1);
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    manager_->setProxyFactory(new SystemProxyFactory);
    manager_->setAutoDeleteReplies(false);
}

ApiClient::~ApiClient() {
    // Nobody hears of calls still running: their screens and services are gone too.
    auto pending = std::move(pending_);
    for (auto& [reply, call] : pending) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void ApiClient::get(const ApiPath& path, QObject* context, ReplyHandler done, const RequestOptions& options) {
    send("GET", path, nullptr, std::nullopt, context, std::move(done), options);
}

void ApiClient::get(const ApiPath& path, const ApiQuery& query, QObject* context, ReplyHandler done,
                    const RequestOptions& options) {
    send("GET", path, &query, std::nullopt, context, std::move(done), options);
}

void ApiClient::post(const ApiPath& path, const std::optional<Json>& body, QObject* context, ReplyHandler done,
                     const RequestOptions& options) {
    send("POST", path, nullptr, serialised(body), context, std::move(done), options);
}

void ApiClient::put(const ApiPath& path, const Json& body, QObject* context, ReplyHandler done,
                    const RequestOptions& options) {
    send("PUT", path, nullptr, serialised(body), context, std::move(done), options);
}

void ApiClient::del(const ApiPath& path, const std::optional<Json>& body, QObject* context, ReplyHandler done,
                    const RequestOptions& options) {
    send("DELETE", path, nullptr, serialised(body), context, std::move(done), options);
}

void ApiClient::postSerialised(const ApiPath& path, QByteArray jsonBody, QObject* context, ReplyHandler done,
                               const RequestOptions& options) {
    send("POST", path, nullptr, std::move(jsonBody), context, std::move(done), options);
}

void ApiClient::send(const QByteArray& verb, const ApiPath& path, const ApiQuery* query,
                     const std::optional<QByteArray>& body, QObject* context, ReplyHandler done,
                     const RequestOptions& options) {
    ReplyHandler deliver = done.within(context);
    if (!path.valid()) {
        // Answered later, like every other call, so callers see one order of events.
        QMetaObject::invokeMethod(
            this, [deliver] { deliver.read(ApiException{kInvalidAddress, std::nullopt})(); }, Qt::QueuedConnection);
        return;
    }

    QByteArray target = baseEncoded_ + path.encoded();
    if (query && !query->isEmpty()) target += '?' + encodeQuery(*query);
    QNetworkRequest request(QUrl::fromEncoded(target, QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    const std::optional<QString> token = options.overrideToken ? options.token
                                         : options_.token    ? options_.token()
                                                             : std::nullopt;
    if (token && !token->isEmpty()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    if (body) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (verb != "GET") {
        // Read straight from the body device, never from a copy Qt could
        // rewind; and over HTTP/1.1 only, the transport this guard is proven on.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body ? body->size() : 0);
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // A redirect of a change is ours to follow (once, within the origin,
        // as a new request), never Qt's, which would rewind the body.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    start(verb, request, body.value_or(QByteArray()), std::move(deliver), kRedirectsOfAChange);
}

void ApiClient::start(const QByteArray& verb, const QNetworkRequest& request, const QByteArray& body,
                      ReplyHandler deliver, int redirectsLeft) {
    const bool change = verb != "GET";
    QNetworkReply* reply;
    OneShotBody* oneShot = nullptr;
    if (!change) {
        reply = manager_->sendCustomRequest(request, verb);
    } else {
        oneShot = new OneShotBody(body, nullptr);
        reply = manager_->sendCustomRequest(request, verb, oneShot);
        oneShot->setParent(reply);
    }

    // Qt stops reading from the socket while this much waits for us, so a
    // reply arriving faster than the event loop takes it is not held in full.
    reply->setReadBufferSize(qint64(1) << 20);

    auto call = std::make_unique<Call>();
    call->done = std::move(deliver);
    if (change) {
        call->verb = verb;
        call->request = request;
        call->sent = body;
        call->redirectsLeft = redirectsLeft;
    }
    Call* c = call.get();
    pending_.emplace(reply, std::move(call));

    c->connectTimer.setSingleShot(true);
    c->receiveTimer.setSingleShot(true);
    connect(&c->connectTimer, &QTimer::timeout, reply, [c, reply] {
        c->abort = Call::Abort::Connect;
        reply->abort();
    });
    connect(&c->receiveTimer, &QTimer::timeout, reply, [c, reply] {
        c->abort = Call::Abort::Receive;
        reply->abort();
    });
    // Connected once any byte went out; the body may take as long as it takes.
    auto onConnected = [c] {
        if (c->connected) return;
        c->connected = true;
        c->connectTimer.stop();
    };
    // Sent: from now on the whole reply has the receive time, however it trickles in.
    auto startReceiving = [this, c] {
        if (c->receiving) return;
        c->receiving = true;
        c->receiveTimer.start(options_.receiveTimeoutMs);
    };
    auto onReceiving = [onConnected, startReceiving] {
        onConnected();
        startReceiving();
    };
    const qint64 maxBytes = options_.maxReplyBytes;
    auto tooLarge = [c, reply] {
        c->abort = Call::Abort::TooLarge;
        reply->abort();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, [onConnected](qint64 sent, qint64) {
        if (sent > 0) onConnected();
    });
    // A request may wait for one of the host's connections first; the connect
    // time counts from when its own socket starts connecting.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, c] {
        if (!c->connected) c->connectTimer.start(options_.connectTimeoutMs);
    });
    connect(reply, &QNetworkReply::encrypted, this, onConnected);
    connect(reply, &QNetworkReply::requestSent, this, onReceiving);
    connect(reply, &QNetworkReply::metaDataChanged, this, [c, reply, onReceiving, maxBytes] {
        onReceiving();
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes && c->abort == Call::Abort::None) {
            // Aborted once Qt is done with the head (it may still be setting
            // the error of the status); nothing of the body is taken meanwhile.
            c->abort = Call::Abort::TooLarge;
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        } else if (known && announced <= maxBytes && announced > c->body.capacity()) {
            // Room for the announced body at once, not a copy per doubling
            // of a long reply (pages no byte reaches are never touched).
            c->body.reserve(qsizetype(announced));
        }
    });
    // Taken in as it arrives, so nothing beyond the limit is ever held.
    connect(reply, &QNetworkReply::readyRead, this, [c, reply, onReceiving, maxBytes, tooLarge] {
        onReceiving();
        if (c->abort != Call::Abort::None) return;
        if (c->body.size() + reply->bytesAvailable() > maxBytes) {
            tooLarge();
            return;
        }
        c->body += reply->readAll();
    });
    connect(reply, &QNetworkReply::redirected, this, [c, onReceiving] {
        onReceiving();
        c->body.clear();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    if (oneShot && oneShot->size() == 0) {
        // Qt tells nothing of when a request with an empty body is out: its
        // receive time counts from now, and a new connection's connect time
        // ends with the TLS handshake.
        startReceiving();
    } else {
        // Until then the wait for a free connection is bounded too.
        c->connectTimer.start(std::max(options_.connectTimeoutMs, options_.receiveTimeoutMs));
    }
}


void ApiClient::finish(QNetworkReply* reply) {
    auto it = pending_.find(reply);
    if (it == pending_.end()) return;
    std::unique_ptr<Call> call = std::move(it->second);
    pending_.erase(it);
    call->connectTimer.stop();
    call->receiveTimer.stop();
    reply->disconnect(this);
    reply->deleteLater();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;

    if (call->abort == Call::Abort::None) {
        if (call->body.size() + reply->bytesAvailable() > options_.maxReplyBytes) call->abort = Call::Abort::TooLarge;
        else call->body += reply->readAll();
    }

    Result<Json> result = ApiException{kNetworkError, std::nullopt};
    if (call->abort == Call::Abort::TooLarge) {
        result = ApiException{kTooLarge, std::nullopt};
    } else if (call->abort == Call::Abort::Connect) {
        result = ApiException{kCannotReach, std::nullopt};
    } else if (call->abort == Call::Abort::Receive) {
        result = ApiException{kReceiveTimeout, std::nullopt};
    } else if (!call->verb.isEmpty() && (error == QNetworkReply::NoError || error == QNetworkReply::ContentReSendError) &&
               (status == 307 || status == 308)) {
        // The server did not act on the change and names where it goes: the
        // same request, body and token once more, as a new request of ours,
        // only within the origin. Anything else stays undone. (Qt rewinds the
        // body on any 307 or 308, whatever the policy; the refusal is the
        // ContentReSendError.)
        if (const std::optional<QUrl> target = sameOriginTarget(reply); target && call->redirectsLeft > 0) {
            QNetworkRequest request = call->request;
            request.setUrl(*target);
            start(call->verb, request, call->sent, std::move(call->done), call->redirectsLeft - 1);
            return;
        }
        result = ApiException{kNetworkError, std::nullopt};
    } else if (status >= 300 && status < 400 && (!call->verb.isEmpty() || error == QNetworkReply::ContentReSendError)) {
        // Any other redirect of a change: not sent on.
        result = ApiException{kNetworkError, std::nullopt};
    } else if (error != QNetworkReply::NoError && !isStatusError(error, status)) {
        if (error == QNetworkReply::ProxyAuthenticationRequiredError) {
            // The proxy asked for credentials: none in the proxy setting, or refused.
            result = ApiException{proxyAnswers::needsSignIn, std::nullopt};
        } else if (isProxyDenial(reply)) {
            result = ApiException{proxyAnswers::refused, std::nullopt};
        } else if (isConnectionError(error)) {
            result = ApiException{kCannotReach, std::nullopt};
        } else {
            const QString description = reply->errorString();
            result = ApiException{description.isEmpty() ? kNetworkError : description, std::nullopt};
        }
    } else if (status >= 600) {
        result = ApiException{QStringLiteral("The server sent a reply the client does not understand (status %1).")
                                  .arg(status),
                              std::nullopt};
    } else if (status >= 100) {
        const QByteArray type = reply->rawHeader("Content-Type");
        if (call->body.size() >= options_.parseOffThreadBytes && isJsonMediaType(type)) {
            unwrapOffThread(status, type, std::move(call->body), std::move(call->done));
            return;
        }
        result = unwrapReply(status, type, call->body);
    }
    call->done.read(std::move(result))();
}

void ApiClient::unwrapOffThread(int status, QByteArray contentType, QByteArray body, ReplyHandler deliver) {
    // Nothing is handed over once this client is gone.
    ++parsing_;
    runOffThread(
        this,
        [status, contentType = std::move(contentType), body = std::move(body), deliver = std::move(deliver)]() mutable {
            Result<Json> parsed = unwrapReply(status, contentType, body, deliver.readsThroughReader());
            body = QByteArray();  // a long reply's bytes are not kept while its records are read
            return deliver.read(std::move(parsed));
        },
        [this](ReplyHandler::Deliver handOver) {
            --parsing_;
            handOver();
        });
}
