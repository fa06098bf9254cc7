/*
 * Puts the application into a real window, signed in, and finds its widgets as a user would, by
 * accessible name or shown text. ShellApp provides the counting update slot before createAppRoot()
 * builds the interface, turns motion off, waits for the window to show, and then signs in. Router,
 * session and the animation switch are reached globally, so its destructor turns animations back
 * on for whatever runs next.
 */
#pragma once

#include "core/responsive/responsive_scaffold.h"
#include "core/responsive/shell_parts.h"
#include "core/responsive/shell_update_slot.h"
#include "core/router/app_router.h"
#include "core/session/session_cubit.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

namespace quorvin::test {

// Counts the update checks the shells start.
class CountingUpdateSlot final : public ShellUpdateSlot {
public:
    int checks = 0;
    void startCheck() override { ++checks; }
};

inline std::shared_ptr<const AppUser> signedInUser(UserRole role, const QString& name = QStringLiteral("Ada Lovelace")) {
    AppUser::Fields f;
    f.role = role;
    f.name = name;
    f.email = QStringLiteral("ada@example.com");
    f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
    return std::make_shared<const AppUser>(f);
}

// The application in a window, with transitions and shell animations off.
struct ShellApp {
    // Declared first and so destroyed last: the window and its widgets are gone before the scope
    // ends.
    TestScope scope;
    std::shared_ptr<CountingUpdateSlot> updates = std::make_shared<CountingUpdateSlot>();
    QWidget window;

    explicit ShellApp(UserRole role = UserRole::teacher, int width = 1440) {
        scope.provide<ShellUpdateSlot>(updates);
        shell::setAnimationsEnabled(false);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(&window));
        router().setTransitionsEnabled(false);
        window.resize(width, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("window not exposed");
        signIn(role);
    }
    ~ShellApp() { shell::setAnimationsEnabled(true); }

    void signIn(UserRole role, const QString& name = QStringLiteral("Ada Lovelace")) {
        // The session changes before the navigation, so the home route opens with the new user
        // already in place.
        SessionCubit::instance().emit(signedInUser(role, name));
        router().go(homeRouteForRole(role));
    }
    Router& router() { return Router::instance(); }
    ResponsiveScaffold* shell() { return qobject_cast<ResponsiveScaffold*>(router().shell()); }
    void setWidth(int width) {
        window.resize(width, 900);
        QCoreApplication::processEvents();
    }
};

// The visible widget of type T with this accessible name under `root`.
template <class T = QWidget>
T* named(QObject* root, const QString& name) {
    // Searches below `root`, not `root` itself, and gives the first match or null; a widget inside
    // a hidden parent does not count as visible.
    for (T* w : root->findChildren<T*>())
        if (w->isVisible() && w->accessibleName() == name) return w;
    return nullptr;
}

// The visible label showing exactly `text`.
template <class Label>
Label* showing(QObject* root, const QString& text) {
    for (Label* l : root->findChildren<Label*>())
        if (l->isVisible() && l->text() == text) return l;
    return nullptr;
}

// Reads the widget's rectangle, so a null result from named() must not be passed in.
inline void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace quorvin::test
