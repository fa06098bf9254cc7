#pragma once

#include "core/theme/theme_data.h"

// The two themes the root chooses from, each with its text theme.
struct QuorvinTheme {
    static ThemeData light();
    static ThemeData dark();
};
