#include "core/services/update_apply_io.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_WIN
#include "core/services/update_verify_win.h"
#endif

namespace {

Result<Unit> failure(const QString& why) { return ApiException{why, std::nullopt}; }

// The system's proxy, except for loopback.
class DownloadProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool isHttpsAddress(const QUrl& url) {
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

const QStringList& installerArguments() {
    static const QStringList args{QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                  QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NORESTART"),
                                  QStringLiteral("/SUPPRESSMSGBOXES")};
    return args;
}

// --- downloader ---

UpdateDownloader::UpdateDownloader(QSslConfiguration tls) : tls_(std::move(tls)) {}

std::shared_ptr<UpdateDownloader> UpdateDownloader::createDefault() { return std::make_shared<UpdateDownloader>(); }

void UpdateDownloader::download(const QUrl& url, const QString& target, UpdateProgress progress, QObject* context,
                                Callback<Unit> done) {
    Callback<Unit> finish = guarded(context, std::move(done));
    if (!isHttpsAddress(url)) {
        finish(failure(QStringLiteral("The update address is not an https address.")));
        return;
    }
    auto file = std::make_shared<QFile>(target);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        finish(failure(QStringLiteral("The installer file could not be created: %1").arg(file->errorString())));
        return;
    }
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A manager of its own per download: nothing of ApiClient's (no token, no
    // API headers, no timers), no cookies kept between downloads.
    // Held by the application too, so that it is freed even when the client
    // exits right after the download, before the deferred delete runs.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setProxyFactory(new DownloadProxyFactory);
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_);
    // Redirects only to https (never from https to http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = manager->get(request);
    reply->setParent(manager);

    auto writeFailed = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, manager, [reply, file, writeFailed] {
        const QByteArray chunk = reply->readAll();
        if (*writeFailed) return;
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
        }
    });
    // Qt reports the size it counted once a download of unknown size ends;
    // the size is known only when the server said it.
    QObject::connect(reply, &QNetworkReply::downloadProgress, manager, [reply, progress](qint64 received, qint64 total) {
        if (total <= 0 || !progress || !reply->header(QNetworkRequest::ContentLengthHeader).isValid()) return;
        progress(static_cast<double>(received) / static_cast<double>(total));
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, file, writeFailed, finish] {
        manager->deleteLater();
        const QByteArray rest = reply->readAll();
        if (!*writeFailed && !rest.isEmpty() && file->write(rest) != rest.size()) *writeFailed = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString why;
        if (*writeFailed) why = QStringLiteral("The installer could not be written: %1").arg(file->errorString());
        else if (reply->error() != QNetworkReply::NoError) why = QStringLiteral("The download failed: %1").arg(reply->errorString());
        else if (status < 200 || status > 299) why = QStringLiteral("The download failed (%1).").arg(status);
        else if (!file->flush()) why = QStringLiteral("The installer could not be written: %1").arg(file->errorString());
        file->close();
        if (!why.isEmpty()) {
            file->remove();
            finish(failure(why));
            return;
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        finish(Unit{});
    });
}

// --- verifier ---

std::shared_ptr<UpdateVerifier> UpdateVerifier::createDefault() { return std::make_shared<UpdateVerifier>(); }

bool UpdateVerifier::verify(const QString& installer, QString* why) {
    const QString publisher = BuildSettings::updatePublisher();
    if (publisher.isEmpty()) {
        if (why) *why = QStringLiteral("No update publisher is configured.");
        return false;
    }
#ifdef Q_OS_WIN
    return verifyPublisherSignature(installer, publisher, why);
#else
    // Only Windows installers are offered, and only Windows can check their
    // publisher: nothing unverified ever runs.
    Q_UNUSED(installer);
    if (why) *why = QStringLiteral("Installer signatures can be checked only on Windows.");
    return false;
#endif
}

// --- launcher and exit ---

std::shared_ptr<UpdateLauncher> UpdateLauncher::createDefault() { return std::make_shared<UpdateLauncher>(); }

bool UpdateLauncher::start(const QString& program, const QStringList& arguments, QString* why) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    if (process.startDetached()) return true;
    if (why) *why = QStringLiteral("The installer could not be started: %1").arg(process.errorString());
    return false;
}

std::shared_ptr<AppExit> AppExit::createDefault() { return std::make_shared<AppExit>(); }

void AppExit::exit(int code) { QCoreApplication::exit(code); }

// --- the whole update ---

void applyDesktopUpdate(const QString& url, UpdateProgress progress, QObject* context, Callback<Unit> done) {
    Callback<Unit> fail = guarded(context, std::move(done));
    // Failures are reported from the event loop, as every other outcome.
    auto failLater = [fail](const QString& why) {
        QTimer::singleShot(0, QCoreApplication::instance(), [fail, why] { fail(failure(why)); });
    };
    const QUrl address(url, QUrl::StrictMode);
    if (!isHttpsAddress(address)) {
        failLater(QStringLiteral("The update address is not an https address."));
        return;
    }
    // Private to this user (0700 where permissions exist), removed again unless the installer runs.
    auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvin-update-XXXXXX"));
    if (!dir->isValid()) {
        failLater(QStringLiteral("No private temporary directory could be made: %1").arg(dir->errorString()));
        return;
    }
    const QString target = QDir(dir->path()).filePath(QStringLiteral("Quorvin-Setup.exe"));

    QuorvinApp& app = QuorvinApp::current();
    UpdateVerifier& verifier = app.get<UpdateVerifier>();
    UpdateLauncher& launcher = app.get<UpdateLauncher>();
    AppExit& exitSeam = app.get<AppExit>();
    // The progress reaches the caller only while its context exists; the
    // download itself goes on without it.
    QPointer<QObject> alive(context);
    const bool hasContext = context != nullptr;
    UpdateProgress report = [alive, hasContext, progress = std::move(progress)](double p) {
        if ((hasContext && !alive) || !progress) return;
        progress(p);
    };
    app.get<UpdateDownloader>().download(
        address, target, std::move(report), nullptr,
        [dir, target, fail, &verifier, &launcher, &exitSeam](Result<Unit> r) {
            if (!r.ok()) {
                fail(r);
                return;
            }
            QString why;
            if (!verifier.verify(target, &why)) {
                fail(failure(QStringLiteral("The installer failed verification: %1").arg(why)));
                return;
            }
            if (!launcher.start(target, installerArguments(), &why)) {
                fail(failure(why));
                return;
            }
            dir->setAutoRemove(false);  // the installer runs from it
            exitSeam.exit(0);
        });
}
