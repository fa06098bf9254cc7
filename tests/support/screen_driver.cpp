/*
 * Finds controls by walking the accessibility tree and acts on the widgets behind them with
 * simulated mouse and key events. Each step looks its control up again from the window, so no
 * widget is remembered between steps. Steps that cannot go on return through fail(), which stores
 * the reason together with a fresh listing of the screen. The waits poll while the event loop
 * runs, and their failures are reported the same way.
 */
#include "support/screen_driver.h"

#include <QAccessibleInterface>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QtTest>

namespace quorvin::test {

namespace {

// A node without a widget behind it, such as an item in a view, is judged by its accessibility
// state alone.
bool shown(QAccessibleInterface* iface) {
    if (!iface || !iface->isValid() || iface->state().invisible) return false;
    auto* w = qobject_cast<QWidget*>(iface->object());
    return !w || w->isVisible();
}

void walk(QAccessibleInterface* iface, const std::function<bool(QAccessibleInterface*)>& visit, int depth) {
    // A node that is not shown hides its whole subtree. The root has depth 0; the limit also ends
    // the recursion should the tree ever loop.
    if (!shown(iface) || depth > 64) return;
    if (!visit(iface)) return;
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), visit, depth + 1);
}

// A message that appears carries the notification role (so screen readers
// speak it); tests look for it as the alert it is.
bool roleIs(QAccessibleInterface* iface, QAccessible::Role role) {
    // The match works one way: asking for AlertMessage also accepts Notification, but asking for
    // Notification does not accept AlertMessage.
    const QAccessible::Role got = iface->role();
    return got == role || (role == QAccessible::AlertMessage && got == QAccessible::Notification);
}

QWidget* widgetOf(QAccessibleInterface* iface) { return iface ? qobject_cast<QWidget*>(iface->object()) : nullptr; }

// On Linux Qt names a drop-down list after its current entry and leaves the
// label to relations; elsewhere (and for Windows screen readers) its name is
// the accessible name it was given.
bool comboNamed(QAccessibleInterface* iface, const QString& name) {
    // Any other role gives null here, so the widget's own accessible name counts for drop-down
    // lists only.
    QWidget* w = iface->role() == QAccessible::ComboBox ? widgetOf(iface) : nullptr;
    return w && w->accessibleName() == name;
}

}  // namespace

void walkAccessible(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& visit) {
    walk(root, visit, 0);
}

QWidget* findUnder(QWidget* root, QAccessible::Role role, const QString& name) {
    QWidget* found = nullptr;
    if (!root) return nullptr;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* i) {
        // Returning false only prunes below a node; the siblings still to come are visited, and
        // this line keeps them from replacing the first match.
        if (found) return false;
        // A match with no widget behind it leaves `found` null, so the search carries on past it.
        if (roleIs(i, role) && (i->text(QAccessible::Name) == name || comboNamed(i, name))) found = widgetOf(i);
        return !found;
    });
    return found;
}

QStringList namesUnder(QWidget* root, QAccessible::Role role) {
    QStringList out;
    if (!root) return out;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* i) {
        // Names are taken from the node itself, so entries that have no widget are listed here
        // although findUnder cannot return them. Empty names are kept too.
        if (roleIs(i, role)) out << i->text(QAccessible::Name);
        return true;
    });
    return out;
}

QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button: return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("check box");
    case QAccessible::RadioButton: return QStringLiteral("radio button");
    case QAccessible::PageTab: return QStringLiteral("tab");
    case QAccessible::ListItem: return QStringLiteral("list item");
    case QAccessible::StaticText: return QStringLiteral("text");
    case QAccessible::EditableText: return QStringLiteral("text field");
    case QAccessible::AlertMessage: return QStringLiteral("alert");
    case QAccessible::Notification: return QStringLiteral("notification");
    case QAccessible::Dialog: return QStringLiteral("dialog");
    case QAccessible::Link: return QStringLiteral("link");
    case QAccessible::Graphic: return QStringLiteral("graphic");
    case QAccessible::MenuItem: return QStringLiteral("menu item");
    case QAccessible::ComboBox: return QStringLiteral("drop-down list");
    case QAccessible::ProgressBar: return QStringLiteral("progress indicator");
    // Roles without a word of their own show their number in hexadecimal: a value of 26 gives
    // "role 0x1a".
    default: return QStringLiteral("role 0x%1").arg(int(role), 0, 16);
    }
}

ScreenDriver::ScreenDriver(QWidget* root, TestBackend* backend)
    : window_(root ? root->window() : nullptr), backend_(backend) {
    // Screen readers are what the tree is for; switch the bridge's tree on.
    QAccessible::setActive(true);
    if (window_ && !window_->isVisible()) {
        window_->show();
        (void)QTest::qWaitForWindowExposed(window_);
    }
}

QWidget* ScreenDriver::find(QAccessible::Role role, const QString& name) const {
    return findUnder(window_, role, name);
}

QStringList ScreenDriver::names(QAccessible::Role role) const { return namesUnder(window_, role); }

QStringList ScreenDriver::describe() const {
    QStringList out;
    if (!window_) return out;
    walkAccessible(QAccessible::queryAccessibleInterface(window_), [&](QAccessibleInterface* i) {
        const QString name = i->text(QAccessible::Name);
        // Buttons and text fields are listed even without a name, so a control that lacks one
        // shows up in the report as "button: " rather than vanishing from it.
        if (!name.isEmpty() || i->role() == QAccessible::Button || i->role() == QAccessible::EditableText)
            out << roleName(i->role()) + QStringLiteral(": ") + name;
        return true;
    });
    return out;
}

bool ScreenDriver::fail(const QString& what) const {
    // Kept as UTF-8 bytes because why() hands out a pointer into them; the next failure replaces
    // the text, which ends the life of an earlier pointer. A step that succeeds leaves the old
    // reason in place.
    why_ = (what + QStringLiteral("\n  on screen:\n    ") + describe().join(QStringLiteral("\n    "))).toUtf8();
    return false;
}

bool ScreenDriver::click(QAccessible::Role role, const QString& name) {
    QWidget* w = find(role, name);
    if (!w) return fail(QStringLiteral("no %1 named \"%2\"").arg(roleName(role), name));
    // The control must be what lies under the pointer: nothing covers it.
    const QPoint centre = w->rect().center();
    // childAt takes window coordinates. For a control of 80 by 30 at (10, 20), the centre (39, 14)
    // becomes (49, 34) in the window.
    QWidget* hit = window_->childAt(w->mapTo(window_, centre));
    // A child of the control may lie under the pointer, as in a compound widget. No hit at all
    // also passes, which is the case when the control is the window itself.
    if (hit && hit != w && !w->isAncestorOf(hit))
        return fail(QStringLiteral("the %1 \"%2\" is covered by %3").arg(roleName(role), name,
                                                                          QString::fromLatin1(hit->metaObject()->className())));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

bool ScreenDriver::activate(QAccessible::Role role, const QString& name) {
    QWidget* w = find(role, name);
    if (!w) return fail(QStringLiteral("no %1 named \"%2\"").arg(roleName(role), name));
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    QAccessibleActionInterface* actions = i ? i->actionInterface() : nullptr;
    if (!actions) return fail(QStringLiteral("the %1 \"%2\" has no actions").arg(roleName(role), name));
    const QStringList available = actions->actionNames();
    // Press comes first; toggle is used only when the control offers no press action. No mouse
    // event is involved, so nothing here depends on the control's position.
    for (const QString& a : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (available.contains(a)) {
            actions->doAction(a);
            return true;
        }
    }
    return fail(QStringLiteral("the %1 \"%2\" cannot be pressed (actions: %3)")
                    .arg(roleName(role), name, available.join(QStringLiteral(", "))));
}

bool ScreenDriver::type(QAccessible::Role role, const QString& name, const QString& text) {
    QWidget* w = find(role, name);
    if (!w) return fail(QStringLiteral("no %1 named \"%2\"").arg(roleName(role), name));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    // Some widgets do not take focus from a click, so it is set directly before the keys are sent.
    if (QApplication::focusWidget() != w) w->setFocus(Qt::MouseFocusReason);
    // The keys add to what the field already holds; nothing is cleared first.
    QTest::keyClicks(w, text);
    return true;
}

bool ScreenDriver::choose(const QString& name, const QString& item) {
    auto* combo = qobject_cast<QComboBox*>(find(QAccessible::ComboBox, name));
    if (!combo) return fail(QStringLiteral("no drop-down list named \"%1\"").arg(name));
    // Going through click() brings its check that nothing covers the control, and its reason for
    // failing.
    if (!click(QAccessible::ComboBox, name)) return false;
    QAbstractItemView* list = combo->view();
    if (!waitFor([&] { return list->isVisible(); }, 2000))
        return fail(QStringLiteral("the list of \"%1\" did not open").arg(name));
    const int row = combo->findText(item, Qt::MatchExactly);
    if (row < 0) {
        // Close the list before giving up, so that it does not stay open over the window for the
        // next step.
        combo->hidePopup();
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return fail(QStringLiteral("\"%1\" has no entry \"%2\" (entries: %3)").arg(name, item, items.join(QStringLiteral(", "))));
    }
    // Picked with the keys, as a mouse release right after the opening press
    // is dropped by the list: to the top, down to the entry, Enter.
    QTest::keyClick(list, Qt::Key_Home);
    // Rows count from 0: for row 2, Home goes to the first entry and two Downs reach the third.
    for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The list closing is the sign that Enter was taken.
    if (!waitFor([&] { return !list->isVisible(); }, 2000))
        return fail(QStringLiteral("the list of \"%1\" stayed open").arg(name));
    return true;
}

bool ScreenDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!window_) return fail(QStringLiteral("no window"));
    QWidget* target = QApplication::focusWidget();
    // The focus widget is application-wide; when it belongs to another window, the key goes to the
    // driven window instead.
    if (!target || target->window() != window_) target = window_;
    QTest::keyClick(target, key, modifiers);
    return true;
}

bool ScreenDriver::tabTo(QAccessible::Role role, const QString& name, int limit) {
    QWidget* w = find(role, name);
    if (!w) return fail(QStringLiteral("no %1 named \"%2\"").arg(roleName(role), name));
    for (int i = 0; i < limit; ++i) {
        // Checked before each key, so a control that already has the focus needs no Tab.
        if (QApplication::focusWidget() == w) return true;
        press(Qt::Key_Tab);
    }
    // The loop ends right after its last Tab, so the result of that key is checked here.
    if (QApplication::focusWidget() == w) return true;
    return fail(QStringLiteral("Tab does not reach the %1 \"%2\" (focus is on %3)").arg(roleName(role), name, focused()));
}

bool ScreenDriver::clickAt(QPoint windowPos) {
    if (!window_) return fail(QStringLiteral("no window"));
    QWidget* target = window_->childAt(windowPos);
    if (!target) target = window_;
    // The click position must be in the target's own coordinates: with the target at (100, 50),
    // window point (120, 60) becomes (20, 10).
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window_, windowPos));
    return true;
}

QString ScreenDriver::focused() const {
    QWidget* f = QApplication::focusWidget();
    if (!f) return QStringLiteral("none");
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(f);
    // Without an accessible interface there is no role or name to give, so the class name stands
    // in.
    if (!i) return QString::fromLatin1(f->metaObject()->className());
    return roleName(i->role()) + QStringLiteral(" \"") + i->text(QAccessible::Name) + QLatin1Char('"');
}

bool ScreenDriver::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    if (QTest::qWaitFor(condition, timeoutMs)) return true;
    // The screen is listed after the time is up, so the report shows its state at the end of the
    // wait.
    return fail(QStringLiteral("the condition did not hold within %1 ms").arg(timeoutMs));
}

bool ScreenDriver::waitFor(QAccessible::Role role, const QString& name, int timeoutMs) {
    // The tree is searched anew at each poll, so a control created during the wait is found.
    if (waitFor([&] { return has(role, name); }, timeoutMs)) return true;
    // Replaces the general reason the inner wait has just stored with one that names the control.
    return fail(QStringLiteral("no %1 named \"%2\" within %3 ms").arg(roleName(role), name).arg(timeoutMs));
}

std::optional<RecordedRequest> ScreenDriver::waitForRequest(const QByteArray& method, const QByteArray& path,
                                                          int timeoutMs) {
    if (!backend_) {
        fail(QStringLiteral("the driver was made without a test backend"));
        return std::nullopt;
    }
    std::optional<RecordedRequest> r = backend_->waitForRequest(method, path, timeoutMs);
    // Here fail() is called only for its stored reason; the empty result itself tells the caller
    // that the wait failed.
    if (!r) fail(QStringLiteral("no %1 %2 request within %3 ms").arg(QString::fromLatin1(method), QString::fromLatin1(path)).arg(timeoutMs));
    return r;
}

}  // namespace quorvin::test
