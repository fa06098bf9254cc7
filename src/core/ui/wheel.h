#pragma once

class QAbstractScrollArea;
class QComboBox;
class QWheelEvent;

// The wheel scrolls the page. Controls that would take a wheel notch for
// themselves while the pointer merely passes over them give it back.
namespace ui {

// A drop-down list changes its entry by the wheel only while it has the
// keyboard focus; otherwise the notch goes on to the page around it. It also
// no longer takes the focus from the wheel.
void wheelOnlyWhenFocused(QComboBox* box);

// A row that scrolls sideways (chips, tabs) moves only by a sideways wheel
// or touchpad swipe; a vertical notch goes on to the page. Call it from the
// row's handler of the viewport's wheel events: true when the row took it.
bool scrollSideways(QAbstractScrollArea* row, QWheelEvent* e);

}  // namespace ui
