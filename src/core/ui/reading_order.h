#pragma once

class QAbstractScrollArea;
class QWidget;

// Where the keyboard goes, as a reader's eye does.
namespace ui {

// `a` comes before `b` in reading order in `window`: the upper line first;
// on one line (the two overlap by half the lower one's height), the left one.
bool readsBefore(QWidget* a, QWidget* b, QWidget* window);
// The last Tab stop of `w`'s window that comes before `w` in the focus chain
// and lies outside it, or null while `w` is not in a window's chain yet.
QWidget* lastStopBefore(QWidget* w);
// Scrolls the frames around `w` until it shows.
void bringIntoView(QWidget* w);

// A frame that only scrolls takes no Tab stop: to a screen reader it is a
// stop with no name ("tab" is all it hears). What it holds stays reachable:
// Tab brings each control inside into view, and Page Up/Down and the arrow
// keys that the focused control leaves unused scroll the frame, as the
// wheel does.
void scrollOnly(QAbstractScrollArea* frame);

}  // namespace ui
