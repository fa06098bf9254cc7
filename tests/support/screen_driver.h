#pragma once

#include "support/test_backend.h"

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// Drives a screen the way a user would, finding every control through the
// accessibility tree (role and accessible name), so a GUI test doubles as a
// check that screen readers see each control with the right name and role.
//
//   ScreenDriver screen(page, &backend);
//   QVERIFY2(screen.type(QAccessible::EditableText, "Email", "a@b.c"), screen.why());
//   QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
//   QVERIFY2(screen.waitForRequest("POST", "/auth/login"), screen.why());
//   QVERIFY2(screen.waitFor(QAccessible::AlertMessage, "Saved"), screen.why());
//
// Each step returns false and leaves the reason (with the controls that were
// visible) in why() when it cannot be done.
namespace quorvin::test {

class ScreenDriver {
public:
    // Drives the window of `root`; `root` is shown if it is not. `backend`:
    // the test backend the screen talks to, for waitForRequest.
    explicit ScreenDriver(QWidget* root, TestBackend* backend = nullptr);

    // The visible control with this role and name (exact), or null.
    QWidget* find(QAccessible::Role role, const QString& name) const;
    bool has(QAccessible::Role role, const QString& name) const { return find(role, name) != nullptr; }
    // Names of the visible controls with this role, in tree order.
    QStringList names(QAccessible::Role role) const;
    // Every visible control as "role: name" lines (what why() reports).
    QStringList describe() const;

    // A left click in the middle of the control, through real mouse events.
    bool click(QAccessible::Role role, const QString& name);
    // The screen reader's way: the control's press/toggle action.
    bool activate(QAccessible::Role role, const QString& name);
    // Focuses the control with the mouse and types `text` key by key.
    bool type(QAccessible::Role role, const QString& name, const QString& text);
    // Opens the drop-down list named `name` with a click and picks the
    // entry shown as `item` in its list with the arrow keys and Enter.
    bool choose(const QString& name, const QString& item);
    // Presses a key on whatever has the focus (the window if nothing does).
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses Tab until the control has the focus (at most `limit` times):
    // the keyboard reaches it.
    bool tabTo(QAccessible::Role role, const QString& name, int limit = 100);
    // A click at a point of the window that lies on no control (a barrier).
    bool clickAt(QPoint windowPos);

    // The focused control's role and name, "none" when nothing has focus.
    QString focused() const;

    // Runs the event loop until `condition` holds, for at most `timeoutMs`.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Waits until the control appears.
    bool waitFor(QAccessible::Role role, const QString& name, int timeoutMs = 5000);

    // Waits for the request a step made, as the test backend recorded it
    // (method and encoded path, e.g. "POST", "/auth/login"); none after the
    // time is up. Needs the backend given to the constructor.
    std::optional<RecordedRequest> waitForRequest(const QByteArray& method, const QByteArray& path,
                                                  int timeoutMs = 5000);

    // Why the last step failed.
    const char* why() const { return why_.constData(); }
    QWidget* window() const { return window_; }

private:
    bool fail(const QString& what) const;

    QPointer<QWidget> window_;
    TestBackend* backend_;
    mutable QByteArray why_;
};

// Depth-first over the accessibility tree from `root`, shown nodes only (valid,
// not invisible, their widget visible), at most 64 levels deep; `visit`
// returns false to leave out what lies under a node.
void walkAccessible(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& visit);

// The shown control with this role and name (exact) under `root`, or null;
// for a window that shows the same control more than once (two banners).
QWidget* findUnder(QWidget* root, QAccessible::Role role, const QString& name);
// Names of the shown controls with this role under `root`, in tree order.
QStringList namesUnder(QWidget* root, QAccessible::Role role);

// The role's name as screen readers say it ("button", "check box"), for messages.
QString roleName(QAccessible::Role role);

}  // namespace quorvin::test
