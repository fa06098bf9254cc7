// The session restore: a stored user text read back at start-up by a fresh
// preference store (TokenStore::cachedUser) and turned into the user by
// AppUser::fromApi, and the server's user object itself.
//
// Input: the first byte picks what the rest is:
//   0  the text stored under "quorvin.user";
//   1  the whole preference file;
//   2  a user object from the server, stored as a sign-in stores it and
//      restored: it must come back as the same user.

#include "core/app/quorvin_app.h"
#include "core/json/json.h"
#include "core/session/session_cubit.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using quorvin::fuzz::require;

namespace {

QString preferenceFile() {
    // Every write is synced to disk: in memory (tmpfs) where there is one, for speed.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/quorvin-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quorvin-fuzz-XXXXXX"));
    return dir.filePath(QStringLiteral("Quorvin.ini"));
}

// A new preference store over the file, as a new process would read it.
void reopenStore() {
    QuorvinApp::current().provide(std::make_shared<PreferenceStore>(preferenceFile()));
}

bool sameUser(const AppUser& a, const AppUser& b) {
    const AppUser::Fields& x = a.fields();
    const AppUser::Fields& y = b.fields();
    return x.role == y.role && x.name == y.name && x.email == y.email && x.phone == y.phone &&
           x.location == y.location && x.joinedOn == y.joinedOn && x.timezone == y.timezone &&
           x.locale == y.locale && x.emailVerified == y.emailVerified && x.phoneVerified == y.phoneVerified &&
           x.isAuthenticated == y.isAuthenticated;
}

// What the shell and the profile derive from a user; none may fail.
void useUser(const AppUser& u) {
    require(u.isAuthenticated(), "a user read from the server is signed in");
    require(!u.name().isEmpty(), "a restored user always has a name");
    (void)u.firstName();
    (void)u.initials();
    require(homeRouteForRole(u.role()).startsWith(QLatin1Char('/')), "every role has a home");
    (void)userRoleLabel(u.role());
    (void)u.copyWith(u.location() + QStringLiteral("!"));
}

std::optional<AppUser> restore() {
    reopenStore();
    const std::optional<Json> cached = TokenStore::cachedUser();
    if (!cached) return std::nullopt;
    require(cached->is_object(), "the cached user is an object");
    AppUser u = AppUser::fromApi(*cached);
    useUser(u);
    return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray rest = quorvin::fuzz::bytes(data + 1, size - 1);
    QFile::remove(preferenceFile());
    switch (data[0] % 3) {
    case 0: {
        reopenStore();
        PreferenceStore::instance().setString(PreferenceKeys::user, QString::fromUtf8(rest));
        (void)restore();
        break;
    }
    case 1: {
        QFile file(preferenceFile());
        if (!file.open(QIODevice::WriteOnly)) return 0;
        file.write(rest);
        file.close();
        (void)restore();
        break;
    }
    default: {
        const std::optional<Json> user = parseJson(rest);
        if (!user) return 0;
        // A value that is not an object reads like an empty one.
        const AppUser fromServer = AppUser::fromApi(*user);
        useUser(fromServer);
        if (!user->is_object()) return 0;
        reopenStore();
        const bool kept = TokenStore::saveUser(*user);
        const std::optional<AppUser> back = restore();
        if (!kept) {
            require(!back.has_value(), "a user beyond the bound is neither kept nor restored");
            break;
        }
        require(back.has_value(), "a stored user object is restored");
        require(sameUser(*back, fromServer), "the restored user is the user that was stored");
        break;
    }
    }
    return 0;
}
