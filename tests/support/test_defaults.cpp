#include "support/test_defaults.h"

#include "core/app/quorvin_app.h"
#include "core/storage/credential_store.h"
#include "core/storage/preference_store.h"
#include "support/memory_credential_store.h"

namespace quorvin::test {

void installTestDefaults(QuorvinApp& app) {
    app.provide<CredentialStore>(std::make_shared<MemoryCredentialStore>());
    app.provide<PreferenceStore>(temporaryPreferenceStore());
}

}  // namespace quorvin::test
