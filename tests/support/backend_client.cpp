/*
 * Points the scope's ApiClient at the test backend; a token source already set in the options is
 * kept instead of the stored token.
 */
#include "support/backend_client.h"

#include "core/storage/token_store.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

namespace quorvin::test {

ApiClient& useBackend(TestScope& scope, const TestBackend& backend, ApiClient::Options options) {
    if (!options.token) options.token = [] { return TokenStore::token(); };
    auto client = std::make_shared<ApiClient>(backend.baseUrl(), std::move(options));
    scope.provide(client);
    return *client;
}

}  // namespace quorvin::test
