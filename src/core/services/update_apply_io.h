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
//   applyDesktopUpdate(url, [](double p) { ... }, this, [](Result<Unit> r) { ... });
//
// On success the installer runs and the client exits (code 0): `done` is
// called only with a failure, always as an ApiException without status.

using UpdateProgress = std::function<void(double fraction)>;

// Fetches an https address into a file with a client of its own: no base
// URL, no bearer token, no API headers or timeouts. Redirects are followed
// only to https.
class UpdateDownloader {
public:
    // `tls` is the TLS configuration of every download (tests add their own CA).
    explicit UpdateDownloader(QSslConfiguration tls = QSslConfiguration::defaultConfiguration());
    virtual ~UpdateDownloader() = default;
    static std::shared_ptr<UpdateDownloader> createDefault();

    // Writes the body into `target` (created new; it must not exist). Reports
    // received / total as a fraction when the total is known, nothing when it
    // is not. A failed or non-2xx download fails and removes the file.
    virtual void download(const QUrl& url, const QString& target, UpdateProgress progress, QObject* context,
                          Callback<Unit> done);

private:
    QSslConfiguration tls_;
};

// Decides whether a downloaded installer may be started. The default trusts
// only an Authenticode signature of BuildSettings::updatePublisher() (Windows);
// elsewhere it refuses every file.
class UpdateVerifier {
public:
    virtual ~UpdateVerifier() = default;
    static std::shared_ptr<UpdateVerifier> createDefault();
    // True when the file may run; otherwise `why` says what failed.
    virtual bool verify(const QString& installer, QString* why);
};

// Starts the installer as a new process (never through a shell) and waits
// until it has started.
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

// Downloads the installer at `url` (an absolute https address; anything else
// fails before any request) into a private temporary directory as
// "Quorvin-Setup.exe", verifies it, starts it with installerArguments() and
// ends the client. The directory is removed again when anything fails.
void applyDesktopUpdate(const QString& url, UpdateProgress progress, QObject* context, Callback<Unit> done);
