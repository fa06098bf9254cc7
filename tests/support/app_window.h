#pragma once

#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QString>
#include <QWidget>

#include <any>

class Router;

namespace quorvin::test {

// The application's own root and router in a window, its ApiClient talking
// to a test backend: for screens that navigate. Transitions are off, so every
// navigation shows its page at once. Timers run only when the test advances
// them (the splash delay and code countdowns do not run off on their own).
//
//   AppWindow app;
//   app.backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson("teacher"))));
//   app.go("/sign-in");
//   ScreenDriver screen(&app.window, &app.backend);
struct AppWindow {
    explicit AppWindow(int width = 1280, int height = 860, ApiClient::Options options = {});
    ~AppWindow();

    TestScope scope;
    TestBackend backend;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    QWidget window;

    Router& router();
    void go(const QString& location, std::any extra = {});
    // The page shown now.
    QWidget* page();
    template <class Page>
    Page* pageAs() { return qobject_cast<Page*>(page()); }
    // Publishes a signed-in user made from `user` (a server user object).
    void signIn(const BackendJson& user);
    // Resizes the window and lets the layouts follow.
    void resize(int width, int height = 860);
    // Lets the page's loads answer and its timers run out, round after round,
    // until a round asks for nothing new; false when it never comes to rest.
    bool settle(int timeoutMs = 10000);
};

// Signs in through the sign-in screen as the sandbox account `email` (its
// demo password) and waits for the role's home; on failure, says why.
bool signInAsSandboxUser(AppWindow& app, ScreenDriver& screen, const QString& email, QString* why);

// Client options for a test row whose server answers `status` (0: never):
// a short receive time-out only for the silent server, so that a slow machine
// does not turn a late answer into none.
ApiClient::Options timeoutsFor(int status);

// Pastes `text` into the text field named `name` (focus, clipboard, Ctrl+V).
bool pasteInto(ScreenDriver& screen, const QString& name, const QString& text);
// Replaces the text of the field named `name` as a user would: select all, type.
bool retype(ScreenDriver& screen, const QString& name, const QString& text);
// Types a code digit by digit into the boxes "Digit 1 of 6", ... from the
// first; boxes under a visible `label` are "<label>, digit 1 of 6", ...
bool typeCode(ScreenDriver& screen, const QString& code, const QString& label = {});
// The name of code box `digit` (from 1) of six.
QString codeBoxName(int digit, const QString& label = {});
// The texts of the six code boxes joined ("12345" when the last is empty).
QString codeBoxes(ScreenDriver& screen, const QString& label = {});

// A user object as the server sends it.
BackendJson userJson(const QString& role, bool emailVerified = true, bool phoneVerified = true,
                     const QString& phone = QStringLiteral("+233 20 000 0001"),
                     const QString& email = QStringLiteral("ama@school.test"));
// {"token": token, "user": user}
BackendJson signedInReply(const BackendJson& user, const QString& token = QStringLiteral("tok-1"));

}  // namespace quorvin::test
