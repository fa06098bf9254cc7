#pragma once

#include <QString>

class QWidget;

namespace ui {
class SnackBar;
}

namespace quorvin::test {

// The snack bar shown in `context`'s window, found the way a screen reader
// meets it: a notification in the window's accessibility tree. Null when none
// shows. A window a test never showed still counts its snack bar as shown.
ui::SnackBar* shownSnack(const QWidget* context);

// What the shown snack bar says to a screen reader (its accessible name);
// empty when none shows.
QString shownSnackText(const QWidget* context);

}  // namespace quorvin::test
