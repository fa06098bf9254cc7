#pragma once

#include "core/network/api_result.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// Downloading, checking and starting an update installer. Each step is a
// seam of the application scope, so a test can serve the installer from
// loopback HTTPS, accept it with its own check and watch it start.
//
//   UpdateCancel cancel = applyDesktopUpdate(url, [](double p) { ... }, this, [](Result<Unit> r) { ... });
//   cancel();  // the user's Cancel: the download stops, `done` is not called
//
// On success the installer runs and the client exits (code 0): `done` is
// called only with a failure, always as an ApiException without status.

using UpdateProgress = std::function<void(double fraction)>;
// Stops an update that has not started its installer yet; harmless after.
using UpdateCancel = std::function<void()>;

// Fetches an https address into a file with a client of its own: no base
// URL, no bearer token, no API headers or timeouts. Redirects are followed
// only to https.
class UpdateDownloader {
public:
    // The largest installer taken; a bigger one fails before or while it arrives.
    static constexpr qint64 kMaxBytes = qint64(512) << 20;  // 512 MiB
    // A download that receives nothing for this long fails (counted from the
    // request, so a server that never answers fails too).
    static constexpr int kStallMs = 30000;

    // `tls` is the TLS configuration of every download (tests add their own CA).
    explicit UpdateDownloader(QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
                              qint64 maxBytes = kMaxBytes);
    virtual ~UpdateDownloader() = default;
    static std::shared_ptr<UpdateDownloader> createDefault();

    // Writes the body into `target` (created new; it must not exist). Reports
    // received / total as a fraction when the total is known, nothing when it
    // is not. A failed, stalled, oversized or non-2xx download fails and
    // removes the file. Destroying `context` stops the download (the file is
    // removed, `done` is not called). The stall timer comes from the scope's Timers.
    virtual void download(const QUrl& url, const QString& target, UpdateProgress progress, QObject* context,
                          Callback<Unit> done);

private:
    QSslConfiguration tls_;
    qint64 maxBytes_;
};

// Decides whether a downloaded installer may be started. The default trusts
// only an Authenticode signature of BuildSettings::updatePublisher() (Windows);
// elsewhere it refuses every file.
class UpdateVerifier {
public:
    virtual ~UpdateVerifier() = default;
    static std::shared_ptr<UpdateVerifier> createDefault();
    // Whether any installer could pass here. False, with `why`, where no
    // check can run (not Windows, or no publisher configured): then nothing
    // is downloaded.
    virtual bool ready(QString* why);
    // True when the file may run; otherwise `why` says what failed. Runs on a
    // worker thread: it must not touch widgets or the scope.
    virtual bool verify(const QString& installer, QString* why);
};

// Starts the installer as a new process (never through a shell) and waits
// until it has started. On Windows it asks for elevation.
class UpdateLauncher {
public:
    virtual ~UpdateLauncher() = default;
    static std::shared_ptr<UpdateLauncher> createDefault();
    virtual bool start(const QString& program, const QStringList& arguments, QString* why);
};

// Ends the client once the installer runs.
class AppExit {
public:
    virtual ~AppExit() = default;
    static std::shared_ptr<AppExit> createDefault();
    // Leaves the event loop, so main returns `code`.
    virtual void exit(int code);
};

// The unattended-install switches of the installer, in order.
const QStringList& installerArguments();

// The name of the installer's private directories in the temporary directory.
inline constexpr char kUpdateDirPrefix[] = "quorvin-update-";

// Downloads the installer at `url` (an absolute https address; anything else
// fails before any request, and so does a platform whose verifier is not
// ready) into a private temporary directory as "Quorvin-Setup.exe",
// verifies it off the UI thread, starts it with installerArguments() and
// ends the client. The directory is removed again when anything fails or
// the update is cancelled; after a start it is marked, and
// removeStartedUpdateDirs() takes it away once the installer is done.
UpdateCancel applyDesktopUpdate(const QString& url, UpdateProgress progress, QObject* context, Callback<Unit> done);

// Removes the private directories of installers that were started (or left
// by a client that ended mid-download more than a day ago). One that cannot
// be removed yet (its installer still runs) stays for the next time.
void removeStartedUpdateDirs();
