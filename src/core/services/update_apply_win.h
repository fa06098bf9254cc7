#pragma once

// Plain C++ and the Windows API, no Qt, so the cross-compiled tests run it
// under Wine as it is. All but the switches exist on Windows only.

#include <string>
#include <vector>

// The unattended-install switches of the installer, in order.
inline const std::vector<std::wstring>& installerSwitches() {
    static const std::vector<std::wstring> switches{L"/SILENT", L"/CLOSEAPPLICATIONS", L"/RESTARTAPPLICATIONS",
                                                    L"/NORESTART", L"/SUPPRESSMSGBOXES"};
    return switches;
}

// Makes a new folder "quorvin-update-<random>" in the user's temporary
// directory that only this user may change: its rights are not inherited
// from the temporary directory; the user has full control, SYSTEM too, and
// the administrators (whom an elevated installer may run as) may only read
// and run what is in it. Returns its path without a trailing separator, or
// an empty path with `why` set.
std::wstring makePrivateUpdateFolder(std::wstring* why);

// The command line of `arguments`: each one as it is, quoted only when it
// holds a space or a quote, separated by single spaces.
std::wstring joinArguments(const std::vector<std::wstring>& arguments);

// Starts `program` elevated (the "runas" verb; Windows asks the user) with
// `arguments` in order, from `directory`, and returns once the process has
// started. False, with `why` set, when it could not start or the user
// declined.
bool startElevated(const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& directory, std::wstring* why);
