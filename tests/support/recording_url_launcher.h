#pragma once

#include "core/ui/external_url.h"

#include <QList>
#include <QUrl>

namespace quorvin::test {

// Every test scope starts with this launcher: URLs the client would open in
// the browser are recorded instead. With `fails` set it answers like a system
// without a browser (the URL is still recorded as handed on).
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool launch(const QUrl& url) override {
        opened << url;
        return !fails;
    }
    QList<QUrl> opened;
    bool fails = false;
};

// The URLs the current scope's client handed to the browser.
QList<QUrl>& openedUrls();
// The current scope's launcher, to make it fail.
RecordingUrlLauncher& urlLauncher();

}  // namespace quorvin::test
