#pragma once

#include <QString>

// Texts the sign-in screens share.
namespace authMessages {

// Every Google attempt that ends without a session of ours, other than a
// server error (whose own message is shown).
inline const QString googleFailed = QStringLiteral("Google sign-in was cancelled or could not complete.");
// A sign-in whose token the credential store refused to keep.
inline const QString notStoredSecurely = QStringLiteral("Your sign-in can't be stored securely on this device.");

}  // namespace authMessages
