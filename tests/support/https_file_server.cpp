#include "support/https_file_server.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>

namespace quorvin::test {

namespace {

bool runOpenssl(const QString& openssl, const QString& dir, const QStringList& args, QString* why) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(openssl, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why) *why = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

std::shared_ptr<TestTls> TestTls::make(QString* why, const QStringList& dnsNames) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        if (why) *why = QStringLiteral("the openssl command is not installed (scripts/setup installs it)");
        return nullptr;
    }
    auto tls = std::make_shared<TestTls>();
    tls->dir_ = std::make_unique<QTemporaryDir>();
    const QString d = tls->dir_->path();
    {
        QFile ext(d + QStringLiteral("/server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) return nullptr;
        QByteArray names = "IP:127.0.0.1";
        for (const QString& name : dnsNames) names += ",DNS:" + name.toLatin1();
        ext.write("subjectAltName=" + names + "\nbasicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    }
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!runOpenssl(openssl, d,
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=Quorvin Test CA"),
                                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    why) ||
        !runOpenssl(openssl, d,
                    QStringList{QStringLiteral("req")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                    why) ||
        !runOpenssl(openssl, d,
                    {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                     QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                    why))
        return nullptr;
    tls->caPath = d + QStringLiteral("/ca.pem");
    tls->ca = QSslCertificate(readFile(tls->caPath));
    tls->serverCertificate = QSslCertificate(readFile(d + QStringLiteral("/server.pem")));
    tls->serverKey = QSslKey(readFile(d + QStringLiteral("/server.key")), QSsl::Ec);
    if (tls->ca.isNull() || tls->serverCertificate.isNull() || tls->serverKey.isNull()) {
        if (why) *why = QStringLiteral("the certificates made by openssl could not be read");
        return nullptr;
    }
    return tls;
}

QSslConfiguration TestTls::clientConfiguration() const {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificate(ca);
    return c;
}

QSslConfiguration TestTls::serverConfiguration() const {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(serverCertificate);
    c.setPrivateKey(serverKey);
    c.setLocalCertificateChain({serverCertificate, ca});
    c.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show no certificate
    return c;
}

HttpsFileServer::HttpsFileServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), server_(new QSslServer(this)) {
    server_->setSslConfiguration(tls);
    connect(server_, &QSslServer::pendingConnectionAvailable, this, &HttpsFileServer::accept);
    connect(server_, &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError) {
        ++handshakeFailures_;
    });
    server_->listen(QHostAddress::LocalHost, 0);
}

HttpsFileServer::~HttpsFileServer() { server_->close(); }

bool HttpsFileServer::isListening() const { return server_->isListening(); }
quint16 HttpsFileServer::port() const { return server_->serverPort(); }

QUrl HttpsFileServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpsFileServer::serve(const QString& path, File file) { files_.insert(path, std::move(file)); }

void HttpsFileServer::accept() {
    while (auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection())) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            RecordedRequest r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            r.path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) r.headers.push_back({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            requests_.push_back(r);
            answer(socket, r);
        });
    }
}

void HttpsFileServer::answer(QSslSocket* socket, const RecordedRequest& request) {
    auto it = files_.constFind(QString::fromUtf8(request.path));
    File file = it == files_.constEnd() ? File{.body = "not found", .status = 404} : *it;
    if (file.silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(file.status) + " Status\r\nConnection: close\r\n"
                      "Content-Type: application/octet-stream\r\n";
    if (!file.location.isEmpty()) head += "Location: " + file.location + "\r\n";
    const qint64 length = file.declaredLength >= 0 ? file.declaredLength : file.body.size();
    head += file.knownLength ? "Content-Length: " + QByteArray::number(length) + "\r\n"
                             : QByteArray("Transfer-Encoding: chunked\r\n");
    head += "\r\n";
    socket->write(head);
    auto frame = [knownLength = file.knownLength](const QByteArray& part) {
        return knownLength ? part : QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    };
    for (qsizetype at = 0; at < file.body.size(); at += file.chunkSize) socket->write(frame(file.body.mid(at, file.chunkSize)));
    if (file.endless) {
        // Keeps a few chunks queued, as fast as the client takes them.
        const QByteArray part = frame(QByteArray(file.chunkSize, 'z'));
        auto topUp = [socket, part] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->encryptedBytesToWrite() + socket->bytesToWrite() < 4 * part.size())
                socket->write(part);
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
        topUp();
        return;
    }
    if (file.stallAfterBody) return;
    if (!file.knownLength) socket->write("0\r\n\r\n");
    connect(socket, &QSslSocket::disconnected, this, [this] { ++sent_; });
    socket->disconnectFromHost();
}

}  // namespace quorvin::test
