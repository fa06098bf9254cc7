/*
 * Reads the Google sign-in settings from the social provider list: lookup() fetches it and passes
 * a successful reply to fromReply(), which steps down the nested objects and returns the disabled
 * default as soon as one is missing.
 */
#include "core/services/social_providers.h"

#include "core/network/api_client.h"

GoogleProvider GoogleProvider::fromReply(const Json& reply) {
    GoogleProvider out;
    if (!reply.is_object()) return out;
    auto providers = reply.find("providers");
    if (providers == reply.end() || !providers->is_object()) return out;
    auto google = providers->find("google");
    if (google == providers->end() || !google->is_object()) return out;
    if (auto id = google->find("web_client_id"); id != google->end() && !id->is_null()) out.webClientId = textOf(*id);
    auto enabled = google->find("enabled");
    // Relies on webClientId being filled in above. The type is tested before the read, so a JSON 1
    // or "true" gives false.
    out.enabled = enabled != google->end() && enabled->is_boolean() && enabled->get<bool>() && out.webClientId &&
                  !out.webClientId->isEmpty();
    return out;
}

void GoogleProvider::lookup(ApiClient& api, QObject* context, std::function<void(GoogleProvider)> done) {
    api.get("/auth/social/providers", context, [done = std::move(done)](Result<Json> r) {
        if (done) done(r.ok() ? fromReply(r.value()) : GoogleProvider{});
    });
}
