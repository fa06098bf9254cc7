#include "core/theme/app_light_theme.h"

#include "core/theme/app_text_theme.h"
#include "core/theme/font_loader.h"

namespace {
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

TextStyle componentStyle(double size, int weight, const QColor& color) {
    ensureTextFontsLoaded();
    TextStyle s;
    s.family = QStringLiteral("PlusJakartaSans");
    s.size = size;
    s.weight = weight;
    s.color = color;
    return s;
}

ThemeData QuorvinLightTheme::theme() {
    const QColor white = argb(0xFFFFFFFF);
    const QColor ink = argb(0xFF1A1A2E);
    const QColor primary = argb(0xFF2D4FFF);
    // Field hints: 0xFF9CA3AF reads at 2.5:1 on white; the
    // nearest grey that reads at 4.5:1 on the input fill.
    const QColor faint = argb(0xFF6D727A);

    ThemeData t;
    ColorScheme& c = t.colors;
    c.dark = false;
    c.primary = primary;
    c.onPrimary = white;
    c.secondary = argb(0xFF3A7BFF);
    c.onSecondary = white;
    c.error = argb(0xFFF44336);
    c.onError = white;
    c.surface = white;
    c.onSurface = ink;
    c.onSurfaceVariant = ink;  // not set by the theme: the same as onSurface
    c.primaryContainer = argb(0xFF5A73FF);
    c.onPrimaryContainer = argb(0xFF1A3ACC);
    c.secondaryContainer = argb(0xFF6A9AFF);
    c.onSecondaryContainer = argb(0xFF2559CC);
    c.tertiary = argb(0xFF16C784);
    c.onTertiary = white;
    c.surfaceContainerHighest = argb(0xFFF5F7FA);
    c.outline = argb(0xFFD1D5DB);
    c.outlineVariant = argb(0xFFE5E7EB);
    c.shadow = argb(0x1A000000);
    c.scrim = argb(0xBF000000);
    c.background = white;
    c.onBackground = argb(0xFF000000);

    t.scaffoldBackground = argb(0xFFF8F9FB);
    t.dividerColor = c.outlineVariant;

    t.card = {white, 16, 0.5, argb(0xFFE5E7EB)};
    t.divider = {argb(0xFFE5E7EB), 0.5};
    t.input = {argb(0xFFF5F7FA), 16, 14, 12, primary, 2, argb(0xFFF44336), 1, componentStyle(14, 400, faint)};
    t.dialog = {white, 8, 20};
    t.snackBar = {ink, white, 12};

    t.text = defaultTextTheme(c.onSurface);
    // The primary colour is dark, so text on it is light (the surface colour).
    t.primaryText = defaultTextTheme(c.surface);
    return t;
}
