#include "core/storage/token_store.h"

#include "core/app/quorvin_app.h"
#include "core/storage/credential_store.h"
#include "core/storage/preference_store.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>
#include <vector>

namespace {

const QString tokenKey = QStringLiteral("quorvin.token");

// Start-up waits this long for the credential store, then goes on without a token.
constexpr int loadBoundMs = 3000;
// A write or removal may wait on the user unlocking the store; past this the
// caller hears of a failure instead of waiting for ever.
constexpr int changeBoundMs = 30000;

// The session's in-memory half, one per application scope. Credential-store
// operations run one after another, so a sign-out's removal can never land
// after a later sign-in's write, and each has a bound on its wait.
class TokenState final : public QObject {
public:
    static std::shared_ptr<TokenState> createDefault() { return std::make_shared<TokenState>(); }
    static TokenState& get() { return QuorvinApp::current().get<TokenState>(); }

    // Completes the running operation; true only for the first of its answer
    // and its bound, so each operation ends exactly once.
    struct Claim {
        std::function<bool()> take;
        std::shared_ptr<bool> ended;
        bool operator()() const { return take(); }
        // Not yet completed (neither answered nor past its bound).
        bool open() const { return !*ended; }
    };
    struct Op {
        std::function<void(Claim)> start;
        std::function<void()> timedOut;
        int boundMs;
    };

    void enqueue(Op op) {
        queue_.push_back(std::move(op));
        if (!running_) next();
    }

    bool busy() const { return running_ || !queue_.empty(); }

    // Tells everyone listening that the session in force will not be kept.
    void tellNotKept() {
        std::erase_if(listeners, [](const auto& l) { return !l.first; });
        const auto now = listeners;
        for (const auto& [context, tell] : now)
            if (context && tell) tell();
    }

    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    std::optional<QString> token;
    // Bumped by every change of `token`, so an answer that arrives after a
    // newer change does not overwrite it.
    quint64 generation = 0;

private:
    void next() {
        if (queue_.empty()) {
            running_ = false;
            return;
        }
        running_ = true;
        Op op = std::move(queue_.front());
        queue_.pop_front();

        AppTimer* bound = QuorvinApp::current().get<Timers>().create(this);
        QPointer<TokenState> self(this);
        QPointer<AppTimer> timer(bound);
        auto ended = std::make_shared<bool>(false);
        Claim claim{[self, timer, ended]() {
                        if (*ended || !self) return false;
                        *ended = true;
                        if (timer) timer->deleteLater();
                        QMetaObject::invokeMethod(self.data(), [self] { if (self) self->next(); }, Qt::QueuedConnection);
                        return true;
                    },
                    ended};
        connect(bound, &AppTimer::timeout, this, [claim, timedOut = op.timedOut] {
            if (claim() && timedOut) timedOut();
        });
        bound->start(op.boundMs, false);
        op.start(claim);
    }

    std::deque<Op> queue_;
    bool running_ = false;
};

// False, and nothing written, for a user beyond the bound.
bool writeUser(const Json& user) {
    const QString text = textOf(user);
    if (text.size() > TokenStore::maxUserBytes || text.toUtf8().size() > TokenStore::maxUserBytes) return false;
    return PreferenceStore::instance().setString(PreferenceKeys::user, text);
}

bool signedOutMarked() { return PreferenceStore::instance().boolean(PreferenceKeys::signedOut).value_or(false); }

bool markSignedOut() { return PreferenceStore::instance().setBool(PreferenceKeys::signedOut, true); }

StoreError noAnswer() { return StoreError{QStringLiteral("credential store: no answer")}; }

StoreError failureOf(const Result<Unit>& r) {
    if (const StoreError* e = r.storeError()) return *e;
    return StoreError{QStringLiteral("credential store: failed")};
}

}  // namespace

void TokenStore::load(std::function<void()> done) {
    TokenState& state = TokenState::get();
    QPointer<TokenState> alive(&state);
    if (signedOutMarked()) {
        // The sign-out may not have got the token out of the credential
        // store: it is not read, and removed once more.
        PreferenceStore::instance().remove(PreferenceKeys::user);
        auto finish = [done] {
            if (done) done();
        };
        state.enqueue({
            [alive, finish](TokenState::Claim claim) {
                CredentialStore::instance().remove(tokenKey, alive, [claim, finish](Result<Unit>) {
                    if (claim()) finish();
                });
            },
            finish,
            loadBoundMs,
        });
        return;
    }
    const quint64 before = state.generation;
    auto finish = [alive, before, done](std::optional<QString> token) {
        if (alive && alive->generation == before) alive->token = std::move(token);
        if (done) done();
    };
    state.enqueue({
        [alive, finish](TokenState::Claim claim) {
            CredentialStore::instance().read(tokenKey, alive, [claim, finish](Result<std::optional<QString>> r) {
                // A failing or locked store counts as no token.
                if (claim()) finish(r.ok() ? r.value() : std::nullopt);
            });
        },
        [finish] { finish(std::nullopt); },
        loadBoundMs,
    });
}

std::optional<QString> TokenStore::token() { return TokenState::get().token; }

bool TokenStore::hasToken() {
    const auto t = token();
    return t && !t->isEmpty();
}

quint64 TokenStore::session() { return TokenState::get().generation; }

void TokenStore::save(const QString& token, const Json& user, QObject* context, Callback<Unit> done) {
    TokenState& state = TokenState::get();
    const quint64 mine = ++state.generation;
    // Signed in for this run at once: no request waits on the credential
    // store, which may be prompting for a new keyring or not there at all.
    state.token = token;
    // Until both halves are written no start restores anything: a token
    // without its user, or the user of an earlier session beside this token,
    // must never sign anyone in.
    markSignedOut();
    QPointer<TokenState> alive(&state);
    auto deliver = guarded(context, std::move(done));
    // What was written for a sign-in that cannot be kept must not sign anyone
    // in later: the user goes and the token is removed again.
    auto undo = [alive](std::function<void()> then) {
        markSignedOut();
        PreferenceStore::instance().remove(PreferenceKeys::user);
        CredentialStore::instance().remove(tokenKey, alive, [then](Result<Unit>) {
            if (then) then();
        });
    };
    // The user hears of it only while this sign-in is the session in force.
    auto notKept = [alive, mine, deliver](StoreError error) {
        if (alive && alive->generation == mine) alive->tellNotKept();
        deliver(std::move(error));
    };
    state.enqueue({
        [alive, mine, token, user, deliver, undo, notKept](TokenState::Claim claim) {
            CredentialStore::instance().write(tokenKey, token, alive,
                [alive, mine, user, deliver, undo, notKept, claim](Result<Unit> r) {
                    if (!r.ok()) {
                        // Nothing is kept anywhere else; an earlier session's
                        // token may still be in the store: the mark stays on
                        // and it goes too.
                        if (!claim.open()) return;
                        undo([claim, notKept, error = failureOf(r)] {
                            if (claim()) notKept(error);
                        });
                        return;
                    }
                    // Written after its bound had already reported a failure:
                    // take it back unless a later change has taken over.
                    if (!alive) return;
                    if (!claim.open()) {
                        if (alive->generation == mine)
                            alive->enqueue({[undo](TokenState::Claim c) { undo([c] { c(); }); }, {}, changeBoundMs});
                        return;
                    }
                    // A sign-out issued meanwhile has already cleared the copy
                    // and removes what was just written: leave both to it.
                    if (alive->generation != mine) {
                        if (claim()) deliver(Unit{});
                        return;
                    }
                    if (writeUser(user) && PreferenceStore::instance().remove(PreferenceKeys::signedOut)) {
                        if (claim()) deliver(Unit{});
                        return;
                    }
                    undo([claim, notKept] {
                        if (claim()) notKept(StoreError{QStringLiteral("preference store: the user could not be written")});
                    });
                });
        },
        [notKept] {
            PreferenceStore::instance().remove(PreferenceKeys::user);
            notKept(noAnswer());
        },
        changeBoundMs,
    });
}

void TokenStore::whenNotKept(QObject* context, std::function<void()> tell) {
    TokenState::get().listeners.emplace_back(context, std::move(tell));
}

bool TokenStore::saveUser(const Json& user) {
    if (writeUser(user)) return true;
    PreferenceStore::instance().remove(PreferenceKeys::user);
    return false;
}

std::optional<Json> TokenStore::cachedUser() {
    if (signedOutMarked()) return std::nullopt;
    const auto text = PreferenceStore::instance().string(PreferenceKeys::user);
    if (!text) return std::nullopt;
    // Beyond the bound (no bounded writer made it): dropped unread, so it
    // cannot slow this start or any later one.
    const bool tooLong = text->size() > maxUserBytes;
    const QByteArray bytes = tooLong ? QByteArray() : text->toUtf8();
    if (tooLong || bytes.size() > maxUserBytes) {
        PreferenceStore::instance().remove(PreferenceKeys::user);
        return std::nullopt;
    }
    auto json = parseJson(bytes);
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

void TokenStore::clear(QObject* context, Callback<Unit> done) {
    // First of all, so that no later start signs back in, whatever the
    // credential store and the server make of the rest.
    markSignedOut();
    TokenState& state = TokenState::get();
    ++state.generation;
    state.token.reset();
    QPointer<TokenState> alive(&state);
    auto deliver = guarded(context, std::move(done));
    // The user goes in every case, after the token's removal was tried: a
    // sign-out keeps as little as it can.
    auto removeUser = [deliver](std::optional<StoreError> tokenError) {
        const bool userRemoved = PreferenceStore::instance().remove(PreferenceKeys::user);
        if (tokenError) deliver(*tokenError);
        else if (!userRemoved) deliver(StoreError{QStringLiteral("preference store: the user could not be removed")});
        else deliver(Unit{});
    };
    state.enqueue({
        [alive, removeUser](TokenState::Claim claim) {
            CredentialStore::instance().remove(tokenKey, alive, [claim, removeUser](Result<Unit> r) {
                if (!claim()) return;
                removeUser(r.ok() ? std::nullopt : std::optional<StoreError>(failureOf(r)));
            });
        },
        [removeUser] { removeUser(noAnswer()); },
        changeBoundMs,
    });
}

void TokenStore::finishPending(int maxMs) {
    TokenState* state = QuorvinApp::current().find<TokenState>();
    if (!state || !state->busy()) return;
    QEventLoop loop;
    QTimer bound;  // a real wait: the process is about to end
    bound.setSingleShot(true);
    bound.start(maxMs);
    while (state->busy() && bound.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}
