#pragma once

#include <QString>
#include <QUrl>

#include <memory>

// Hands a URL to the system's default browser. The one seam between the
// client and the browser: tests provide their own launcher that records.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual void launch(const QUrl& url);
    static std::shared_ptr<UrlLauncher> createDefault();
};

// True for the URLs the client may open: https with a host (and, in sandbox
// builds only, plain http to a loopback host).
bool isOpenableExternalUrl(const QUrl& url);

// Opens `url` in the system browser through the scope's UrlLauncher when it
// is openable; returns whether it was handed on. Nothing is ever shown inside
// the client.
bool openExternalUrl(const QUrl& url);
// The text is parsed as a URI (strictly) first.
bool openExternalUrl(const QString& url);
