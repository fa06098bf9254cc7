#include "support/test_defaults.h"

#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "core/storage/credential_store.h"
#include "core/storage/preference_store.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "support/memory_credential_store.h"
#include "support/recording_url_launcher.h"
#include "support/test_backend.h"

namespace quorvin::test {

void installTestDefaults(QuorvinApp& app) {
    app.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
    app.provide<PreferenceStore>(temporaryPreferenceStore());
    // Theme changes apply at once, and "system" means light, whatever the machine says.
    app.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    app.provide(std::make_shared<SystemAppearance>(false));
    // No test ever opens a browser.
    app.provide<UrlLauncher>(std::make_shared<RecordingUrlLauncher>());
    // No server unless a test starts one (useBackend): a test never reaches a
    // sandbox that happens to run on the build's API port.
    app.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
    // Nor a real-time server, unless a test provides its own endpoint.
    app.provide(std::make_shared<ReverbEndpoint>(
        ReverbEndpoint{QUrl(QStringLiteral("ws://127.0.0.1:%1/app/none?protocol=7").arg(refusedPort()))}));
}

}  // namespace quorvin::test
