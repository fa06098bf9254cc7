#pragma once

#include <functional>

class QWidget;

namespace ui {
class Modal;
}

// The name dialog: opens over `context`'s window with the session's user of
// the moment, sends a changed name with PUT "/profile", stores and publishes
// the user the server returns, and closes. A failed save keeps it open with
// the message in red. A reply that arrives after the dialog was closed is
// still stored and published. `closed` runs once it has closed, by whatever
// means. Returns the open dialog (null without a window).
ui::Modal* showEditProfile(QWidget* context, std::function<void()> closed = {});
