#pragma once

#include "core/theme/theme_data.h"

// The fifteen text styles of the client, in Plus Jakarta Sans. The styles of
// QuorvinTextTheme carry no colour; the light and dark text themes colour them.
struct QuorvinTextTheme {
    // A style of the family Plus Jakarta Sans with exactly these four values.
    static TextStyle font(int weight, double size, double height, double letterSpacing = 0);

    static TextStyle displayLarge();
    static TextStyle displayMedium();
    static TextStyle displaySmall();
    static TextStyle headlineLarge();
    static TextStyle headlineMedium();
    static TextStyle headlineSmall();
    static TextStyle titleLarge();
    static TextStyle titleMedium();
    static TextStyle titleSmall();
    static TextStyle bodyLarge();
    static TextStyle bodyMedium();
    static TextStyle bodySmall();
    static TextStyle labelLarge();
    static TextStyle labelMedium();
    static TextStyle labelSmall();
};

struct QuorvinLightTextTheme {
    static TextTheme theme();
};

struct QuorvinDarkTextTheme {
    static TextTheme theme();
};

// The design system's own text theme (2021 type scale) in the platform's UI
// family, all in one colour: what a theme has before the client's styles
// replace it, and what the primary text theme keeps.
TextTheme defaultTextTheme(const QColor& color);
