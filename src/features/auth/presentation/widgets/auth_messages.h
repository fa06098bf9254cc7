#pragma once

#include <QString>

// Texts the sign-in screens share.
namespace authMessages {

// Every Google attempt that ends without a session of ours, other than a
// server error (whose own message is shown).
inline const QString googleFailed = QStringLiteral("Google sign-in was cancelled or could not complete.");
// A sign-in, registration or code check that got no answer from the server.
inline const QString networkError = QStringLiteral("Network error — check your connection and try again.");
// A code request of the code sign-in screens that got no answer.
inline const QString cannotReachServer = QStringLiteral("Cannot reach the server. Check your connection.");

}  // namespace authMessages
