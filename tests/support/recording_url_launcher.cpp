#include "support/recording_url_launcher.h"

#include "core/app/quorvin_app.h"

#include <cstdio>
#include <cstdlib>

namespace quorvin::test {

QList<QUrl>& openedUrls() {
    auto* recorder = dynamic_cast<RecordingUrlLauncher*>(&QuorvinApp::current().get<UrlLauncher>());
    if (!recorder) {
        std::fprintf(stderr, "openedUrls: the scope's UrlLauncher is not a recorder\n");
        std::abort();
    }
    return recorder->opened;
}

}  // namespace quorvin::test
