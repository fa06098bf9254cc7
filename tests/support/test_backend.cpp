/*
 * Serves scripted HTTP/1.1 replies on loopback, driven by the event loop. readFrom() cuts whole
 * requests out of a connection's buffer; dispatch() records and announces them, runs the handler
 * and passes the reply to send() or stream(). The `busy` flag stops parsing while an answer is
 * outstanding, so answers keep the order of the requests; answerLater() clears it and resumes.
 * Held and delayed replies remember the socket and look its connection up again when due, as it
 * may have gone. The waits run a nested event loop, since the server moves only while events are
 * handled.
 */
#include "support/test_backend.h"

#include <QEventLoop>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quorvin::test {

namespace {

// Bounds an unfinished head: once more than this is buffered without a blank line, the client gets
// 431.
constexpr qsizetype kMaxHead = 64 * 1024;
// Compared with the announced length or chunk size before those bytes are waited for, so an
// oversized body is refused early with 400.
constexpr qsizetype kMaxBody = 64 * 1024 * 1024;

// A code not listed goes out as "Status", such as the 431 from readFrom().
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Drops only the empty piece before a leading slash: "/feed" gives one segment, "/feed/" gives
// "feed" and an empty one. A trailing slash therefore makes a different path. Patterns and request
// paths both go through here, so they compare alike.
QList<QByteArray> segmentsOf(const QByteArray& path) {
    QList<QByteArray> parts = path.split('/');
    if (!parts.isEmpty() && parts.front().isEmpty()) parts.removeFirst();
    return parts;
}

}  // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

std::optional<QString> RecordedRequest::queryValue(const QString& key) const {
    if (query.isEmpty()) return std::nullopt;
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // A parameter without "=" is present with an empty value. Only the first "=" splits, so
        // "q=a=b" gives "a=b" for "q".
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        // Decoding comes after the splitting, so an encoded "&" or "=" stays part of its name or
        // value.
        if (QUrl::fromPercentEncoding(k) == key) return QUrl::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1));
    }
    return std::nullopt;
}

std::optional<BackendJson> RecordedRequest::json() const {
    if (body.isEmpty()) return std::nullopt;
    // With exceptions turned off, invalid JSON comes back as a discarded value instead of a throw.
    BackendJson j = BackendJson::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

Reply Reply::json(const BackendJson& body, int status) {
    Reply r;
    r.status = status;
    // Compact output. Bytes that are not valid UTF-8 are replaced, where the default handler would
    // throw.
    const std::string text = body.dump(-1, ' ', false, BackendJson::error_handler_t::replace);
    r.body = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    return r;
}

Reply Reply::message(int status, const QString& message) {
    return json(BackendJson{{"message", message.toStdString()}}, status);
}

Reply Reply::raw(int status, QByteArray contentType, QByteArray body) {
    Reply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

Reply Reply::redirect(const QUrl& location, int status) {
    // The empty content type makes send() leave that header out.
    Reply r = raw(status, QByteArray(), QByteArray());
    r.headers.push_back({"Location", location.toEncoded()});
    return r;
}

Reply Reply::silence() {
    Reply r;
    r.silent = true;
    return r;
}

Reply Reply::hangUpAfter(QByteArray bytes) {
    Reply r;
    r.hangUp = true;
    r.body = std::move(bytes);
    return r;
}

// One registered pattern with its handler. Fixed segments are compared in encoded form,
// placeholders take whatever stands in their place.
struct TestBackend::Route {
    QByteArray method;
    QList<QByteArray> segments;  // "{name}" stands for one segment
    Handler handler;

    bool match(const QByteArray& m, const QByteArray& path, PathArgs& args) const {
        if (m != method) return false;
        const QList<QByteArray> got = segmentsOf(path);
        // Equal counts are required, so a placeholder cannot span several segments.
        if (got.size() != segments.size()) return false;
        PathArgs found;
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QByteArray& want = segments[i];
            if (want.startsWith('{') && want.endsWith('}')) {
                // A placeholder needs some text: "/marketplace/" does not match
                // "/marketplace/{slug}".
                if (got[i].isEmpty()) return false;
                // Decoded after the split, so "a%2Fb" fills one placeholder with "a/b".
                found.insert(QString::fromUtf8(want.mid(1, want.size() - 2)), QUrl::fromPercentEncoding(got[i]));
            } else if (want != got[i]) {
                return false;
            }
        }
        // The caller's args change only on a full match, so a route that fails halfway leaves
        // nothing behind for the next one or the fallback.
        args = std::move(found);
        return true;
    }
};

// State of one client connection. It lives on the heap behind a unique_ptr because the socket's
// signal handlers keep its raw address, which must survive growth of `open_`.
struct TestBackend::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    int number = 0;
    bool busy = false;  // a reply is being prepared; later requests wait their turn
};

// A reply waiting for release. It keeps the socket, not the Connection, because drop() may free
// the latter first; the QPointer turns null when the socket is deleted.
struct TestBackend::Held {
    RecordedRequest request;
    Reply reply;
    QPointer<QTcpSocket> socket;
    bool closeAfter = false;
};

TestBackend::TestBackend(quint16 port, QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    fallback_ = [](const RecordedRequest& r, const PathArgs&) {
        return Reply::message(404, QStringLiteral("No route for %1 %2")
                                       .arg(QString::fromLatin1(r.method), QString::fromLatin1(r.path)));
    };
    connect(server_, &QTcpServer::newConnection, this, &TestBackend::accept);
    server_->listen(QHostAddress::LocalHost, port);
}

TestBackend::TestBackend(const QSslConfiguration& tls, QObject* parent) : TestBackend(quint16(0), parent) {
    // The delegated constructor has already opened a plain listener. It is removed, along with its
    // link to accept(), before the TLS server takes its place.
    delete server_;
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // Handed over once the handshake is done.
    connect(server, &QSslServer::pendingConnectionAvailable, this, &TestBackend::accept);
    server->listen(QHostAddress::LocalHost, 0);
    server_ = server;
    tls_ = true;
}

TestBackend::~TestBackend() {
    for (auto& c : open_)
        if (c->socket) {
            // abort() emits disconnected, which would run drop() and erase from `open_` during
            // this loop, so the signals are cut first.
            c->socket->disconnect(this);
            c->socket->abort();
        }
}

bool TestBackend::isListening() const { return server_->isListening(); }
quint16 TestBackend::port() const { return server_->serverPort(); }
QString TestBackend::errorString() const { return server_->errorString(); }
QUrl TestBackend::origin() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port()));
}
QUrl TestBackend::baseUrl() const { return QUrl(origin().toString() + QStringLiteral("/api")); }

void TestBackend::on(const QByteArray& method, const QString& pattern, Handler handler) {
    routes_.push_back(Route{method, segmentsOf(pattern.toUtf8()), std::move(handler)});
}

void TestBackend::reply(const QByteArray& method, const QString& pattern, Reply reply) {
    // The lambda owns the reply and returns a copy for each request, so one registration serves
    // any number of them.
    on(method, pattern, [reply = std::move(reply)](const RecordedRequest&, const PathArgs&) { return reply; });
}

void TestBackend::setFallback(Handler handler) { fallback_ = std::move(handler); }
void TestBackend::clearRoutes() { routes_.clear(); }

QList<RecordedRequest> TestBackend::requestsTo(const QByteArray& method, const QByteArray& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

// `taken_` holds one flag per entry of `requests_`, so the two must be cleared together. Held
// replies stay, as they own a copy of their request.
void TestBackend::clearRequests() {
    requests_.clear();
    taken_.clear();
}

int TestBackend::openConnections() const {
    return static_cast<int>(std::count_if(open_.begin(), open_.end(), [](const auto& c) {
        return c->socket && c->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void TestBackend::accept() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->number = ++connections_;
        Connection* raw = c.get();
        open_.push_back(std::move(c));
        // Both handlers use the raw pointer; drop() disconnects them before the Connection is
        // freed.
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readFrom(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
    }
}

void TestBackend::drop(Connection* c) {
    auto it = std::find_if(open_.begin(), open_.end(), [c](const auto& p) { return p.get() == c; });
    // A connection already dropped is not found, and the pointer is compared without being
    // followed.
    if (it == open_.end()) return;
    std::unique_ptr<Connection> doomed = std::move(*it);
    open_.erase(it);
    if (doomed->socket) {
        doomed->socket->disconnect(this);
        // This can run inside one of the socket's own signals, so deletion waits for the event
        // loop.
        doomed->socket->deleteLater();
    }
}

// Parses as many whole requests as the buffer holds. An incomplete one stays in the buffer
// untouched and is parsed again from its head when more bytes arrive, so no parser state is kept
// between calls.
void TestBackend::readFrom(Connection* c) {
    if (!c->socket) return;
    c->buffer += c->socket->readAll();
    while (!c->busy) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // Closing after the reply also sets `busy`, so the bad bytes left in the buffer are
            // not parsed again. The other error replies below rely on this too.
            if (c->buffer.size() > kMaxHead) send(c, Reply::message(431, QStringLiteral("Header too large")), true);
            return;
        }
        const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
        // Lines were split at "\n" alone; trimming takes off the "\r".
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            send(c, Reply::message(400, QStringLiteral("Malformed request line")), true);
            return;
        }
        RecordedRequest r;
        r.method = requestLine[0];
        r.target = requestLine[1];
        r.connection = c->number;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // A line without a colon, or with nothing before it, is skipped and the request goes
            // on.
            if (colon <= 0) continue;
            r.headers.push_back({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }

        qsizetype consumed = headEnd + 4;
        const QByteArray encoding = r.header("Transfer-Encoding").value_or(QByteArray()).toLower();
        // Chunked coding decides when both framings are announced; Content-Length is then not
        // read.
        if (encoding.contains("chunked")) {
            qsizetype pos = consumed;
            QByteArray body;
            // Traced with `pos` counted from the body's start: in "5\r\nhello\r\n0\r\n\r\n" the
            // first size line ends at 1, so 1+2+5+2 = 10 bytes are needed and `pos` becomes 10.
            // The zero chunk's line ends at 11 and `pos` finishes at 15, the whole body.
            for (;;) {
                const qsizetype lineEnd = c->buffer.indexOf("\r\n", pos);
                if (lineEnd < 0) return;  // wait for more
                bool okSize = false;
                // The size is hexadecimal and anything after ";" is ignored: "1a;x=y" means 26
                // bytes.
                const qsizetype size = c->buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&okSize, 16);
                if (!okSize || size < 0 || body.size() + size > kMaxBody) {
                    send(c, Reply::message(400, QStringLiteral("Malformed chunk")), true);
                    return;
                }
                if (c->buffer.size() < lineEnd + 2 + size + 2) return;
                body += c->buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
                if (size == 0) break;
            }
            r.body = body;
            consumed = pos;
        } else {
            bool okLength = true;
            // Without the header the length is 0, so the request has no body.
            const qsizetype length = r.header("Content-Length").value_or(QByteArray("0")).toLongLong(&okLength);
            if (!okLength || length < 0 || length > kMaxBody) {
                send(c, Reply::message(400, QStringLiteral("Bad Content-Length")), true);
                return;
            }
            if (c->buffer.size() < consumed + length) return;
            r.body = c->buffer.mid(consumed, length);
            consumed += length;
        }
        // Removed before dispatch(), so the buffer starts at the next request whatever the reply
        // does.
        c->buffer.remove(0, consumed);

        const qsizetype q = r.target.indexOf('?');
        QByteArray path = q < 0 ? r.target : r.target.left(q);
        r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
        // mid(4) keeps the slash: "/api/geo?x=1" gives path "/geo" and query "x=1". "/apis" is not
        // under the prefix and stays whole.
        if (path.startsWith("/api/")) path = path.mid(4);
        else if (path == "/api") path = "/";
        r.path = path;
        dispatch(c, std::move(r));
    }
}

void TestBackend::dispatch(Connection* c, RecordedRequest request) {
    // Recorded and announced before the handler runs, so the handler finds its own request in
    // requests(), and a directly connected slot can still add the route that will answer it.
    requests_.push_back(request);
    taken_.push_back(false);
    Q_EMIT requestReceived(request);

    PathArgs args;
    Handler handler = fallback_;  // a copy: a route may add routes
    // Searched from the back, which lets a later route override an earlier one.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (it->match(request.method, request.path, args)) {
            handler = it->handler;
            break;
        }
    const Reply reply = handler(request, args);
    const bool closeAfter = request.header("Connection").value_or(QByteArray()).toLower() == "close";

    if (reply.silent) {
        // Nothing is scheduled to clear `busy` here, so later requests on this connection stay
        // unread in the buffer.
        c->busy = true;
        return;
    }
    // Checked before the delay: a reply that is both held and delayed goes out at once when
    // released.
    if (reply.held) {
        c->busy = true;
        held_.push_back(Held{std::move(request), reply, c->socket, closeAfter});
        return;
    }
    if (reply.delayMs > 0) {
        c->busy = true;
        ++delayed_;
        // The timer keeps the socket rather than `c`, which may be freed before the delay ends.
        // `delayed_` drops even when the client has gone, so isIdle() can still come true.
        QPointer<QTcpSocket> socket = c->socket;
        QTimer::singleShot(reply.delayMs, this, [this, socket, reply, closeAfter] {
            --delayed_;
            answerLater(socket, reply, closeAfter);
        });
        return;
    }
    send(c, reply, closeAfter);
}

TestBackend::Connection* TestBackend::connectionOf(const QTcpSocket* socket) const {
    // Needed because a null argument would equal an entry whose own socket pointer has turned
    // null.
    if (!socket) return nullptr;
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& p) { return p->socket == socket; });
    return it == open_.end() ? nullptr : it->get();
}

// Sends a reply that waited (on a delay or a release), then serves what the
// client sent meanwhile on the same connection.
void TestBackend::answerLater(QTcpSocket* socket, const Reply& reply, bool closeAfter) {
    Connection* conn = connectionOf(socket);
    if (!conn) return;
    // Cleared before send(), which may set it again for a reply that closes or streams; clearing
    // it afterwards would undo that.
    conn->busy = false;
    send(conn, reply, closeAfter);
    if (conn->socket && !conn->buffer.isEmpty()) readFrom(conn);
}

void TestBackend::send(Connection* c, const Reply& reply, bool closeAfter) {
    QTcpSocket* socket = c->socket;
    if (!socket) return;
    if (reply.hangUp) {
        socket->write(reply.body);
        // Keeps any further requests from being served while the close is pending.
        c->busy = true;
        // Later: with nothing left to write the socket would close, and drop
        // this connection, while its request is still being read.
        QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
        return;
    }
    if (reply.endless || reply.trickleMs > 0) return stream(c, reply);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
    // An announced length replaces the real one: a 10-byte body announced as 20 leaves the client
    // waiting for 10 more bytes.
    head += "Content-Length: " + QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n";
    for (const auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    if (reply.closeMidBody) {
        // The head still gives the full length: of a 5-byte body only 2 bytes follow.
        socket->write(head + reply.body.left(reply.body.size() / 2));
        c->busy = true;
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + reply.body);
    if (closeAfter) {
        c->busy = true;
        // disconnectFromHost() writes out what is pending before it closes, so the reply is not
        // cut short.
        socket->disconnectFromHost();
    }
}

// Endless or trickled replies: written a little at a time, never more than a
// few pieces ahead of the client, so the server holds no growing buffer.
void TestBackend::stream(Connection* c, const Reply& reply) {
    QPointer<QTcpSocket> socket = c->socket;
    c->busy = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
    head += reply.endless ? QByteArray("Transfer-Encoding: chunked\r\n")
                          : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.endless) {
        // An empty piece would become a zero-size chunk, which ends a chunked body, so spaces
        // stand in for it.
        const QByteArray piece = reply.body.isEmpty() ? QByteArray(16 * 1024, ' ') : reply.body;
        // The size goes out in hexadecimal: 16384 bytes are announced as "4000".
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        auto topUp = [socket, chunk] {
            // Fills up to about four chunks and stops. bytesWritten calls it again as data leaves,
            // so the client's reading sets the pace.
            while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size())
                socket->write(chunk);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        topUp();
        return;
    }
    // A child of the socket, so the ticks end when the socket is deleted.
    auto* timer = new QTimer(socket);
    auto at = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, at, body = reply.body] {
        // A 3-byte body at 100 ms sends its bytes at about 100, 200 and 300 ms and closes at 400;
        // an empty one closes on the first tick.
        if (*at >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*at)++, 1));
    });
    timer->start(reply.trickleMs);
}

std::optional<RecordedRequest> TestBackend::waitForRequest(const QByteArray& method, const QByteArray& path,
                                                           int timeoutMs) {
    // Marks what it returns as taken, so two waits for the same method and path yield two
    // different requests, oldest first.
    auto findUntaken = [&]() -> std::optional<RecordedRequest> {
        for (qsizetype i = 0; i < requests_.size(); ++i) {
            if (taken_[static_cast<size_t>(i)]) continue;
            const RecordedRequest& r = requests_[i];
            if (r.method == method && r.path == path) {
                taken_[static_cast<size_t>(i)] = true;
                return r;
            }
        }
        return std::nullopt;
    };
    // The request may have arrived before the wait began, and no signal would announce it again.
    if (auto found = findUntaken()) return found;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::optional<RecordedRequest> found;
    // quit() takes effect once control is back in the loop, so dispatch() has by then run the
    // handler and sent or stored the reply.
    connect(this, &TestBackend::requestReceived, &loop, [&] {
        // Another request may arrive before the loop ends: keep the first match.
        if (!found && (found = findUntaken())) loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return found;
}

bool TestBackend::waitForRequestCount(int count, int timeoutMs) {
    // Counts everything recorded since the last clearRequests(), including requests that earlier
    // waits returned.
    if (requests_.size() >= count) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TestBackend::requestReceived, &loop, [&] {
        if (requests_.size() >= count) loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requests_.size() >= count;
}

QList<RecordedRequest> TestBackend::held() const {
    QList<RecordedRequest> out;
    for (const Held& h : held_) out.push_back(h.request);
    return out;
}

bool TestBackend::waitForHeld(int count, int timeoutMs) {
    // Polled, because requestReceived is emitted before the handler has decided to hold its reply.
    return waitUntil([&] { return held_.size() >= static_cast<size_t>(count); }, timeoutMs);
}

bool TestBackend::deliver(int index, Reply reply) {
    if (index < 0 || static_cast<size_t>(index) >= held_.size()) return false;
    Held h = std::move(held_[static_cast<size_t>(index)]);
    // Erased before answering, since answerLater() may read the next request and add to `held_`.
    // Later entries move down: after release(0), the former index 1 is 0.
    held_.erase(held_.begin() + index);
    reply.held = false;
    answerLater(h.socket, reply, h.closeAfter);
    // True means an entry was taken out, even if its client had gone and nothing was sent.
    return true;
}

bool TestBackend::release(int index) {
    if (index < 0 || static_cast<size_t>(index) >= held_.size()) return false;
    // Copied, because deliver() moves the entry out of the list.
    Reply reply = held_[static_cast<size_t>(index)].reply;
    return deliver(index, std::move(reply));
}

bool TestBackend::release(const QByteArray& method, const QByteArray& path) {
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i].request.method == method && held_[i].request.path == path) return release(static_cast<int>(i));
    return false;
}

// Releasing one reply may let a buffered request through that is held in turn; the loop goes on
// until none is left.
void TestBackend::releaseAll() {
    while (!held_.empty()) release(0);
}

// Silent replies do not count as pending, so a connection left unanswered on purpose does not
// block this.
bool TestBackend::isIdle() const {
    if (!held_.empty() || delayed_ > 0) return false;
    return std::none_of(open_.begin(), open_.end(), [](const auto& c) {
        return c->socket && c->socket->bytesToWrite() > 0;
    });
}

bool TestBackend::waitForIdle(int timeoutMs) {
    return waitUntil([this] { return isIdle(); }, timeoutMs);
}

// Runs the event loop, looking every few milliseconds, until `done` holds or
// the time is up.
bool TestBackend::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    deadline.start(timeoutMs);
    poll.start(5);
    loop.exec();
    // Asked once more, so a condition met right at the deadline still counts.
    return done();
}

UnansweredPort::UnansweredPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname() below reads the choice back into `addr`.
    addr.sin_port = 0;
    // On failure port() stays 0, and the destructor closes the socket if one was opened.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 0) != 0)
        return;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Fill the accept queue (nobody accepts): later handshakes are dropped.
    for (int i = 0; i < 4; ++i) {
        // Made non-blocking before connecting, as a connect to the full queue would otherwise
        // block the constructor.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Kept open until destruction, so the connections go on occupying the queue.
        fillers_.push_back(fd);
    }
    ::usleep(50 * 1000);
}

UnansweredPort::~UnansweredPort() {
    for (int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

// Takes a free port by listening on it, then closes it. Nothing reserves the number afterwards, so
// it is refused only until something else binds it.
quint16 refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace quorvin::test
