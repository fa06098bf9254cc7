#pragma once

#include <QString>

// The secrets of the sign-in scenario that test_no_secret_output runs in a
// child process: shaped like real ones, distinctive enough to find anywhere.
namespace quorvin::test {

inline QString secretScenarioToken() { return QStringLiteral("41|q7RkVw2mXz9PbT4sLcN8hJ3dYf6gUa1eQo5i"); }
inline QString secretScenarioPassword() { return QStringLiteral("Corr3ct-Horse!Battery~Staple"); }

}  // namespace quorvin::test
