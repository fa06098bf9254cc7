/*
 * Decides whether a user may stay on a path or has to be led to another one. accessRedirect looks
 * the path up in the fixed lists by whole-string match, and gate names the first sign-in step
 * still missing.
 */
#include "core/router/access_rules.h"

#include "core/session/session_cubit.h"

const QStringList& publicRoutes() {
    static const QStringList paths{
        QStringLiteral("/splash"),          QStringLiteral("/onboarding"),      QStringLiteral("/sign-in"),
        QStringLiteral("/sign-up"),         QStringLiteral("/forgot-password"), QStringLiteral("/reset-password"),
        QStringLiteral("/phone-login"),     QStringLiteral("/email-login"),     QStringLiteral("/auth-success"),
        QStringLiteral("/offline"),         QStringLiteral("/maintenance"),     QStringLiteral("/session-expired"),
        QStringLiteral("/payment-success"), QStringLiteral("/payment-failure"),
    };
    return paths;
}

const QStringList& verificationRoutes() {
    static const QStringList paths{QStringLiteral("/verify-email"), QStringLiteral("/verify-phone")};
    return paths;
}

const QStringList& dashboardRoutes() {
    static const QStringList paths{QStringLiteral("/teacher"), QStringLiteral("/student"), QStringLiteral("/parent"),
                                   QStringLiteral("/school"), QStringLiteral("/admin")};
    return paths;
}

namespace {

// The gates every protected location passes, in order.
std::optional<QString> gate(const AppUser& user) {
    // With both e-mail and phone unverified the answer is "/verify-email"; "/verify-phone" comes
    // up only once the e-mail is done.
    if (!user.isAuthenticated()) return QStringLiteral("/sign-in");
    if (!user.emailVerified()) return QStringLiteral("/verify-email");
    if (!user.phoneVerified()) return QStringLiteral("/verify-phone");
    return std::nullopt;
}

}  // namespace

std::optional<QString> accessRedirect(const QString& location, const AppUser& user) {
    if (location == QLatin1String("/splash")) return std::nullopt;
    const QString home = homeRouteForRole(user.role());
    if (verificationRoutes().contains(location)) {
        // The target can equal the location: with the e-mail unverified, "/verify-email" answers
        // itself, so a caller must take that as staying put.
        if (auto to = gate(user)) return to;
        return home;
    }
    if (publicRoutes().contains(location)) {
        const bool verified = user.isAuthenticated() && user.emailVerified() && user.phoneVerified();
        if (verified && (location == QLatin1String("/sign-in") || location == QLatin1String("/sign-up"))) return home;
        return std::nullopt;
    }
    if (auto to = gate(user)) return to;
    // A user whose home is "/teacher" is moved there from "/student"; the comparison with home
    // lets "/teacher" itself pass instead of redirecting to itself.
    if (dashboardRoutes().contains(location) && location != home) return home;
    return std::nullopt;
}
