#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

// The theme as plain values: colour roles, component styles and the fifteen
// text styles. Widgets read the live value at paint time; the 200 ms theme
// blend is ThemeData::lerp between two of these.

struct TextStyle {
    QString family = QStringLiteral("Plus Jakarta Sans");
    double size = 14;          // logical pixels, before the text scale
    int weight = 400;          // 100..900
    double height = 0;         // line height as a multiple of size; 0: the font's own
    double letterSpacing = 0;  // logical pixels
    QColor color;

    // The font at `textScale` (pixel size = size × textScale; the platform's
    // own text setting never multiplies in).
    QFont font(double textScale = 1.0) const;
    // Line height in pixels at `textScale` (the font's own when height is 0).
    double lineHeight(double textScale = 1.0) const;

    TextStyle withColor(const QColor& c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withSize(double v) const { TextStyle s = *this; s.size = v; return s; }
    TextStyle withWeight(int v) const { TextStyle s = *this; s.weight = v; return s; }
    TextStyle withFamily(const QString& f) const { TextStyle s = *this; s.family = f; return s; }

    static TextStyle lerp(const TextStyle& a, const TextStyle& b, double t);
    bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    std::array<TextStyle*, 15> all();
    std::array<const TextStyle*, 15> all() const;
    static TextTheme lerp(const TextTheme& a, const TextTheme& b, double t);
    bool operator==(const TextTheme&) const = default;
};

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, onSurfaceVariant;
    QColor primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor surfaceContainerHighest, outline, outlineVariant, shadow, scrim;
    QColor background, onBackground;
    bool operator==(const ColorScheme&) const = default;
};

struct CardStyle { QColor color; double radius = 16; double borderWidth = 0.5; QColor borderColor; bool operator==(const CardStyle&) const = default; };
struct DividerStyle { QColor color; double thickness = 0.5; bool operator==(const DividerStyle&) const = default; };
struct InputStyle {
    QColor fill; double paddingH = 16, paddingV = 14, radius = 12;
    QColor focusedBorder; double focusedWidth = 2; QColor errorBorder; double errorWidth = 1;
    TextStyle hint;
    bool operator==(const InputStyle&) const = default;
};
struct DialogStyle { QColor background; double elevation = 8, radius = 20; bool operator==(const DialogStyle&) const = default; };
struct SnackBarStyle { QColor background, foreground; double radius = 12; bool operator==(const SnackBarStyle&) const = default; };

struct ThemeData {
    ColorScheme colors;
    QColor scaffoldBackground;
    QColor dividerColor;
    CardStyle card;
    DividerStyle divider;
    InputStyle input;
    DialogStyle dialog;
    SnackBarStyle snackBar;
    TextTheme text;         // the fifteen styles
    TextTheme primaryText;  // toolkit defaults; only the dyslexia option changes its family

    bool isDark() const { return colors.dark; }
    // Secondary text colour: onSurfaceVariant, falling back to onSurface.
    QColor secondaryText() const { return colors.onSurfaceVariant.isValid() ? colors.onSurfaceVariant : colors.onSurface; }

    // Every colour and number moves linearly from a (t = 0) to b (t = 1);
    // non-numeric values (family, brightness) switch at the end.
    static ThemeData lerp(const ThemeData& a, const ThemeData& b, double t);
    bool operator==(const ThemeData&) const = default;
};
