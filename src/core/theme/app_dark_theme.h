#pragma once

#include "core/theme/theme_data.h"

// The dark theme's colours and component styles, with the design system's
// default text theme (QuorvinTheme::dark() puts the client's styles in).
struct QuorvinDarkTheme {
    static ThemeData theme();
};
