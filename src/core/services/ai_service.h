#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QObject>
#include <QString>

#include <optional>

class ApiClient;

// A copilot's answer.
struct AiResult {
    QString text;  // "text" in text form, default ""

    // "provider" and "model" must be strings or absent, "cost_usd" a number
    // or absent (none of them is kept); anything else is a ReadError.
    static Result<AiResult> parse(const Json& reply);
};

class AiService {
public:
    // Over ApiClient::instance().
    AiService();
    explicit AiService(ApiClient& api);

    // POST "/ai/copilot/<copilot>" with "prompt", then "max_tokens" (a
    // number) only when given. `copilot` is one of "teacher", "student",
    // "parent", "school", "curriculum", "marketplace" (sent as one encoded
    // path segment).
    void copilot(const QString& copilot, const QString& prompt, std::optional<int> maxTokens, QObject* context,
                 Callback<AiResult> done) const;

private:
    ApiClient* api_;
};
