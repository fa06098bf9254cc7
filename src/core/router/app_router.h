#pragma once

#include "core/router/router.h"

#include <QString>

#include <functional>
#include <memory>

class QMainWindow;
class QWidget;

// Every route of the application with its screen: 16 stand-alone routes, then
// the shell route's 42 children, and the not-found page for the rest.
RouteTable appRouteTable();

// The application's router over that table, with the access rules, run again
// on every change of the session.
std::shared_ptr<Router> createAppRouter();

// Builds the application's navigation root inside `window`: installs the
// router in the scope (Router::instance()) and shows "/splash". A sign-in
// that cannot be kept for the next start is said in a snack bar
// (signInNotKeptMessage), over whatever screen is shown then.
QString signInNotKeptMessage();
QWidget* createAppRoot(QWidget* window);

// Makes what the first screen draws with and no stored session decides: the
// theme and the fonts of the splash. The client's start runs it while the
// credential store answers; later uses find it made.
void prepareAppRoot();

// The client's start. The window shows at once with the splash's first frame
// (its backdrop: nothing a font, the theme or the stored session decides);
// once that frame is painted, start-up begins, the theme and fonts are made
// while the credential store answers, and the root takes the window's place
// with "/splash", whose decision waits for the restored session. `phase`, when
// given, hears the name of each step as it ends; `rootShown` runs when the
// root is in place.
std::unique_ptr<QMainWindow> startClient(std::function<void(const char*)> phase = {},
                                         std::function<void(QMainWindow*)> rootShown = {});
