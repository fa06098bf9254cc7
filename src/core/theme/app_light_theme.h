#pragma once

#include "core/theme/theme_data.h"

// The light theme's colours and component styles, with the design system's
// default text theme (QuorvinTheme::light() puts the client's styles in).
struct QuorvinLightTheme {
    static ThemeData theme();
};

// A component text style naming the family by its registered alias.
TextStyle componentStyle(double size, int weight, const QColor& color);
