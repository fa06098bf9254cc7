#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

// Hands a URL to the system's default browser. The one seam between the
// client and the browser: tests provide their own launcher that records.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the system could not open it (no browser, no handler).
    virtual bool launch(const QUrl& url);
    static std::shared_ptr<UrlLauncher> createDefault();
};

// True for the URLs the client may open: https with a host (and, in sandbox
// builds only, plain http to a loopback host).
bool isOpenableExternalUrl(const QUrl& url);

// Opens `url` in the system browser through the scope's UrlLauncher when it
// is openable; returns whether the system opened it. Nothing is ever shown
// inside the client, except when the system cannot open it: then a dialog in
// `context`'s window (none: the active window) says so and offers the link
// to copy.
bool openExternalUrl(const QUrl& url, QWidget* context = nullptr);
// The text is parsed as a URI (strictly) first.
bool openExternalUrl(const QString& url, QWidget* context = nullptr);

// The dialog of a link the system could not open: why, the link (selectable)
// and "Copy link". Made by openExternalUrl; null without a window.
QWidget* showUnopenedLink(const QUrl& url, QWidget* context);
