#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The platform's Google account sign-in, behind one interface: initialise
// (once per process) and an interactive authenticate that yields the
// account's ID token or an error. Either may fail with a text for the user.
class GoogleSignInFacility {
public:
    struct Outcome {
        std::optional<QString> idToken;  // none or empty: no token came back
        std::optional<QString> error;    // set when the operation failed
    };
    using Done = std::function<void(Outcome)>;

    virtual ~GoogleSignInFacility() = default;
    virtual void initialize(QObject* context, Done done) = 0;
    virtual void authenticate(QObject* context, Done done) = 0;

    // This desktop has no Google account sign-in: every operation fails.
    static std::shared_ptr<GoogleSignInFacility> createDefault();
};

// The facility in use and the process-wide record that it was initialised
// (the scope's; a test provides its own with a fake facility).
class GoogleSignInNative {
public:
    explicit GoogleSignInNative(std::shared_ptr<GoogleSignInFacility> facility);
    static std::shared_ptr<GoogleSignInNative> createDefault();
    static GoogleSignInNative& instance();

    GoogleSignInFacility& facility() const { return *facility_; }

    // Initialises first when that has not yet succeeded (a failed
    // initialisation is tried again next time), then authenticates. `done`
    // gets the token or the failure, only while `context` exists.
    void signIn(QObject* context, GoogleSignInFacility::Done done);

private:
    std::shared_ptr<GoogleSignInFacility> facility_;
    std::shared_ptr<bool> initialized_ = std::make_shared<bool>(false);
};

// The ID token of the Google account the user signs in with, or the failure.
void googleSignInNative(QObject* context, GoogleSignInFacility::Done done);
