#pragma once

#include <QString>

// The installation's identity and the onboarding flag, in the preference
// store. Nothing here passes a failure on.
class DeviceInfo {
public:
    // Loads "quorvin.device_id", or makes and stores a random UUID v4 when it
    // is absent or empty; on a store failure uses a new id held in memory only.
    static void init();
    // The identifier set by init() (36 characters, no braces); init() runs
    // first if it has not yet.
    static QString deviceId();
    // The stored flag; false when absent or unreadable.
    static bool isOnboarded();
    // Stores true; failures are ignored.
    static void setOnboarded();
};
