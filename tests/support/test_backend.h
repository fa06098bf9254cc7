#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

// A real HTTP/1.1 server on loopback, run in the process's own event loop: the
// test backend of the client's tests and, with routes over seeded data, the
// sandbox backend (tools/sandbox). It records every request as it arrived and
// answers each with the reply of the route that matches its method and path.
//
//   TestBackend backend;                                  // 127.0.0.1, a free port
//   backend.reply("POST", "/auth/login", Reply::json({{"token", "t"}, {"user", user}}));
//   backend.on("GET", "/marketplace/{slug}", [](const RecordedRequest&, const PathArgs& a) {
//       return Reply::json({{"slug", a.value("slug").toStdString()}});
//   });
//   ... client calls backend.baseUrl() + "/auth/login" ...
//   auto req = backend.waitForRequest("POST", "/auth/login");
//
// A held reply (`Reply::hold()`) is not sent until the test releases it, so a
// test orders answers by what it releases first, never by the clock:
//   backend.reply("GET", "/feed", Reply::json(feed).hold());
//   ... two loads ...
//   QVERIFY(backend.waitForHeld(2));
//   backend.release(1);  // the newer answer first
//   backend.release(0);  // then the older one
//   QVERIFY(backend.waitForIdle());
//
// Paths are those below the "/api" prefix of baseUrl(), compared in their
// encoded form; "{name}" in a pattern stands for one segment, handed to the
// route decoded. A later route for the same request wins over an earlier one.
// Unmatched requests get 404 {"message": "No route for <method> <path>"}.
namespace quorvin::test {

using BackendJson = nlohmann::ordered_json;

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // the request target exactly as sent: "/api/geo?x=1"
    QByteArray path;    // below "/api" when under it (else the whole path), still encoded
    QByteArray query;   // raw query without "?"; empty when none
    QList<std::pair<QByteArray, QByteArray>> headers;  // in the order sent
    QByteArray body;    // raw bytes
    int connection = 0; // number of the TCP connection that carried it (1, 2, ...)

    // Case-insensitive; the first header of that name.
    std::optional<QByteArray> header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const { return header(name).has_value(); }
    // A query parameter, percent-decoded ("+" is not a space).
    std::optional<QString> queryValue(const QString& key) const;
    // The body parsed as JSON; nullopt when it is empty or not valid JSON.
    std::optional<BackendJson> json() const;
};

// Values of the "{name}" segments of a route's pattern, percent-decoded.
using PathArgs = QHash<QString, QString>;

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers
    int delayMs = 0;            // wait before answering
    bool silent = false;        // never answer; the connection stays open
    bool closeMidBody = false;  // send the head and half the body, then close
    bool hangUp = false;        // read the request, send `body` as it is (maybe nothing), close
    bool endless = false;       // chunked, the body repeated for ever while the client reads
    int trickleMs = 0;          // send the body one byte at a time, this far apart
    qint64 declaredLength = -1; // the Content-Length announced (-1: the body's size)
    bool held = false;          // kept until TestBackend::release() or deliver()

    static Reply json(const BackendJson& body, int status = 200);
    // {"message": message}
    static Reply message(int status, const QString& message);
    static Reply raw(int status, QByteArray contentType, QByteArray body);
    static Reply redirect(const QUrl& location, int status = 302);
    static Reply silence();
    // Reads the request and closes the connection after sending `bytes`
    // verbatim (nothing: no answer at all).
    static Reply hangUpAfter(QByteArray bytes = {});

    Reply& after(int ms) { delayMs = ms; return *this; }
    Reply& hold() { held = true; return *this; }
    Reply& cutOff() { closeMidBody = true; return *this; }
    Reply& forEver() { endless = true; return *this; }
    Reply& trickle(int ms) { trickleMs = ms; return *this; }
    Reply& announce(qint64 length) { declaredLength = length; return *this; }
    Reply& header(QByteArray name, QByteArray value) {
        headers.push_back({std::move(name), std::move(value)});
        return *this;
    }
};

using Handler = std::function<Reply(const RecordedRequest&, const PathArgs&)>;

class TestBackend : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1 at `port` (0: a free one). Check isListening().
    explicit TestBackend(quint16 port = 0, QObject* parent = nullptr);
    // The same over TLS (https) with the server side of `tls`.
    explicit TestBackend(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~TestBackend() override;

    bool isListening() const;
    quint16 port() const;
    QString errorString() const;
    // "http://127.0.0.1:<port>/api" ("https" over TLS)
    QUrl baseUrl() const;
    // "http://127.0.0.1:<port>"
    QUrl origin() const;

    void on(const QByteArray& method, const QString& pattern, Handler handler);
    // The same reply to every request of that method and path pattern.
    void reply(const QByteArray& method, const QString& pattern, Reply reply);
    // For requests no route matches (default: 404 with a JSON message).
    void setFallback(Handler handler);
    // Forgets every route.
    void clearRoutes();

    const QList<RecordedRequest>& requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    void clearRequests();
    // TCP connections accepted so far.
    int connectionCount() const { return connections_; }
    // Connections open now.
    int openConnections() const;

    // Runs the event loop until a request of that method and (encoded) path
    // arrives that no earlier wait returned, or until the time is up.
    std::optional<RecordedRequest> waitForRequest(const QByteArray& method, const QByteArray& path,
                                                  int timeoutMs = 5000);
    // Runs the event loop until `count` requests in all were recorded.
    bool waitForRequestCount(int count, int timeoutMs = 5000);

    // Requests whose reply is held, oldest first. The connection that carried
    // one answers nothing else until it is released.
    QList<RecordedRequest> held() const;
    // Runs the event loop until at least `count` replies are held.
    bool waitForHeld(int count, int timeoutMs = 5000);
    // Sends the held reply at `index` of held(), or the oldest one held for
    // that method and path; false when there is none. A reply whose client
    // has gone is dropped.
    bool release(int index = 0);
    bool release(const QByteArray& method, const QByteArray& path);
    // Sends every held reply, oldest first.
    void releaseAll();
    // Answers the held request at `index` with `reply` instead of the one held.
    bool deliver(int index, Reply reply);
    // Nothing held, nothing waiting on a delay and nothing left to write.
    bool isIdle() const;
    bool waitForIdle(int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived(const quorvin::test::RecordedRequest& request);

private:
    struct Route;
    struct Connection;
    struct Held;
    void accept();
    void readFrom(Connection* c);
    void dispatch(Connection* c, RecordedRequest request);
    void send(Connection* c, const Reply& reply, bool closeAfter);
    void stream(Connection* c, const Reply& reply);
    void drop(Connection* c);
    Connection* connectionOf(const QTcpSocket* socket) const;
    void answerLater(QTcpSocket* socket, const Reply& reply, bool closeAfter);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    QTcpServer* server_;
    bool tls_ = false;
    std::vector<Route> routes_;
    Handler fallback_;
    QList<RecordedRequest> requests_;
    std::vector<bool> taken_;
    std::vector<std::unique_ptr<Connection>> open_;
    std::vector<Held> held_;
    int delayed_ = 0;  // replies waiting on their delay
    int connections_ = 0;
};

// A loopback port whose listen queue is full, so a TCP connect to it never
// completes: for connect-timeout tests. Linux only.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    quint16 port_ = 0;
};

// A loopback port nothing listens on: connecting is refused.
quint16 refusedPort();

}  // namespace quorvin::test
