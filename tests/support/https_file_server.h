#pragma once

#include "support/test_backend.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

class QSslServer;

namespace quorvin::test {

// A certificate authority and a server certificate for 127.0.0.1 made at
// test time with the openssl command (valid for two days, never stored
// beyond the test's temporary directory). A client trusts the server only
// when the CA is added to its TLS configuration; nothing ignores TLS errors.
struct TestTls {
    QSslCertificate ca;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QString caPath;  // the CA as a PEM file

    // Null when openssl is missing or fails; `why` says which. The server
    // certificate also names each of `dnsNames` (as a front server with a
    // host name would need).
    static std::shared_ptr<TestTls> make(QString* why, const QStringList& dnsNames = {});
    // The default TLS configuration with the test CA added.
    QSslConfiguration clientConfiguration() const;
    // The server side: certificate, key, and the CA as its chain.
    QSslConfiguration serverConfiguration() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// A loopback HTTPS server of fixed files, for download tests: each path
// answers with its body, with or without a Content-Length (then chunked), or
// with a redirect or an error status; or it stalls, never ends, or never
// answers. Records every request head.
class HttpsFileServer : public QObject {
    Q_OBJECT
public:
    struct File {
        QByteArray body = {};
        bool knownLength = true;  // false: chunked, so the size is unknown
        int status = 200;
        QByteArray location = {}; // a redirect's target
        int chunkSize = 4096;     // bytes per write (chunked: per chunk)
        qint64 declaredLength = -1;  // the Content-Length announced (-1: the body's size)
        bool stallAfterBody = false; // then sends nothing more and keeps the connection open
        bool endless = false;        // then keeps sending chunks of chunkSize until the client goes
        bool silent = false;         // answers nothing at all (the connection stays open)
    };

    explicit HttpsFileServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~HttpsFileServer() override;

    bool isListening() const;
    quint16 port() const;
    // "https://127.0.0.1:<port><path>"
    QUrl url(const QString& path) const;

    void serve(const QString& path, File file);
    const QList<RecordedRequest>& requests() const { return requests_; }
    // Answers written out in full and their connection closed.
    int sent() const { return sent_; }
    // TLS handshakes that failed (a client that did not trust us).
    int handshakeFailures() const { return handshakeFailures_; }

private:
    void accept();
    void answer(class QSslSocket* socket, const RecordedRequest& request);

    QSslServer* server_;
    QHash<QString, File> files_;
    QList<RecordedRequest> requests_;
    int handshakeFailures_ = 0;
    int sent_ = 0;
};

}  // namespace quorvin::test
