#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "core/session/session_cubit.h"

#include <QObject>
#include <QString>

#include <optional>

class ApiClient;

// What a Google sign-in yields.
struct SocialLoginResult {
    bool isNew = false;
    bool needsPhone = false;
    AppUser user;
};

// Every account operation. A sign-in reply ("token", and the "user" object,
// which must be an object) yields the AppUser at once and is kept for later
// starts through TokenStore in the background (never awaited: a missing or
// prompting credential store does not hold up a sign-in). A user reply ("user") replaces only the stored
// user; one that arrives after the session it was sent under has ended (a
// sign-out or another sign-in since) is a ReadError and stores nothing.
// Emitting the user into SessionCubit is the caller's work.
//
// Each call goes on after the calling screen is closed (what a sign-in
// returns is still stored); only the delivery to `context` is dropped.
class AuthService {
public:
    // Over ApiClient::instance().
    AuthService();
    explicit AuthService(ApiClient& api);

    // POST "/auth/login": "email", "password", "device", "device_id", "platform".
    void login(const QString& email, const QString& password, QObject* context, Callback<AppUser> done) const;
    // POST "/auth/register": "name", "email", "password", "role", "phone",
    // "device_id", "platform", then each entry of `extraFields` in its order
    // (an entry whose key is already there replaces that value in its place).
    // (`register` is a C++ keyword.)
    void registerAccount(const QString& name, const QString& email, const QString& password, UserRole role,
                         const QString& phone, const Json& extraFields, QObject* context,
                         Callback<AppUser> done) const;
    // POST "/auth/login/email/request": "email". Yields the reply object.
    void requestEmailLogin(const QString& email, QObject* context, Callback<Json> done) const;
    // POST "/auth/login/email/verify": "email", "code", "device", "device_id", "platform".
    void verifyEmailLogin(const QString& email, const QString& code, QObject* context, Callback<AppUser> done) const;
    // POST "/auth/login/phone/request": "phone".
    void requestPhoneLogin(const QString& phone, QObject* context, Callback<Json> done) const;
    // POST "/auth/login/phone/verify": "phone", "code", "device", "device_id", "platform".
    void verifyPhoneLogin(const QString& phone, const QString& code, QObject* context, Callback<AppUser> done) const;
    // POST "/auth/email/send-otp" without a body.
    void sendEmailOtp(QObject* context, Callback<Json> done) const;
    // POST "/auth/email/verify": "code". A user reply.
    void verifyEmail(const QString& code, QObject* context, Callback<AppUser> done) const;
    // POST "/auth/phone/send-otp": "phone" when given and not empty, else {}.
    void sendPhoneOtp(const std::optional<QString>& phone, QObject* context, Callback<Json> done) const;
    // POST "/auth/phone/verify": "code". A user reply.
    void verifyPhone(const QString& code, QObject* context, Callback<AppUser> done) const;
    // POST "/auth/password/forgot": "email".
    void forgotPassword(const QString& email, QObject* context, Callback<Json> done) const;
    // POST "/auth/password/reset": "email", "code", "password". A sign-in reply.
    void resetPassword(const QString& email, const QString& code, const QString& newPassword, QObject* context,
                       Callback<AppUser> done) const;
    // POST "/auth/social/google": "id_token", "role" (only when given),
    // "device" (the Google client kind), "device_id", "platform".
    void socialLogin(const QString& idToken, std::optional<UserRole> role, QObject* context,
                     Callback<SocialLoginResult> done) const;
    // GET "/auth/me". A user reply.
    void me(QObject* context, Callback<AppUser> done) const;
    // Sign-out: clears the stored token and user at once, then sends POST
    // "/auth/logout" with the token that was stored before. Never fails:
    // `done` (optional) hears Unit once both have finished.
    void logout(QObject* context = nullptr, Callback<Unit> done = {}) const;
    // PUT "/profile" with `fields` unchanged. A user reply.
    void updateProfile(const Json& fields, QObject* context, Callback<AppUser> done) const;

private:
    ApiClient* api_;
};
