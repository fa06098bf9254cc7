/*
 * Starts the client: a failed session check ends with exit code 1 before any Qt object exists;
 * otherwise the application is built, configured and run.
 */
#include "core/app/desktop_session.h"
#include "core/app/startup.h"
#include "core/router/app_router.h"

#include <QApplication>
#include <QMainWindow>

#include <optional>

int main(int argc, char** argv) {
    if (!desktopSession::check()) return 1;
    std::vector<char*> args = desktopSession::arguments(argc, argv);
    // QApplication keeps a reference to count, so count and args are declared before app and
    // outlive it.
    int count = int(args.size()) - 1;
    std::optional<QApplication> app;
    {
        const desktopSession::PlatformGuard guard;
        app.emplace(count, args.data());
    }
    configureApplication();
    const std::unique_ptr<QMainWindow> window = startClient();
    return app->exec();
}
