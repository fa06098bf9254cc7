#include "support/app_window.h"

#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

namespace quorvin::test {

AppWindow::AppWindow(int width, int height, ApiClient::Options options) {
    useBackend(scope, backend, std::move(options));
    window.resize(width, height);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createAppRoot(&window));
    router().setTransitionsEnabled(false);
}

AppWindow::~AppWindow() {
    // Pages go first, and with them what they gave away to be deleted later.
    delete router().view();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Router& AppWindow::router() { return Router::instance(); }

void AppWindow::go(const QString& location, std::any extra) { router().go(location, std::move(extra)); }

QWidget* AppWindow::page() { return router().currentPage(); }

void AppWindow::signIn(const BackendJson& user) {
    SessionCubit::instance().emit(std::make_shared<const AppUser>(AppUser::fromApi(user)));
}

void AppWindow::resize(int width, int height) {
    window.resize(width, height);
    QApplication::processEvents();
}

BackendJson userJson(const QString& role, bool emailVerified, bool phoneVerified, const QString& phone,
                     const QString& email) {
    return {{"id", 7},
            {"name", "Ama Mensah"},
            {"email", email.toStdString()},
            {"phone", phone.toStdString()},
            {"role", role.toStdString()},
            {"email_verified", emailVerified},
            {"phone_verified", phoneVerified}};
}

BackendJson signedInReply(const BackendJson& user, const QString& token) {
    return {{"token", token.toStdString()}, {"user", user}};
}

}  // namespace quorvin::test
