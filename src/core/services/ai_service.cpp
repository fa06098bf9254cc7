/*
 * Sends a prompt to the chosen copilot and reads the answer's text; a failed request skips the
 * parsing and passes its failure on as an AiResult failure.
 */
#include "core/services/ai_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"

Result<AiResult> AiResult::parse(const Json& reply) {
    return readRecord(reply, [](JsonReader& r) {
        // These three reads only check types and drop the values, so a numeric "model" fails the
        // reply even when "text" is good.
        r.optText("provider");
        r.optText("model");
        r.real("cost_usd", 0);
        return AiResult{r.text("text", QString())};
    });
}

AiService::AiService() : api_(&ApiClient::instance()) {}
AiService::AiService(ApiClient& api) : api_(&api) {}

void AiService::copilot(const QString& copilot, const QString& prompt, std::optional<int> maxTokens,
                        QObject* context, Callback<AiResult> done) const {
    Json body = {{"prompt", sstr(prompt)}};
    if (maxTokens) body["max_tokens"] = *maxTokens;
    api_->post(ApiPath("/ai/copilot").segment(copilot), body, context, [done = std::move(done)](Result<Json> r) {
        done(r.ok() ? AiResult::parse(r.value()) : r.failureAs<AiResult>());
    });
}
