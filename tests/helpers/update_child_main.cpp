// quorvin-update-child: applies an update the way the client does, in a
// process of its own, so a test can watch the installer start and the
// client exit. Only the trust decisions are the test's: the downloader
// trusts the test CA, and the verifier accepts the one file whose SHA-256
// the test names. Starting the installer and exiting are the client's own.
//
//   quorvin-update-child <https url> <ca.pem> <sha256 hex of the installer>
//
// Prints "progress <fraction>" for each report and "failed: <why>" on failure
// (exit code 3); after a successful start the exit code is 0.

#include "core/app/quorvin_app.h"
#include "core/services/update_apply_io.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>

#include <cstdio>

// OpenSSL keeps per-thread state (random generators, error queues) that is
// freed when its thread ends. This process exits right after an HTTPS
// download, as the client does once the installer runs, and Qt's network
// thread may still be ending when the leak check runs (QThread::wait returns
// before the thread's destructors have run). Scoped to this program only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

class DigestVerifier final : public UpdateVerifier {
public:
    explicit DigestVerifier(QByteArray sha256Hex) : expected_(std::move(sha256Hex)) {}
    bool ready(QString*) override { return true; }
    bool verify(const QString& installer, QString* why) override {
        QFile f(installer);
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("unreadable");
            return false;
        }
        if (QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() == expected_) return true;
        *why = QStringLiteral("digest differs");
        return false;
    }

private:
    QByteArray expected_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quorvin-update-child <https url> <ca.pem> <sha256 hex>\n");
        return 2;
    }
    QFile caFile(args[2]);
    if (!caFile.open(QIODevice::ReadOnly)) return 2;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(caFile.readAll()));

    QuorvinApp& scope = QuorvinApp::current();
    scope.provide(std::make_shared<UpdateDownloader>(tls));
    scope.provide<UpdateVerifier>(std::make_shared<DigestVerifier>(args[3].toLatin1()));

    applyDesktopUpdate(
        args[1], [](double p) { std::printf("progress %.4f\n", p); std::fflush(stdout); }, nullptr,
        [](Result<Unit> r) {
            std::printf("failed: %s\n", r.apiError() ? qPrintable(r.apiError()->message) : "?");
            std::fflush(stdout);
            QCoreApplication::exit(3);
        });
    return app.exec();
}
