#pragma once

#include "core/app/build_settings.h"
#include "core/json/json.h"
#include "core/network/api_path.h"
#include "core/network/api_result.h"
#include "core/network/reply_handler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Query parameters in the order given; keys and values are fully
// percent-encoded ("+" as %2B, "&" as %26, a space as %20).
using ApiQuery = QList<std::pair<QString, QString>>;

using ApiTokenSource = std::function<std::optional<QString>()>;

struct ApiClientOptions {
    int connectTimeoutMs = BuildSettings::connectTimeoutMs;
    int receiveTimeoutMs = BuildSettings::receiveTimeoutMs;
    // Read before every request; empty: no token is ever sent.
    ApiTokenSource token;
    // A reply body beyond this many bytes is cut off and fails.
    qint64 maxReplyBytes = BuildSettings::maxReplyBytes;
    // A JSON body of at least this many bytes is parsed on a worker thread:
    // from about here parsing can take longer than a frame.
    qint64 parseOffThreadBytes = qint64(128) << 10;
};

// Settings of one call.
struct ApiRequestOptions {
    // Sends `token` instead of the stored token (absent or empty: no
    // Authorization header). The sign-out uses it: the stored token is
    // already cleared when its request goes out.
    bool overrideToken = false;
    std::optional<QString> token;

    static ApiRequestOptions withToken(std::optional<QString> t) { return {true, std::move(t)}; }
};

// The one client of the backend REST API. Every call yields the reply as a
// JSON object or an ApiException, delivered through `context` (or read into
// records first, see ReplyHandler):
//
//   ApiClient::instance().post("/auth/login", body, this, [](Result<Json> r) { ... });
//
// - "Accept: application/json" on every request; a JSON body (keys in the
//   order given) with "Content-Type: application/json".
// - "Authorization: Bearer <token>" when the token, read anew for each
//   request, is present and not empty.
// - Connect (20 s) and receive (65 s) timeouts of our own; the receive time
//   runs from the request being sent to the last byte of the reply, so a
//   reply that trickles in fails like one that never comes. Sending has none.
// - A reply body above maxReplyBytes (64 MiB) fails as soon as it is
//   announced or received ("The server sent a reply that is too large.").
//   A large JSON body is parsed, and read by the call's ReplyHandler, on a
//   worker thread; the result is handed over on this thread, still through
//   `context`, and the call counts as pending until then.
// - A POST, PUT or DELETE leaves the client at most once per call: when the
//   connection drops after it was sent, it is not sent again on a new one but
//   fails like a broken connection (the user decides whether to try again).
//   A 307 or 308, by which the server says it did not act on it, is followed
//   once by a new request of the same method, body and token to the new
//   address of the same origin; any other redirect of a change, or one to
//   another origin, fails ("Network error."). GETs may be retried and follow
//   redirects within the origin.
// - Every transport failure that means no connection (refused, unreachable,
//   dropped, not resolved, connect timeout) is "Cannot reach the server. Is
//   the API running?".
// - Redirects are followed only within the same origin, so the token never
//   reaches another host. The system proxy is honoured (loopback goes direct),
//   with the credentials written into its setting; a proxy that turns the
//   tunnel away (403) or wants credentials it did not get (407) fails with a
//   message saying so, without a status (proxy_answers.h).
// - No cookies are kept and nothing is cached.
// - An invalid ApiPath (a refused segment) sends nothing and fails with an
//   ApiException without status ("The request could not be sent (invalid address).").
class ApiClient : public QObject {
    Q_OBJECT
public:
    using TokenSource = ApiTokenSource;
    using Options = ApiClientOptions;
    using RequestOptions = ApiRequestOptions;

    // `baseUrl` ends in "/api"; each path is appended to it.
    explicit ApiClient(const QUrl& baseUrl, Options options = {}, QObject* parent = nullptr);
    ~ApiClient() override;

    // The process-wide client (from the application scope).
    static ApiClient& instance();
    // The base URL of the build and the stored token (TokenStore::token).
    static std::shared_ptr<ApiClient> createDefault();

    const QUrl& baseUrl() const { return baseUrl_; }

    void get(const ApiPath& path, QObject* context, ReplyHandler done, const RequestOptions& options = {});
    void get(const ApiPath& path, const ApiQuery& query, QObject* context, ReplyHandler done,
             const RequestOptions& options = {});
    // `body` absent: no body at all. Use Json::object() for an empty object.
    void post(const ApiPath& path, const std::optional<Json>& body, QObject* context, ReplyHandler done,
              const RequestOptions& options = {});
    void put(const ApiPath& path, const Json& body, QObject* context, ReplyHandler done,
             const RequestOptions& options = {});
    // DELETE; a body is sent when given.
    void del(const ApiPath& path, const std::optional<Json>& body, QObject* context, ReplyHandler done,
             const RequestOptions& options = {});
    // POST with a body already written as JSON text, sent as it is: a large
    // body is built off the UI thread instead of serialised here.
    void postSerialised(const ApiPath& path, QByteArray jsonBody, QObject* context, ReplyHandler done,
                        const RequestOptions& options = {});

    // Requests sent and not yet answered.
    int pendingCount() const { return static_cast<int>(pending_.size()) + parsing_; }

private:
    struct Call;
    void send(const QByteArray& verb, const ApiPath& path, const ApiQuery* query,
              const std::optional<QByteArray>& body, QObject* context, ReplyHandler done,
              const RequestOptions& options);
    void start(const QByteArray& verb, const QNetworkRequest& request, const QByteArray& body, ReplyHandler deliver,
               int redirectsLeft);
    void finish(QNetworkReply* reply);
    void unwrapOffThread(int status, QByteArray contentType, QByteArray body, ReplyHandler deliver);

    QUrl baseUrl_;
    QByteArray baseEncoded_;
    Options options_;
    QNetworkAccessManager* manager_;
    std::unordered_map<QNetworkReply*, std::unique_ptr<Call>> pending_;
    int parsing_ = 0;
};
