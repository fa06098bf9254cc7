#include "core/ui/external_url.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"

#include <QDesktopServices>
#include <QHostAddress>

void UrlLauncher::launch(const QUrl& url) { QDesktopServices::openUrl(url); }

std::shared_ptr<UrlLauncher> UrlLauncher::createDefault() { return std::make_shared<UrlLauncher>(); }

namespace {
bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}  // namespace

bool isOpenableExternalUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && BuildSettings::sandboxBuild() && isLoopback(url.host());
}

bool openExternalUrl(const QUrl& url) {
    if (!isOpenableExternalUrl(url)) return false;
    QuorvinApp::current().get<UrlLauncher>().launch(url);
    return true;
}

bool openExternalUrl(const QString& url) { return openExternalUrl(QUrl(url, QUrl::StrictMode)); }
