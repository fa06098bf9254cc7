#pragma once

#include "core/network/api_client.h"

#include <memory>

namespace quorvin::test {

class TestBackend;
class TestScope;

// Makes the scope's ApiClient (ApiClient::instance()) a client of `backend`
// that sends the stored token (TokenStore::token), as the real one does.
// Timeouts default to the real ones; tests of stalls pass shorter ones.
ApiClient& useBackend(TestScope& scope, const TestBackend& backend, ApiClient::Options options = {});

}  // namespace quorvin::test
