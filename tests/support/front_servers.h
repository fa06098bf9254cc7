#pragma once

#include "support/https_file_server.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// The servers a deployment puts between the client and the backend, run by a
// test on loopback ports of 127.0.0.1 only, each from a configuration written
// into its own temporary directory, and stopped when the object goes:
//
//   NginxFront front(*tls, backend.port(), realtime.port());
//   if (!front.ok()) QSKIP(qPrintable(front.why()));
//   ... ApiClient on front.apiUrl(), the real-time endpoint on front.realtimeUrl(key) ...
//
//   SquidProxy proxy({"api.quorvin.test"});
//   ProxyEnvironment env(proxy.openUrl());
namespace quorvin::test {

// A loopback port free a moment ago (bound and released).
quint16 freeLoopbackPort();

// Debian's nginx as the TLS front of the test backend and the real-time
// server: the test CA's certificate, HTTP/2 offered, JSON gzipped, a short
// keep-alive, a small request body limit (413), a short upstream read time
// for the API (504) and for the WebSocket, and "/moved/api/..." answering
// 307 to "/api/...".
class NginxFront {
public:
    struct Settings {
        int keepAliveS = 1;
        int maxBodyKiB = 16;
        int apiReadTimeoutS = 2;
        int socketReadTimeoutS = 3;
    };

    // Empty when nginx is not installed.
    static QString executable();

    NginxFront(const TestTls& tls, quint16 backendPort, quint16 realtimePort);
    NginxFront(const TestTls& tls, quint16 backendPort, quint16 realtimePort, Settings settings);
    ~NginxFront();
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    // Running and accepting connections; else why() says what went wrong.
    bool ok() const { return ok_; }
    const QString& why() const { return why_; }
    quint16 port() const { return port_; }
    const Settings& settings() const { return settings_; }

    // "https://<host>:<port><prefix>/api"
    QUrl apiUrl(const QString& host = QStringLiteral("127.0.0.1"), const QString& prefix = {}) const;
    // "wss://<host>:<port>/app/<key>?protocol=7&client=quorvin-test&version=1.0"
    QUrl realtimeUrl(const QString& key, const QString& host = QStringLiteral("127.0.0.1")) const;
    // One line per request: "<method> <uri> <status> <protocol> <gzip ratio>"
    // ("-" when not gzipped).
    QStringList accessLog() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    Settings settings_;
    quint16 port_ = 0;
    bool ok_ = false;
    QString why_;
};

// squid as the desktop's proxy. Its open port lets anyone through; its
// sign-in port wants the user "alice" with the password "secret" (Basic).
// Host names in `hosts` resolve to 127.0.0.1 there; "blocked.quorvin.test"
// is refused (403), the way a school network refuses a site.
class SquidProxy {
public:
    static QString executable();

    explicit SquidProxy(const QStringList& hosts);
    ~SquidProxy();
    SquidProxy(const SquidProxy&) = delete;
    SquidProxy& operator=(const SquidProxy&) = delete;

    bool ok() const { return ok_; }
    // Not running because squid or its sign-in helper is not installed.
    bool missing = false;
    QString why;

    // "http://127.0.0.1:<open port>"
    QUrl openUrl() const;
    // "http://[<user info>@]127.0.0.1:<sign-in port>"; `userInfo` as in a
    // proxy setting ("alice:secret").
    QUrl signInUrl(const QString& userInfo = {}) const;
    // squid's access log: "... <result>/<status> <size> <method> <url> <user> ...".
    QStringList accessLog() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 openPort_ = 0;
    quint16 signInPort_ = 0;
    bool ok_ = false;
};

}  // namespace quorvin::test
