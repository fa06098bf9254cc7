/*
 * Signs users in and out and keeps TokenStore in step with the server's replies. Calls that start
 * a session (password, code, Google, registration, password reset) end in persist, which stores
 * token and user before the caller hears of it. Calls about the signed-in user go through userCall
 * and userReply, which replace only the stored user, and only while the session they were sent
 * under lasts. Calls that merely request a code or a password reset return the plain reply and
 * store nothing. Those that do store pass nullptr to ApiClient and keep the context for the final
 * callback.
 */
#include "core/services/auth_service.h"

#include "core/app/build_settings.h"
#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"

#include <memory>

namespace {

// Appended after the other keys of every sign-in body.
void addDevice(Json& body) {
    body["device_id"] = sstr(DeviceInfo::deviceId());
    body["platform"] = "Windows";
}

ReadError notAnObject() { return ReadError{QStringLiteral("user: expected an object")}; }

// A sign-in reply: the user is signed in at once; the token and the user are
// kept for later starts in the background (when they cannot be, TokenStore
// tells its listeners, and this run stays signed in).
void persist(const Json& reply, Callback<AppUser> done) {
    auto user = reply.find("user");
    // Checked before anything is saved, so a reply without a user object leaves the stored session
    // as it was.
    if (user == reply.end() || !user->is_object()) return done(notAnObject());
    const QString token = JsonReader(reply).text("token", QString());
    // Saved before done runs, so a caller that reacts by sending its next request already works
    // under the new session.
    TokenStore::save(token, *user, nullptr, {});
    done(AppUser::fromApi(*user));
}

// A user reply: replace the stored user, keep the token. A reply sent under
// an earlier session (signed out since, or another account signed in) is
// about someone who is no longer here: it changes nothing.
Result<AppUser> userReply(const Json& reply, quint64 sentUnder) {
    // Compared before the reply is looked at: if the call went out under session 4 and session()
    // now gives 5, the caller gets a ReadError and saveUser is not reached.
    if (TokenStore::session() != sentUnder) return ReadError{QStringLiteral("user: the session it was sent under has ended")};
    auto user = reply.find("user");
    if (user == reply.end() || !user->is_object()) return notAnObject();
    TokenStore::saveUser(*user);
    return AppUser::fromApi(*user);
}

Callback<Json> signIn(QObject* context, Callback<AppUser> done) {
    // The context guards only the caller's callback, so it has no say in whether persist stores
    // the sign-in.
    return [deliver = guarded(context, std::move(done))](Result<Json> r) {
        if (!r.ok()) return deliver(r.failureAs<AppUser>());
        persist(r.value(), deliver);
    };
}

// Made when the request is sent, so it knows the session of that moment.
Callback<Json> userCall(QObject* context, Callback<AppUser> done) {
    // Calling session() inside the body instead would compare the moment of the reply with itself
    // and let every late reply through.
    return [deliver = guarded(context, std::move(done)), sentUnder = TokenStore::session()](Result<Json> r) {
        if (!r.ok()) return deliver(r.failureAs<AppUser>());
        deliver(userReply(r.value(), sentUnder));
    };
}

}  // namespace

AuthService::AuthService() : api_(&ApiClient::instance()) {}
AuthService::AuthService(ApiClient& api) : api_(&api) {}

void AuthService::login(const QString& email, const QString& password, QObject* context,
                        Callback<AppUser> done) const {
    Json body = {{"email", sstr(email)},
                 {"password", sstr(password)},
                 {"device", sstr(BuildSettings::deviceKindPassword())}};
    addDevice(body);
    api_->post("/auth/login", body, nullptr, signIn(context, std::move(done)));
}

void AuthService::registerAccount(const QString& name, const QString& email, const QString& password, UserRole role,
                                  const QString& phone, const Json& extraFields, QObject* context,
                                  Callback<AppUser> done) const {
    Json body = {{"name", sstr(name)},
                 {"email", sstr(email)},
                 {"password", sstr(password)},
                 {"role", sstr(userRoleToApi(role))},
                 {"phone", sstr(phone)}};
    addDevice(body);
    // Merged last, so an extra field whose name is already in the body wins: {"phone": "1"}
    // replaces the phone argument. Anything but an object adds nothing.
    if (extraFields.is_object())
        for (const auto& [key, value] : extraFields.items()) body[key] = value;
    api_->post("/auth/register", body, nullptr, signIn(context, std::move(done)));
}

void AuthService::requestEmailLogin(const QString& email, QObject* context, Callback<Json> done) const {
    // Nothing is stored at this step, so the context goes straight to the request;
    // verifyEmailLogin does the signing in.
    api_->post("/auth/login/email/request", Json{{"email", sstr(email)}}, context, std::move(done));
}

void AuthService::verifyEmailLogin(const QString& email, const QString& code, QObject* context,
                                   Callback<AppUser> done) const {
    Json body = {{"email", sstr(email)}, {"code", sstr(code)}, {"device", sstr(BuildSettings::deviceKindPassword())}};
    addDevice(body);
    api_->post("/auth/login/email/verify", body, nullptr, signIn(context, std::move(done)));
}

void AuthService::requestPhoneLogin(const QString& phone, QObject* context, Callback<Json> done) const {
    api_->post("/auth/login/phone/request", Json{{"phone", sstr(phone)}}, context, std::move(done));
}

void AuthService::verifyPhoneLogin(const QString& phone, const QString& code, QObject* context,
                                   Callback<AppUser> done) const {
    Json body = {{"phone", sstr(phone)}, {"code", sstr(code)}, {"device", sstr(BuildSettings::deviceKindPassword())}};
    addDevice(body);
    api_->post("/auth/login/phone/verify", body, nullptr, signIn(context, std::move(done)));
}

void AuthService::sendEmailOtp(QObject* context, Callback<Json> done) const {
    api_->post("/auth/email/send-otp", std::nullopt, context, std::move(done));
}

void AuthService::verifyEmail(const QString& code, QObject* context, Callback<AppUser> done) const {
    api_->post("/auth/email/verify", Json{{"code", sstr(code)}}, nullptr, userCall(context, std::move(done)));
}

void AuthService::sendPhoneOtp(const std::optional<QString>& phone, QObject* context, Callback<Json> done) const {
    // Starts as an object because a default Json is null: with no phone, or an empty one, the body
    // sent is {}.
    Json body = Json::object();
    if (phone && !phone->isEmpty()) body["phone"] = sstr(*phone);
    api_->post("/auth/phone/send-otp", body, context, std::move(done));
}

void AuthService::verifyPhone(const QString& code, QObject* context, Callback<AppUser> done) const {
    api_->post("/auth/phone/verify", Json{{"code", sstr(code)}}, nullptr, userCall(context, std::move(done)));
}

void AuthService::forgotPassword(const QString& email, QObject* context, Callback<Json> done) const {
    api_->post("/auth/password/forgot", Json{{"email", sstr(email)}}, context, std::move(done));
}

void AuthService::resetPassword(const QString& email, const QString& code, const QString& newPassword,
                                QObject* context, Callback<AppUser> done) const {
    const Json body = {{"email", sstr(email)}, {"code", sstr(code)}, {"password", sstr(newPassword)}};
    // A reset also signs in, so its reply must carry a user object just as a login's does.
    api_->post("/auth/password/reset", body, nullptr, signIn(context, std::move(done)));
}

void AuthService::socialLogin(const QString& idToken, std::optional<UserRole> role, QObject* context,
                              Callback<SocialLoginResult> done) const {
    Json body = {{"id_token", sstr(idToken)}};
    if (role) body["role"] = sstr(userRoleToApi(*role));
    body["device"] = sstr(BuildSettings::deviceKindGoogle());
    addDevice(body);
    // signIn does not fit here, since the result also needs two flags from the reply; the handler
    // therefore calls persist itself and shares this one guarded callback with the inner lambda.
    auto deliver = guarded(context, std::move(done));
    api_->post("/auth/social/google", body, nullptr, [deliver](Result<Json> r) {
        if (!r.ok()) return deliver(r.failureAs<SocialLoginResult>());
        const Json reply = r.value();
        persist(reply, [deliver, reply](Result<AppUser> user) {
            if (!user.ok()) return deliver(user.failureAs<SocialLoginResult>());
            JsonReader flags(reply);
            deliver(SocialLoginResult{flags.flag("is_new"), flags.flag("needs_phone"), user.value()});
        });
    });
}

void AuthService::me(QObject* context, Callback<AppUser> done) const {
    api_->get("/auth/me", nullptr, userCall(context, std::move(done)));
}

void AuthService::logout(QObject* context, Callback<Unit> done) const {
    // The session ends here and now: a later sign-in can never be wiped by
    // this logout's answer, and quitting at once leaves nothing stored.
    const std::optional<QString> captured = TokenStore::token();
    // Shared because each callback holds its own copy of finishOne: a plain captured int would go
    // from 2 to 1 in each copy and never reach 0.
    auto remaining = std::make_shared<int>(2);
    auto finishOne = [remaining, deliver = guarded(context, std::move(done))] {
        if (--*remaining == 0) deliver(Unit{});
    };
    // Neither this result nor the server's is looked at, so a failed logout request still ends in
    // Unit.
    TokenStore::clear(nullptr, [finishOne](Result<Unit>) { finishOne(); });
    // The store has been told to clear by now, so the request must carry the token captured before
    // that.
    api_->post(
        "/auth/logout", std::nullopt, nullptr, [finishOne](Result<Json>) { finishOne(); },
        ApiClient::RequestOptions::withToken(captured));
}

void AuthService::updateProfile(const Json& fields, QObject* context, Callback<AppUser> done) const {
    // What gets stored is the user in the reply, not the fields sent.
    api_->put("/profile", fields, nullptr, userCall(context, std::move(done)));
}
