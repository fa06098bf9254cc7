#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The session kept between runs: the bearer token in the OS credential store
// (never in the preference store), and the last user object as JSON in the
// preference store. A write-through copy of the token lives in memory, so
// neither a sign-in nor a request waits on the credential store; the store is
// read once at start-up (`load`), with a bound on how long that read may take.
//
// A sign-out first writes a "signed out" mark to the preference store; until
// the next sign-in succeeds, a start restores nothing, even a token that the
// credential store refused to remove.
class TokenStore {
public:
    // The largest user record kept, in bytes of its JSON text: far beyond any
    // real one, so nothing the server sends can slow a later start.
    static constexpr qsizetype maxUserBytes = 256 * 1024;

    // Start-up only: reads the stored token into memory, then calls `done`
    // (also when the store fails or does not answer in time: no token then).
    // After a sign-out no token is read, and the one left behind is removed.
    static void load(std::function<void()> done);

    // The stored token (the in-memory copy); absent when none is stored.
    static std::optional<QString> token();
    // True only when a token is stored and it is not the empty text.
    static bool hasToken();

    // The session in force: changes with every sign-in and sign-out, so a
    // reply can be told to belong to an earlier one.
    static quint64 session();

    // Signs in for this run at once (the in-memory copy holds `token` when
    // this returns), then keeps the session for later starts in the
    // background: the token, then the user JSON, then the sign-out mark is
    // lifted. It is kept as a whole or not at all: on any failure (credential
    // store refusing or not answering in time, a user that cannot be written
    // or is larger than maxUserBytes) no token and no user stay behind, the
    // next start begins signed out, `done` gets a StoreError, and, while this
    // is still the session in force, whenNotKept's listeners hear of it once.
    // This run stays signed in either way.
    static void save(const QString& token, const Json& user, QObject* context, Callback<Unit> done);
    // Runs `tell` each time a sign-in of this scope turns out not to be kept
    // for the next start; dropped with `context`.
    static void whenNotKept(QObject* context, std::function<void()> tell);
    // Writes the user JSON; the token stays. A user larger than maxUserBytes
    // is not written, and the older one goes (it no longer says who is
    // signed in). False when the user was not written.
    static bool saveUser(const Json& user);
    // The cached user object; absent after a sign-out, when nothing is
    // stored, the text is not valid JSON, the JSON is not an object, or the
    // text is larger than maxUserBytes (it is then removed unread).
    static std::optional<Json> cachedUser();
    // Marks the sign-out, removes the token, waits, then removes the user.
    // The device id and the onboarding flag stay. The in-memory copy is
    // cleared at once.
    static void clear(QObject* context, Callback<Unit> done);

    // Runs the event loop until the writes and removals already started have
    // reached the credential store, for at most `maxMs` (used when the
    // application quits, so a sign-out right before quitting still lands).
    static void finishPending(int maxMs);
};
