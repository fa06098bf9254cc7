#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppUser;

// The three path sets of the access rules.
const QStringList& publicRoutes();        // the 14 routes that need no signed-in user
const QStringList& verificationRoutes();  // "/verify-email", "/verify-phone"
const QStringList& dashboardRoutes();     // "/teacher", "/student", "/parent", "/school", "/admin"

// Where `location` (a path without its query) leads `user` instead, or
// nothing. The first rule that decides wins:
//   "/splash" is never redirected;
//   on a verification route: not signed in → "/sign-in", e-mail unverified →
//     "/verify-email", phone unverified → "/verify-phone", else the role's home;
//   on a public route: only a fully verified user on "/sign-in" or "/sign-up"
//     is moved, to the role's home;
//   anywhere else: the same three gates, then a foreign dashboard → the home.
std::optional<QString> accessRedirect(const QString& location, const AppUser& user);
