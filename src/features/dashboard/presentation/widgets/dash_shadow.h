#pragma once

#include "core/ui/painters.h"

#include <vector>

class QWidget;

// Box shadows of the dashboard kit, painted as layout toolkits do: they take
// no room and are not cut off by the rows and grids that hold the widget.
// A shadow is painted on the nearest shadow host above its widget (a page's
// column, a card), stacked just under the branch that holds the widget, and
// clipped only where a scroll view clips the widget itself. It is removed
// with the widget.
void castDashShadow(QWidget* target, std::vector<ui::BoxShadow> shadows, double radius);
// Shadows of the widgets inside `surface` are painted on it.
void markDashShadowHost(QWidget* surface);
