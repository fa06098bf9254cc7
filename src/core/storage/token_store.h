#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The session kept between runs: the bearer token in the OS credential store
// (never in the preference store), and the last user object as JSON in the
// preference store. A write-through copy of the token lives in memory, so a
// request never waits on the credential store; the store is read once at
// start-up (`load`), with a bound on how long that read may take.
class TokenStore {
public:
    // Start-up only: reads the stored token into memory, then calls `done`
    // (also when the store fails or does not answer in time: no token then).
    static void load(std::function<void()> done);

    // The stored token (the in-memory copy); absent when none is stored.
    static std::optional<QString> token();
    // True only when a token is stored and it is not the empty text.
    static bool hasToken();

    // Writes the token, waits for that write, then the user JSON. On a
    // credential-store failure nothing is stored and `done` gets a StoreError.
    static void save(const QString& token, const Json& user, QObject* context, Callback<Unit> done);
    // Writes the user JSON; the token stays.
    static void saveUser(const Json& user);
    // The cached user object; absent when nothing is stored, the text is not
    // valid JSON, or the JSON is not an object.
    static std::optional<Json> cachedUser();
    // Removes the token, waits, then removes the user. The device id and the
    // onboarding flag stay. The in-memory copy is cleared at once.
    static void clear(QObject* context, Callback<Unit> done);

    // Runs the event loop until the writes and removals already started have
    // reached the credential store, for at most `maxMs` (used when the
    // application quits, so a sign-out right before quitting still lands).
    static void finishPending(int maxMs);
};
