#pragma once

#include <QString>

// Windows only (built there alone): true when `file` carries a valid
// Authenticode signature, its chain trusted and not revoked, whose signer's
// name is exactly `publisher`; otherwise `why` says what failed.
bool verifyPublisherSignature(const QString& file, const QString& publisher, QString* why);
