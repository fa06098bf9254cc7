/*
 * Reaches the current app scope's launcher as its recorder and exposes the recorded URLs.
 */
#include "support/recording_url_launcher.h"

#include "core/app/quorvin_app.h"

#include <cstdio>
#include <cstdlib>

namespace quorvin::test {

RecordingUrlLauncher& urlLauncher() {
    auto* recorder = dynamic_cast<RecordingUrlLauncher*>(&QuorvinApp::current().get<UrlLauncher>());
    // A reference cannot be null, so any other launcher type ends the process here.
    if (!recorder) {
        std::fprintf(stderr, "urlLauncher: the scope's UrlLauncher is not a recorder\n");
        std::abort();
    }
    return *recorder;
}

QList<QUrl>& openedUrls() { return urlLauncher().opened; }

}  // namespace quorvin::test
