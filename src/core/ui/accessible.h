#pragma once

#include <QAccessible>
#include <QString>

#include <optional>

class QWidget;

// Painted widgets tell screen readers what they are through these: a role
// (button, check box, tab, list item, status text...), a checked or selected
// state, and alerts for messages that appear on their own. Qt's bridge then
// reports them like stock controls.
namespace ui {

void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// The role set above, or QAccessible::NoRole.
QAccessible::Role accessibleRole(const QWidget* widget);

// Checked state for check boxes, switches and radio buttons (none: not checkable).
void setAccessibleChecked(QWidget* widget, std::optional<bool> checked);
// Selected state for tabs, list items and navigation entries.
void setAccessibleSelected(QWidget* widget, bool selected);
// Active state for a layer inside a window (a dialog, sheet or drawer) that
// the user is in: screen readers take it for the active window then, and do
// not report it as a dialog left open behind the focus.
void setAccessibleActive(QWidget* widget, bool active);

// The name a screen reader reads: the accessible name when set; a label's
// text; for a control, the names of what it shows, in reading order.
QString spokenName(QWidget* widget);

// A text as a screen reader is handed it: a server's message can be any
// length, a spoken name is held to a few paragraphs (cut at a word, with "…").
QString spokenText(const QString& text);

// Has screen readers speak `widget`, a message of the role Notification, once
// and without the focus moving (see screen_reader.h): call it when it appears.
void announce(QWidget* widget);

// A menu that opens in a window of its own (Qt::Popup) from the control that
// is its parent widget. Qt's tree leaves popup windows out, so while it shows
// the popup is the control's last child and names the control as its parent.
// Both need a role set with setAccessibleRole.
void exposePopup(QWidget* popup);
// Tells screen readers that a popup opened (from its showEvent) or closed
// (from its hideEvent), as a menu does.
void announcePopup(QWidget* popup, bool open);

}  // namespace ui
