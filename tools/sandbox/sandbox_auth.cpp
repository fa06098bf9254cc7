/*
 * Handles sign-in, registration, verification codes, password reset, Google sign-in and the user's
 * own profile. The ways of signing in all end in signedIn, which issues a bearer token through
 * Data and returns it with the user object; later requests send that token and reach their handler
 * with c.user set. No codes are generated or recorded: every code step compares with kDemoCode, so
 * a verify call works without a request call before it. Accounts and tokens live in Data, where
 * the other areas see each change at once.
 */
#include "sandbox/sandbox.h"

namespace sandbox {

namespace {

// Registration refuses a role outside this list, while Google sign-in replaces it with "student".
const QStringList kRoles = {
    QStringLiteral("teacher"), QStringLiteral("student"), QStringLiteral("parent"),
    QStringLiteral("school_admin"), QStringLiteral("district_officer"), QStringLiteral("gov_officer"),
    QStringLiteral("curriculum_authority"), QStringLiteral("seller"), QStringLiteral("buyer"),
    QStringLiteral("admin")};

// The prefix of the Google ID tokens the sandbox accepts: "sandbox-google:<e-mail>".
const QString kGooglePrefix = QStringLiteral("sandbox-google:");

// Members of extra are merged in at the top level, next to token and user, and would replace
// either one if they had the same name.
Reply signedIn(Data& data, const Account& account, Json extra = Json::object()) {
    Json body = {{"token", s(data.signIn(account))}, {"user", account.toJson()}};
    for (const auto& [k, v] : extra.items()) body[k] = v;
    return ok(body);
}

Reply userReply(const Account& account) { return ok({{"user", account.toJson()}}); }

// Shared by all code steps, so an unknown account and a wrong code get the same answer.
Reply wrongCode() { return invalid("code", QStringLiteral("That code is not valid. Check it and try again.")); }

}  // namespace

void addAuthRoutes(Sandbox& sb) {
    sb.publicRoute("POST", "/auth/login", [](Call& c) {
        Account* a = c.data.byEmail(c.text("email"));
        // An unknown e-mail and a wrong password give one and the same message, reported on the
        // email field.
        if (!a || a->password != c.text("password"))
            return invalid("email", QStringLiteral("These credentials do not match our records."));
        return signedIn(c.data, *a);
    });

    sb.publicRoute("POST", "/auth/register", [](Call& c) {
        // Name and e-mail are trimmed before they are checked and stored; the password is taken
        // exactly as sent. The first check that fails decides the reply, and no account is added
        // before all have passed.
        const QString email = c.text("email").trimmed();
        const QString name = c.text("name").trimmed();
        QString role = c.text("role");
        if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
        if (!email.contains(QLatin1Char('@'))) return invalid("email", QStringLiteral("The email must be a valid email address."));
        if (c.data.byEmail(email)) return invalid("email", QStringLiteral("The email has already been taken."));
        if (c.text("password").size() < 8) return invalid("password", QStringLiteral("The password must be at least 8 characters."));
        if (!kRoles.contains(role)) return invalid("role", QStringLiteral("The selected role is invalid."));
        Account a;
        a.role = role;
        a.name = name;
        a.email = email;
        a.phone = c.text("phone").trimmed();
        a.password = c.text("password");
        a.countryName = c.text("country_name");
        // isoCreated in sandbox_admin.cpp parses this text back into a date, so the two formats
        // must stay the same.
        a.joinedOn = QDate::currentDate().toString(QStringLiteral("MMM d, yyyy"));
        a.timezone = QStringLiteral("UTC +0:00");
        // Copies the JSON values themselves, so a list or a number keeps its type. Members not
        // named here are dropped.
        for (const char* key : {"curriculum", "grade", "school_type", "school_sections"})
            if (c.has(key)) a.extra[key] = c.body[key];
        return signedIn(c.data, c.data.add(std::move(a)));
    });

    sb.publicRoute("POST", "/auth/login/email/request", [](Call& c) {
        if (!c.data.byEmail(c.text("email")))
            return invalid("email", QStringLiteral("No account uses this e-mail address."));
        return ok({{"message", "We sent a sign-in code to your e-mail."}});
    });

    sb.publicRoute("POST", "/auth/login/email/verify", [](Call& c) {
        Account* a = c.data.byEmail(c.text("email"));
        if (!a || c.text("code") != kDemoCode) return wrongCode();
        return signedIn(c.data, *a);
    });

    sb.publicRoute("POST", "/auth/login/phone/request", [](Call& c) {
        if (!c.data.byPhone(c.text("phone")))
            return invalid("phone", QStringLiteral("No account uses this phone number."));
        return ok({{"message", "We sent a sign-in code by SMS."}});
    });

    sb.publicRoute("POST", "/auth/login/phone/verify", [](Call& c) {
        Account* a = c.data.byPhone(c.text("phone"));
        if (!a || c.text("code") != kDemoCode) return wrongCode();
        return signedIn(c.data, *a);
    });

    sb.userRoute("POST", "/auth/email/send-otp", [](Call&) {
        return ok({{"message", "We sent a code to your e-mail."}});
    });

    sb.userRoute("POST", "/auth/email/verify", [](Call& c) {
        if (c.text("code") != kDemoCode) return wrongCode();
        c.user->emailVerified = true;
        return userReply(*c.user);
    });

    // Can also set or change the number: a phone in the body is stored before it is verified, and
    // without one the number on file is used.
    sb.userRoute("POST", "/auth/phone/send-otp", [](Call& c) {
        const QString phone = c.text("phone").trimmed();
        if (!phone.isEmpty()) {
            // Finding the caller's own account is no conflict, so asking again for the same number
            // works.
            if (Account* other = c.data.byPhone(phone); other && other != c.user)
                return invalid("phone", QStringLiteral("The phone has already been taken."));
            // Has to compare before the new number is stored. A changed number loses its verified
            // mark; resending the same one keeps it.
            if (phone != c.user->phone) c.user->phoneVerified = false;
            c.user->phone = phone;
        }
        // Reached with an empty number only when neither the request nor the account has one.
        if (c.user->phone.isEmpty()) return invalid("phone", QStringLiteral("The phone field is required."));
        return ok({{"message", "We sent a code by SMS."}});
    });

    sb.userRoute("POST", "/auth/phone/verify", [](Call& c) {
        if (c.text("code") != kDemoCode) return wrongCode();
        c.user->phoneVerified = true;
        return userReply(*c.user);
    });

    // The reply is the same whether or not the account exists.
    sb.publicRoute("POST", "/auth/password/forgot", [](Call&) {
        return ok({{"message", "If an account uses this e-mail, a code is on its way."}});
    });

    sb.publicRoute("POST", "/auth/password/reset", [](Call& c) {
        Account* a = c.data.byEmail(c.text("email"));
        // The code is checked before the new password, and the old password stays until both pass.
        // Success signs the user in directly.
        if (!a || c.text("code") != kDemoCode) return wrongCode();
        if (c.text("password").size() < 8)
            return invalid("password", QStringLiteral("The password must be at least 8 characters."));
        a->password = c.text("password");
        return signedIn(c.data, *a);
    });

    sb.publicRoute("GET", "/auth/social/providers", [](Call&) {
        return ok({{"providers",
                    {{"google", {{"enabled", true}, {"web_client_id", "sandbox-web-client.apps.googleusercontent.com"}}}}}});
    });

    sb.publicRoute("POST", "/auth/social/google", [](Call& c) {
        const QString idToken = c.text("id_token");
        if (!idToken.startsWith(kGooglePrefix))
            return fail(401, QStringLiteral("Google could not confirm this account."));
        const QString email = idToken.mid(kGooglePrefix.size()).trimmed();
        bool isNew = false;
        Account* a = c.data.byEmail(email);
        // The first sign-in with an unknown address creates the account, with its e-mail already
        // verified and no password or phone.
        if (!a) {
            if (!email.contains(QLatin1Char('@'))) return fail(401, QStringLiteral("Google could not confirm this account."));
            Account made;
            made.role = kRoles.contains(c.text("role")) ? c.text("role") : QStringLiteral("student");
            made.name = email.section(QLatin1Char('@'), 0, 0);
            made.email = email;
            made.emailVerified = true;
            made.joinedOn = QDate::currentDate().toString(QStringLiteral("MMM d, yyyy"));
            a = &c.data.add(std::move(made));
            isNew = true;
        }
        // True for every account just made here, and for an older one whose number is missing or
        // not yet verified.
        const bool needsPhone = a->phone.isEmpty() || !a->phoneVerified;
        return signedIn(c.data, *a, {{"is_new", isNew}, {"needs_phone", needsPhone}});
    });

    sb.userRoute("GET", "/auth/me", [](Call& c) { return userReply(*c.user); });

    sb.userRoute("POST", "/auth/logout", [](Call& c) {
        // Ends only the session that sent this token; the account's other tokens keep working.
        c.data.tokens.erase(c.token);
        return ok({{"message", "Signed out."}});
    });

    sb.userRoute("PUT", "/profile", [](Call& c) {
        // A partial update: members left out keep their values. The name is the only one that can
        // be refused, and it comes first, so a refused request changes nothing.
        if (c.has("name")) {
            const QString name = c.text("name").trimmed();
            if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
            c.user->name = name;
        }
        if (c.has("country_name")) c.user->countryName = c.text("country_name");
        if (c.has("timezone")) c.user->timezone = c.text("timezone");
        if (c.has("locale")) c.user->locale = c.text("locale");
        return userReply(*c.user);
    });
}

}  // namespace sandbox
