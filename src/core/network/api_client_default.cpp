#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"
#include "core/storage/token_store.h"

// Kept apart from the client itself, so that a test that builds its own
// client does not need the credential store.
ApiClient& ApiClient::instance() { return QuorvinApp::current().get<ApiClient>(); }

std::shared_ptr<ApiClient> ApiClient::createDefault() {
    Options options;
    options.token = [] { return TokenStore::token(); };
    return std::make_shared<ApiClient>(QUrl(BuildSettings::apiBaseUrl()), std::move(options));
}
