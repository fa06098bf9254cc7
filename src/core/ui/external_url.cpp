/*
 * Decides whether a URL may leave the client, hands it to the system browser, and puts up a dialog
 * with a copyable link when that fails. Both openExternalUrl overloads pass the check in
 * isOpenableExternalUrl before the current app scope's UrlLauncher is asked. A refused URL ends
 * there silently, while one the launcher could not open goes on to showUnopenedLink.
 */
#include "core/ui/external_url.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

bool UrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

std::shared_ptr<UrlLauncher> UrlLauncher::createDefault() { return std::make_shared<UrlLauncher>(); }

namespace {
bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

const QString kCopied = QStringLiteral("Link copied.");
}  // namespace

bool isOpenableExternalUrl(const QUrl& url) {
    // The host test also turns away forms like mailto:, which are valid and absolute but have no
    // host.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && BuildSettings::sandboxBuild() && isLoopback(url.host());
}

bool openExternalUrl(const QUrl& url, QWidget* context) {
    // The caller gets the same false for a refused URL as for a failed launch; only the latter
    // shows the dialog.
    if (!isOpenableExternalUrl(url)) return false;
    if (QuorvinApp::current().get<UrlLauncher>().launch(url)) return true;
    // Without a browser the user would see nothing at all: say so, and give
    // the link to open elsewhere.
    showUnopenedLink(url, context);
    return false;
}

// Strict parsing leaves malformed text as an invalid QUrl, which the check refuses, where tolerant
// parsing would try to repair it.
bool openExternalUrl(const QString& url, QWidget* context) { return openExternalUrl(QUrl(url, QUrl::StrictMode), context); }

QWidget* showUnopenedLink(const QUrl& url, QWidget* context) {
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    ui::OverlayHost* host = ui::OverlayHost::of(window);
    // Checked before any widget is made, so an early return leaves no parentless body behind.
    if (!host) return nullptr;
    const QString link = url.toString(QUrl::FullyEncoded);

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(12);
    auto* title = new ui::Label(QStringLiteral("The page could not be opened"),
                                ui::ThemeTextStyle(&TextTheme::titleLarge).withWeight(800), body);
    title->setOverflow(ui::Label::Overflow::Wrap);
    col->addWidget(title);
    auto* why = new ui::Label(QStringLiteral("No browser opened this link on this computer. Copy it and open it in a "
                                             "browser."),
                              ui::ThemeTextStyle(), body);
    why->setOverflow(ui::Label::Overflow::Wrap);
    col->addWidget(why);
    auto* field = new QLineEdit(link, body);
    field->setReadOnly(true);
    // Setting the text leaves the cursor at its end; moving it back shows a long link from its
    // scheme and host.
    field->setCursorPosition(0);
    field->setAccessibleName(QStringLiteral("Link"));
    col->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), body);
    auto* copy = new QPushButton(QStringLiteral("Copy link"), body);
    copy->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(copy);
    col->addLayout(buttons);

    QObject::connect(close, &QPushButton::clicked, body, [body] { ui::Modal::closeWith(body); });
    // The click comes later, when the window may be gone, hence the QPointer; the link is held by
    // value.
    QObject::connect(copy, &QPushButton::clicked, body, [body, link, window = QPointer<QWidget>(window)] {
        QApplication::clipboard()->setText(link);
        ui::Modal::closeWith(body);
        if (window)
            if (ui::OverlayHost* h = ui::OverlayHost::of(window)) h->showSnack(kCopied);
    });

    ui::DialogOptions options;
    options.maxWidth = 480;
    options.accessibleName = QStringLiteral("The page could not be opened");
    host->showDialog(body, options);
    copy->setFocus();
    return body;
}
