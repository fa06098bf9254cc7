#include "core/theme/app_dark_theme.h"

#include "core/theme/app_light_theme.h"
#include "core/theme/app_text_theme.h"

namespace {
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

ThemeData QuorvinDarkTheme::theme() {
    const QColor white = argb(0xFFFFFFFF);
    const QColor ink = argb(0xFFF5F5F5);
    const QColor primary = argb(0xFF5A73FF);
    // 0xFF808080 reads at 4.2:1 on the raised surface; the nearest grey that reads.
    const QColor faint = argb(0xFF858585);
    const QColor raised = argb(0xFF1E1E1E);
    const QColor base = argb(0xFF121212);

    ThemeData t;
    ColorScheme& c = t.colors;
    c.dark = true;
    c.primary = primary;
    c.onPrimary = white;
    c.secondary = argb(0xFF6A9AFF);
    c.onSecondary = white;
    c.error = argb(0xFFF44336);
    c.onError = white;
    c.surface = base;
    c.onSurface = ink;
    c.onSurfaceVariant = ink;  // not set by the theme: the same as onSurface
    c.primaryContainer = argb(0xFF1A3ACC);
    c.onPrimaryContainer = argb(0xFF5A73FF);
    c.secondaryContainer = argb(0xFF2559CC);
    c.onSecondaryContainer = argb(0xFF6A9AFF);
    c.tertiary = argb(0xFF16C784);
    c.onTertiary = white;
    c.surfaceContainerHighest = raised;
    c.outline = argb(0xFF3A3A3A);
    c.outlineVariant = argb(0xFF2A2A2A);
    c.shadow = argb(0x33000000);
    c.scrim = argb(0xBF000000);
    c.background = base;
    c.onBackground = white;

    t.scaffoldBackground = argb(0xFF000000);
    t.dividerColor = c.outlineVariant;

    t.card = {raised, 16, 0.5, argb(0xFF2A2A2A)};
    t.divider = {argb(0xFF2A2A2A), 0.5};
    t.input = {raised, 16, 14, 12, primary, 2, argb(0xFFF44336), 1, componentStyle(14, 400, faint)};
    t.dialog = {base, 8, 20};
    // Light text: the design system's default (the surface colour) would be
    // dark on dark.
    t.snackBar = {raised, ink, 12};

    t.text = defaultTextTheme(ink);
    t.primaryText = defaultTextTheme(ink);
    return t;
}
