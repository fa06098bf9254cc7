/*
 * Runs the application's root widget and router against a test backend and drives its screens by
 * accessible name. The constructor puts the client and the manual timers into the scope before it
 * builds the root, so that whatever the root creates can already find them. Tests then navigate
 * with go() and call settle() to let requests and timers run out. The field helpers return false
 * when a field is not found and leave the reason with the ScreenDriver.
 */
#include "support/app_window.h"

#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "sandbox/sandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace quorvin::test {

AppWindow::AppWindow(int width, int height, ApiClient::Options options) {
    useBackend(scope, backend, std::move(options));
    scope.provide<Timers>(timers);
    window.resize(width, height);
    // Owned by `window`, as is the root added to it.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createAppRoot(&window));
    router().setTransitionsEnabled(false);
}

AppWindow::~AppWindow() {
    // Pages go first, and with them what they gave away to be deleted later.
    delete router().view();
    // Needs no event loop, and runs while the scope, backend and timers still exist, since members
    // are destroyed only after this body.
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

// A round waits for open requests, moves the manual clock on by 1 s and looks for new requests. If
// a page's load is answered and a timer then sends a second request, the count goes from 1 to 2
// and another round follows. Forty rounds cover at most 40 s of manual time.
bool AppWindow::settle(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    auto answered = [this] { return backend.isIdle() && ApiClient::instance().pendingCount() == 0; };
    for (int round = 0; round < 40; ++round) {
        // Counted before the wait, so a request sent during the wait also counts as new.
        const qsizetype seen = backend.requests().size();
        // `timeoutMs` is shared by all rounds; once it is used up, a round still gets 1 ms, enough
        // when everything is already answered.
        if (!QTest::qWaitFor(answered, int(std::max<qint64>(1, timeoutMs - clock.elapsed())))) return false;
        timers->advance(1000);
        QCoreApplication::processEvents();
        if (backend.requests().size() == seen && ApiClient::instance().pendingCount() == 0) return true;
    }
    return false;
}

ApiClient::Options timeoutsFor(int status) {
    ApiClient::Options options;
    if (status) return options;
    options.connectTimeoutMs = 2000;
    options.receiveTimeoutMs = 300;
    return options;
}

// Inserts at the cursor and keeps the text already there, unlike retype().
bool pasteInto(ScreenDriver& screen, const QString& name, const QString& text) {
    QWidget* field = screen.find(QAccessible::EditableText, name);
    if (!field) return screen.click(QAccessible::EditableText, name);  // fails, with the reason
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    field->setFocus(Qt::MouseFocusReason);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    return true;
}

// The typed keys replace the selection, so `text` must not be empty: without a key press the old
// text would stay.
bool retype(ScreenDriver& screen, const QString& name, const QString& text) {
    QWidget* field = screen.find(QAccessible::EditableText, name);
    if (!field) return screen.click(QAccessible::EditableText, name);  // fails, with the reason
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    return true;
}

QString codeBoxName(int digit, const QString& label) {
    // The first letter is left off because its case depends on the label: "Digit 1 of 6" alone,
    // "Phone, digit 1 of 6" under the label "Phone".
    const QString name = QStringLiteral("igit %1 of 6").arg(digit);
    return label.isEmpty() ? QStringLiteral("D") + name : label + QStringLiteral(", d") + name;
}

bool typeCode(ScreenDriver& screen, const QString& code, const QString& label) {
    for (int i = 0; i < code.size(); ++i)
        if (!screen.type(QAccessible::EditableText, codeBoxName(i + 1, label), code.mid(i, 1))) return false;
    return true;
}

QString codeBoxes(ScreenDriver& screen, const QString& label) {
    QString code;
    // A box that is missing or is no QLineEdit adds nothing, just like an empty one, so a short
    // result does not tell which box it was.
    for (int i = 1; i <= 6; ++i)
        if (auto* box = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, codeBoxName(i, label))))
            code += box->text();
    return code;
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

bool signInAsSandboxUser(AppWindow& app, ScreenDriver& screen, const QString& email, QString* why) {
    app.go(QStringLiteral("/sign-in"));
    const bool signedIn = screen.type(QAccessible::EditableText, "Email address", email) &&
                          screen.type(QAccessible::EditableText, "Password", sandbox::kDemoPassword) &&
                          screen.click(QAccessible::Button, "Sign In");
    if (!signedIn) {
        *why = screen.why();
        return false;
    }
    // Both conditions are needed: the session may hold the user before the router has reached the
    // role's home. On failure `why` gets the location where it stopped.
    const bool home = screen.waitFor([&] {
        const AppUser& user = SessionCubit::instance().state();
        return user.isAuthenticated() && app.router().location() == homeRouteForRole(user.role());
    });
    if (!home) *why = app.router().location();
    return home;
}

}  // namespace quorvin::test
