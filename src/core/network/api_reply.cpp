/*
 * Sorts a received reply into a value or a failure. The media type decides whether the bytes are
 * parsed at all; the status then decides whether the body is returned or just searched for its
 * message.
 */
#include "core/network/api_reply.h"

#include "core/json/json_split.h"

#include <optional>

namespace {

const QString kServerFault = QStringLiteral("Something went wrong on our end. Please try again shortly.");

}  // namespace

bool isJsonMediaType(QByteArray contentType) {
    const int semicolon = contentType.indexOf(';');
    if (semicolon >= 0) contentType.truncate(semicolon);
    contentType = contentType.trimmed().toLower();
    if (contentType == "application/json" || contentType == "text/json") return true;
    const int slash = contentType.indexOf('/');
    // Needs a type before the slash, so "application/problem+json" passes and a bare "+json" does
    // not.
    return slash > 0 && contentType.endsWith("+json");
}

Result<Json> unwrapReply(int status, const QByteArray& contentType, const QByteArray& bytes, bool keepListsAsText) {
    Json body = Json::object();
    if (isJsonMediaType(contentType)) {
        JsonSplit split;
        split.defer = keepListsAsText && status < 400;
        if (std::optional<Json> parsed = parseJson(bytes, split); parsed && parsed->is_object())
            body = std::move(*parsed);
    }
    if (status < 400) return body;

    std::optional<QString> message;
    if (auto it = body.find("message"); it != body.end() && !it->is_null()) message = textOf(*it);
    if (status >= 500) {
        // A 503 with an empty text or one of 140 or more characters gets the general sentence; a
        // 404's message passes at any length.
        if (!message || message->isEmpty() || message->size() >= 140) message = kServerFault;
    } else if (!message) {
        message = QStringLiteral("Request failed (%1).").arg(status);
    }
    return ApiException{*message, status};
}
