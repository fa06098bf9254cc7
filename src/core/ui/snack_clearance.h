#pragma once

class QWidget;

namespace ui {

// Snack bars of the window keep clear of `panel` while it shows (the
// sidebar, the copilot panel, a bottom bar): it holds what the user needs
// next. They move when it comes, goes or changes size.
void keepSnacksClear(QWidget* panel);

}  // namespace ui
