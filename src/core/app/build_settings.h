#pragma once

#include <QString>

// Values fixed when the client is built (CMake cache variables); the client
// reads no environment variable, argument or configuration file.
struct BuildSettings {
    static QString apiBaseUrl();
    static QString realtimeHost();
    static int realtimePort();
    static bool realtimeEncrypted();
    static QString realtimeKey();
    static QString realtimeClient();
    static QString deviceKindPassword();
    static QString deviceKindGoogle();
    static QString updatePublisher();
    static QString fontDownloadUrl();
    // True when the API base URL is plain http on loopback (sandbox and test builds).
    static bool sandboxBuild();

    static constexpr int clientBuild = 2;
    static constexpr int connectTimeoutMs = 20000;
    static constexpr int receiveTimeoutMs = 65000;
    // The most any one reply body from the backend may hold; the largest list
    // a screen reads is far below it.
    static constexpr qint64 maxReplyBytes = qint64(64) << 20;  // 64 MiB
};
