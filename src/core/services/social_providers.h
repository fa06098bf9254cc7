#pragma once

#include "core/json/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ApiClient;

// The Google entry of GET "/auth/social/providers", which the Google sign-in
// block asks ApiClient for directly.
struct GoogleProvider {
    // "providers"."google"."web_client_id" in text form; absent when missing or null.
    std::optional<QString> webClientId;
    // "enabled" is the JSON boolean true and the client id is present and not empty.
    bool enabled = false;

    // Never fails: any other shape reads as disabled.
    static GoogleProvider fromReply(const Json& reply);
    // GET "/auth/social/providers"; every failure reads as disabled. `done`
    // runs only while `context` exists.
    static void lookup(ApiClient& api, QObject* context, std::function<void(GoogleProvider)> done);
};
