#pragma once

#include "core/router/router.h"

#include <memory>

class QWidget;

// Every route of the application with its screen: 16 stand-alone routes, then
// the shell route's 42 children, and the not-found page for the rest.
RouteTable appRouteTable();

// The application's router over that table, with the access rules, run again
// on every change of the session.
std::shared_ptr<Router> createAppRouter();

// Builds the application's navigation root inside `window`: installs the
// router in the scope (Router::instance()) and shows "/splash".
QWidget* createAppRoot(QWidget* window);

// Makes what the first screen draws with and no stored session decides: the
// theme and the fonts of the splash. Start-up runs it while the credential
// store answers; later uses find it made.
void prepareAppRoot();
