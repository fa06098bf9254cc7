/*
 * Prepares a test backend, a signed-in user and a window that hosts the profile page. The
 * constructor publishes the user but creates no page, so a test can set its own replies before
 * open(). Both open() and resize() process pending events, so the layout is up to date when they
 * return.
 */
#pragma once

#include "core/session/session_cubit.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvin::test {

inline AppUser::Fields profileUser() {
    AppUser::Fields f;
    f.role = UserRole::teacher;
    f.name = QStringLiteral("Ama Kofi Mensah");
    f.email = QStringLiteral("ama@school.test");
    f.phone = QStringLiteral("+233200000001");
    f.location = QStringLiteral("Accra, Ghana");
    f.joinedOn = QStringLiteral("March 2024");
    f.timezone = QStringLiteral("UTC +0:00");
    f.locale = QStringLiteral("English");
    f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
    return f;
}

// A scope on the test backend with a signed-in user; the profile page in a
// window whose whole width the page gets.
struct ProfileFixture {
    // Members are destroyed in reverse order, so the window and its page go while the backend and
    // scope still exist.
    TestScope scope;
    TestBackend backend;
    QWidget window;
    ProfilePage* page = nullptr;

    explicit ProfileFixture(AppUser::Fields user = profileUser()) {
        useBackend(scope, backend);
        backend.reply("GET", "/geo", Reply::json({{"country_code", "GH"}, {"country_name", "Ghana"}}));
        SessionCubit::instance().emit(AppUser(std::move(user)));
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
    }
    ProfilePage* open(int width = 1300, int height = 900) {
        page = new ProfilePage;
        // The window becomes the page's owner here. Call close() before opening again, or the
        // earlier page stays in the layout.
        window.layout()->addWidget(page);
        window.resize(width, height);
        window.show();
        QCoreApplication::processEvents();
        return page;
    }
    void close() {
        delete page;
        page = nullptr;
    }
    void resize(int width) {
        window.resize(width, window.height());
        QCoreApplication::processEvents();
    }
    // Returns a reference, so tests can recognise a newly published user by its address.
    const AppUser& user() { return SessionCubit::instance().state(); }
};

}  // namespace quorvin::test
