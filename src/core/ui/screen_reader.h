#pragma once

#include <QAccessible>

#include <memory>

class QWidget;

// What screen readers (and every other program on the accessibility bus)
// hear from the client, beyond the roles and names of accessible.h.
//
// A message that appears on its own (a snack bar, an error banner, a mark
// such as "Not sent") carries the role QAccessible::Notification: screen
// readers speak such an object when it starts showing, without moving the
// focus (an alert they speak only as a window of its own). ui::announce()
// is how it starts showing for them: call it when the message appears or
// its text changes; it speaks once, on the next turn of the event loop,
// however often it was called before, and not at all when the widget is
// hidden by then. Qt's own "shown" news of such a widget is held back, so
// the message is never spoken twice.
namespace ui {

// Installs, once, what the client's accessibility needs from Qt: the
// interfaces of painted widgets, and a guard before the platform's bridge
// that keeps every masked field's characters off the accessibility bus
// (Qt's line edit reports typed, removed and replaced text in clear in its
// text events, whatever its echo mode). Call it after the QApplication
// exists; the kit's accessibility functions call it too.
void installAccessibility();

namespace detail {
// What the guard passes on for `event`: the event itself, a copy with a
// masked field's text replaced by its mask characters (kept in `masked`),
// or null when nothing may leave (a field that shows nothing, Qt's "shown"
// news of a message that announce() speaks, or a hidden widget's new name or
// description: a screen reader asking for its states then would keep it as
// invisible after it shows).
QAccessibleEvent* screenedEvent(QAccessibleEvent* event, std::unique_ptr<QAccessibleEvent>& masked);
}  // namespace detail

}  // namespace ui
