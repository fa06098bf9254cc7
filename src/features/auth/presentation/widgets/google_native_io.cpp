/*
 * Runs a Google sign-in as a chain of callbacks: signIn checks a shared flag, initialises the
 * facility if that has not yet succeeded, then authenticates and hands the outcome to the caller.
 * The default facility answers both steps with the same error text, so with it the chain ends at
 * initialisation and the flag stays false. The free function at the end forwards to the instance
 * held by the application.
 */
#include "features/auth/presentation/widgets/google_native_io.h"

#include "core/app/quorvin_app.h"

#include <QPointer>

namespace {

// This desktop has no Google account sign-in facility.
class NoGoogleSignIn final : public GoogleSignInFacility {
public:
    // Calls done before returning, so the caller's handler can run inside its own signIn call.
    void initialize(QObject*, Done done) override { done({std::nullopt, unavailable()}); }
    void authenticate(QObject*, Done done) override { done({std::nullopt, unavailable()}); }

private:
    static QString unavailable() { return QStringLiteral("Google sign-in is not available on this device."); }
};

}  // namespace

std::shared_ptr<GoogleSignInFacility> GoogleSignInFacility::createDefault() {
    return std::make_shared<NoGoogleSignIn>();
}

// A null facility is replaced by the default one, so facility() can dereference without a check.
GoogleSignInNative::GoogleSignInNative(std::shared_ptr<GoogleSignInFacility> facility)
    : facility_(facility ? std::move(facility) : GoogleSignInFacility::createDefault()) {}

std::shared_ptr<GoogleSignInNative> GoogleSignInNative::createDefault() {
    return std::make_shared<GoogleSignInNative>(GoogleSignInFacility::createDefault());
}

GoogleSignInNative& GoogleSignInNative::instance() { return QuorvinApp::current().get<GoogleSignInNative>(); }

void GoogleSignInNative::signIn(QObject* context, GoogleSignInFacility::Done done) {
    QPointer<QObject> alive(context);
    auto deliver = [alive, done = std::move(done)](GoogleSignInFacility::Outcome o) {
        if (alive && done) done(std::move(o));
    };
    // The facility stays alive for the whole attempt, even if the scope drops it.
    std::shared_ptr<GoogleSignInFacility> facility = facility_;
    auto authenticate = [facility, alive, deliver] {
        if (!alive) return;
        facility->authenticate(alive, [deliver](GoogleSignInFacility::Outcome o) { deliver(std::move(o)); });
    };
    if (*initialized_) {
        authenticate();
        return;
    }
    // The flag is captured as a shared pointer and not through this, so the callback can set it
    // even after this object is gone.
    facility->initialize(context, [flag = initialized_, authenticate, deliver](GoogleSignInFacility::Outcome o) {
        if (o.error) {
            deliver(std::move(o));
            return;
        }
        // Recorded for the process: later attempts skip initialisation.
        *flag = true;
        authenticate();
    });
}

void googleSignInNative(QObject* context, GoogleSignInFacility::Done done) {
    GoogleSignInNative::instance().signIn(context, std::move(done));
}
