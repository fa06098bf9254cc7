#pragma once

#include "core/ui/tappable.h"
#include "core/ui/theme_values.h"

#include <QString>
#include <QWidget>

namespace ui {
class Label;
class Modal;
}  // namespace ui

// Sheet and loading pieces the workspace screens share (class plans,
// marketplace, messaging).
namespace dash {

// A turning ring in the primary colour, centred, with `above` and `below`
// pixels of room (a page's or a list's loading state).
QWidget* progressBlock(int above, int below, QWidget* parent = nullptr);
// The same ring centred in a box of a fixed height (a sheet's loading state).
QWidget* progressBox(int height, QWidget* parent = nullptr);

// The handle at the top of a sheet: a 42 × 4 bar in the muted text colour at
// 40 %, centred in its row.
QWidget* sheetHandle(QWidget* parent = nullptr);

// Shows `content` as a modal bottom sheet over `context`'s window on the
// theme's surface colour, as tall as its content and allowed the full height.
// Esc or a click on the barrier closes it.
ui::Modal* showSheet(QWidget* context, QWidget* content, const QString& accessibleName);

// A busy button gives up the keyboard focus; this puts it on the sheet or
// dialog holding `inside`, so Esc still closes it.
void keepFocusInModal(QWidget* inside);

// A frameless vertical scroll view that asks for the height `content` needs at
// its width: a sheet is as tall as its content and scrolls only when the
// window is shorter than that.
QWidget* sheetScroll(QWidget* content);

// A flat button: its label in the primary colour, bold; a tap runs the action.
class TextButton : public ui::Tappable {
    Q_OBJECT
public:
    TextButton(const QString& label, Action onTap, QWidget* parent = nullptr);
    QString label() const;

private:
    ui::Label* label_;
};

}  // namespace dash
