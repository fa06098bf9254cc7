#pragma once

// Windows only: plain C++ and the Windows API, no Qt, so the cross-compiled
// tests run it under Wine as it is.

#include <string>

// True when `file` carries a valid Authenticode signature whose chain ends at
// a root the machine trusts and whose signer's name is exactly `publisher`.
// An empty publisher refuses every file. Otherwise `why` says what failed.
bool verifyPublisherSignature(const std::wstring& file, const std::wstring& publisher, std::wstring* why);
