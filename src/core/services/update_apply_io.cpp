#include "core/services/update_apply_io.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"
#include "core/services/update_apply_win.h"

#include <QCoreApplication>
#include <QDateTime>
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
#include <QThreadPool>
#include <QTimer>

#ifdef Q_OS_WIN
#include "core/services/update_verify_win.h"
#endif

namespace {

Result<Unit> failure(const QString& why) { return ApiException{why, std::nullopt}; }

// Written into a private directory once its installer has started.
const QString kStartedMarker = QStringLiteral("started");
// Qt's read buffer of a download: what arrives beyond it waits in the socket.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;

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

// The installer's private directory: only this user may change it (0700
// here; on Windows rights of its own, see update_apply_win.h). Removed with
// everything in it when the last holder lets go, unless kept.
class PrivateDir {
public:
    static std::shared_ptr<PrivateDir> make(QString* why) {
#ifdef Q_OS_WIN
        std::wstring error;
        const std::wstring path = makePrivateUpdateFolder(&error);
        if (path.empty()) {
            *why = QString::fromStdWString(error);
            return nullptr;
        }
        return std::shared_ptr<PrivateDir>(new PrivateDir(QDir::fromNativeSeparators(QString::fromStdWString(path))));
#else
        QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kUpdateDirPrefix) + QStringLiteral("XXXXXX"));
        if (!dir.isValid()) {
            *why = dir.errorString();
            return nullptr;
        }
        dir.setAutoRemove(false);
        return std::shared_ptr<PrivateDir>(new PrivateDir(dir.path()));
#endif
    }
    ~PrivateDir() {
        if (!keep_) QDir(path_).removeRecursively();
    }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;

    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }
    // The installer runs from it: marked, and left for removeStartedUpdateDirs().
    void keepStarted() {
        keep_ = true;
        QFile marker(filePath(kStartedMarker));
        (void)marker.open(QIODevice::WriteOnly);
    }

private:
    explicit PrivateDir(QString path) : path_(std::move(path)) {}
    QString path_;
    bool keep_ = false;
};

}  // namespace

const QStringList& installerArguments() {
    static const QStringList args = [] {
        QStringList list;
        for (const std::wstring& s : installerSwitches()) list.push_back(QString::fromStdWString(s));
        return list;
    }();
    return args;
}

// --- downloader ---

UpdateDownloader::UpdateDownloader(QSslConfiguration tls, qint64 maxBytes) : tls_(std::move(tls)), maxBytes_(maxBytes) {}

std::shared_ptr<UpdateDownloader> UpdateDownloader::createDefault() { return std::make_shared<UpdateDownloader>(); }

void UpdateDownloader::download(const QUrl& url, const QString& target, UpdateProgress progress, QObject* context,
                                Callback<Unit> done) {
    Callback<Unit> finish = guarded(context, std::move(done));
    if (!isHttpsAddress(url)) {
        finish(failure(QStringLiteral("The update address is not an https address.")));
        return;
    }
    auto file = std::make_shared<QFile>(target);
    // Unbuffered: each piece reaches the disk as it comes, so a full disk
    // fails the write that meets it and the file shows what has arrived.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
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
    reply->setReadBufferSize(kReadBufferBytes);

    struct State {
        qint64 written = 0;
        bool writeFailed = false;
        bool tooLarge = false;
        bool stalled = false;
    };
    auto state = std::make_shared<State>();
    const qint64 maxBytes = maxBytes_;
    AppTimer* stall = QuorvinApp::current().get<Timers>().create(manager);
    QObject::connect(stall, &AppTimer::timeout, manager, [reply, state] {
        state->stalled = true;
        reply->abort();
    });
    stall->start(kStallMs, false);
    // The user's Cancel (or the end of the update's run): stop here.
    if (context) QObject::connect(context, &QObject::destroyed, manager, [reply] { reply->abort(); });

    // A size the server announces beyond the bound fails before any byte is written.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, manager, [reply, state, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes && !state->tooLarge) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    auto write = [file, state, maxBytes](const QByteArray& chunk) {
        if (state->writeFailed || state->tooLarge || chunk.isEmpty()) return;
        if (state->written + chunk.size() > maxBytes) {
            state->tooLarge = true;
            return;
        }
        if (file->write(chunk) != chunk.size()) state->writeFailed = true;
        state->written += chunk.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, manager, [reply, state, stall, write] {
        stall->start(kStallMs, false);
        write(reply->readAll());
        if (state->writeFailed || state->tooLarge) reply->abort();
    });
    // Qt reports the size it counted once a download of unknown size ends;
    // the size is known only when the server said it.
    QObject::connect(reply, &QNetworkReply::downloadProgress, manager, [reply, progress](qint64 received, qint64 total) {
        if (total <= 0 || !progress || !reply->header(QNetworkRequest::ContentLengthHeader).isValid()) return;
        progress(static_cast<double>(received) / static_cast<double>(total));
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, file, state, stall, write, maxBytes, finish] {
        stall->stop();
        manager->deleteLater();
        if (reply->isOpen()) write(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString why;
        if (state->tooLarge)
            why = QStringLiteral("The installer is larger than %1 MiB.").arg(maxBytes >> 20);
        else if (state->stalled)
            why = QStringLiteral("The download stalled: nothing arrived for %1 seconds.").arg(kStallMs / 1000);
        else if (state->writeFailed)
            why = QStringLiteral("The installer could not be written: %1").arg(file->errorString());
        else if (reply->error() != QNetworkReply::NoError)
            why = QStringLiteral("The download failed: %1").arg(reply->errorString());
        else if (status < 200 || status > 299)
            why = QStringLiteral("The download failed (%1).").arg(status);
        else if (!file->flush())
            why = QStringLiteral("The installer could not be written: %1").arg(file->errorString());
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

bool UpdateVerifier::ready(QString* why) {
    if (BuildSettings::updatePublisher().isEmpty()) {
        if (why) *why = QStringLiteral("No update publisher is configured.");
        return false;
    }
#ifdef Q_OS_WIN
    return true;
#else
    // Only Windows installers are offered, and only Windows can check their
    // publisher: nothing unverified ever runs, and nothing is fetched to be refused.
    if (why) *why = QStringLiteral("Installer signatures can be checked only on Windows.");
    return false;
#endif
}

bool UpdateVerifier::verify(const QString& installer, QString* why) {
    const QString publisher = BuildSettings::updatePublisher();
#ifdef Q_OS_WIN
    std::wstring reason;
    const bool ok = verifyPublisherSignature(QDir::toNativeSeparators(installer).toStdWString(),
                                             publisher.toStdWString(), &reason);
    if (!ok && why) *why = QString::fromStdWString(reason);
    return ok;
#else
    Q_UNUSED(installer);
    Q_UNUSED(publisher);
    ready(why);  // says why nothing passes here
    return false;
#endif
}

// --- launcher and exit ---

std::shared_ptr<UpdateLauncher> UpdateLauncher::createDefault() { return std::make_shared<UpdateLauncher>(); }

bool UpdateLauncher::start(const QString& program, const QStringList& arguments, QString* why) {
#ifdef Q_OS_WIN
    // Elevated, as an installer for all users must run: Windows asks the user.
    std::vector<std::wstring> args;
    for (const QString& a : arguments) args.push_back(a.toStdWString());
    std::wstring reason;
    const QString native = QDir::toNativeSeparators(program);
    if (startElevated(native.toStdWString(), args,
                      QDir::toNativeSeparators(QFileInfo(program).absolutePath()).toStdWString(), &reason))
        return true;
    if (why) *why = QString::fromStdWString(reason);
    return false;
#else
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    if (process.startDetached()) return true;
    if (why) *why = QStringLiteral("The installer could not be started: %1").arg(process.errorString());
    return false;
#endif
}

std::shared_ptr<AppExit> AppExit::createDefault() { return std::make_shared<AppExit>(); }

void AppExit::exit(int code) { QCoreApplication::exit(code); }

// --- the whole update ---

UpdateCancel applyDesktopUpdate(const QString& url, UpdateProgress progress, QObject* context, Callback<Unit> done) {
    Callback<Unit> fail = guarded(context, std::move(done));
    // Failures are reported from the event loop, as every other outcome.
    auto failLater = [fail](const QString& why) {
        QTimer::singleShot(0, QCoreApplication::instance(), [fail, why] { fail(failure(why)); });
    };
    const QUrl address(url, QUrl::StrictMode);
    if (!isHttpsAddress(address)) {
        failLater(QStringLiteral("The update address is not an https address."));
        return [] {};
    }
    QuorvinApp& app = QuorvinApp::current();
    UpdateVerifier& verifier = app.get<UpdateVerifier>();
    UpdateLauncher& launcher = app.get<UpdateLauncher>();
    AppExit& exitSeam = app.get<AppExit>();
    QString why;
    if (!verifier.ready(&why)) {
        failLater(QStringLiteral("The installer cannot be checked here: %1").arg(why));
        return [] {};
    }
    std::shared_ptr<PrivateDir> dir = PrivateDir::make(&why);
    if (!dir) {
        failLater(QStringLiteral("No private temporary directory could be made: %1").arg(why));
        return [] {};
    }
    const QString target = dir->filePath(QStringLiteral("Quorvin-Setup.exe"));

    // The update's run: deleting it (Cancel, or the end of the run) stops the
    // step under way and drops what comes after.
    QPointer<QObject> run = new QObject(QCoreApplication::instance());
    auto end = [run] { delete run.data(); };
    // The progress reaches the caller only while its context exists; the
    // download itself goes on without it.
    QPointer<QObject> alive(context);
    const bool hasContext = context != nullptr;
    UpdateProgress report = [alive, hasContext, progress = std::move(progress)](double p) {
        if ((hasContext && !alive) || !progress) return;
        progress(p);
    };
    app.get<UpdateDownloader>().download(
        address, target, std::move(report), run,
        [dir, target, fail, run, end, &verifier, &launcher, &exitSeam](Result<Unit> r) {
            if (!r.ok()) {
                end();
                fail(r);
                return;
            }
            // Off the UI thread: the check reads the whole file and may look
            // up revocation. Its answer comes back on the UI thread.
            auto started = [dir, target, fail, run, end, &launcher, &exitSeam](bool ok, const QString& why) {
                if (!run) return;  // cancelled meanwhile
                if (!ok) {
                    end();
                    fail(failure(QStringLiteral("The installer failed verification: %1").arg(why)));
                    return;
                }
                QString startWhy;
                if (!launcher.start(target, installerArguments(), &startWhy)) {
                    end();
                    fail(failure(startWhy));
                    return;
                }
                dir->keepStarted();
                end();
                exitSeam.exit(0);
            };
            QThreadPool::globalInstance()->start([target, &verifier, started = std::move(started)]() mutable {
                QString why;
                const bool ok = verifier.verify(target, &why);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [started = std::move(started), ok, why] { started(ok, why); },
                    Qt::QueuedConnection);
            });
        });
    return end;
}

void removeStartedUpdateDirs() {
    const QDir temp(QDir::tempPath());
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    const QStringList names = temp.entryList({QLatin1String(kUpdateDirPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        QDir dir(temp.filePath(name));
        const QFileInfo info(dir.path());
        if (info.isSymLink()) continue;
        if (dir.exists(kStartedMarker) || info.lastModified().toUTC() < dayAgo) dir.removeRecursively();
    }
}
