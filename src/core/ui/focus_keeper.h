#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Keyboard focus is never lost. A control that is rebuilt, hidden, moved or
// made inert while it has the focus leaves the window with no focus at all,
// and the next Tab starts again at the top of the window. The focus keeper
// watches for that and, on the next turn of the event loop, puts the focus
// on the control that replaced the lost one (the same role and name), or
// else on the first control, in reading order, of the nearest part of the
// screen still shown around it; inside the top dialog or sheet when one is
// open. Focus cleared on purpose from a control that could still take it is
// left alone.
namespace ui {

// Where the focus was: the control, and enough about it to find its
// replacement once it is gone.
class FocusMark {
public:
    FocusMark() = default;
    static FocusMark of(QWidget* widget);

    QWidget* widget() const { return widget_; }
    QWidget* window() const { return window_; }
    bool isEmpty() const { return window_.isNull(); }
    QAccessible::Role role() const { return role_; }
    QString name() const { return name_; }

    // Where the focus would go back to now (null: nowhere left).
    QWidget* target() const;
    // Puts the focus there; false when nothing is left to take it.
    bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;

private:
    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> ancestors_;  // nearest first, the window last
    QAccessible::Role role_ = QAccessible::NoRole;
    QString name_;
};

// Whether `widget` can take the focus from the keyboard now.
bool takesKeyboardFocus(const QWidget* widget);
// The first control under `area` that takes the focus, in reading order
// (top to bottom, then left to right); null when there is none.
QWidget* firstFocusableIn(QWidget* area);

// Starts the keeper for the whole application (once; later calls do nothing).
// Every painted control and overlay host starts it, so every screen has it.
void keepFocus();

}  // namespace ui
