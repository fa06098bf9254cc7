#pragma once

#include "core/network/api_result.h"

#include <QString>

// What the client says when the network's proxy, not the server, turned a
// request away (a refused tunnel, credentials it wanted and did not get).
// Such a failure has no status, like a missing answer, but screens that put
// their own words on a missing answer show these instead.
namespace proxyAnswers {

inline const QString refused = QStringLiteral("The network's proxy refused the connection to the server.");
inline const QString needsSignIn =
    QStringLiteral("The network's proxy needs a sign-in. Check the user name and password in the proxy setting.");

inline bool isProxyAnswer(const ApiException& e) {
    return !e.statusCode && (e.message == refused || e.message == needsSignIn);
}

}  // namespace proxyAnswers
