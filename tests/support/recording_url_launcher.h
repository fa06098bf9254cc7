#pragma once

#include "core/ui/external_url.h"

#include <QList>
#include <QUrl>

namespace quorvin::test {

// Every test scope starts with this launcher: URLs the client would open in
// the browser are recorded instead.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    void launch(const QUrl& url) override { opened << url; }
    QList<QUrl> opened;
};

// The URLs the current scope's client handed to the browser.
QList<QUrl>& openedUrls();

}  // namespace quorvin::test
