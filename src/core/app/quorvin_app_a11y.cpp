#include "core/app/quorvin_app.h"

#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_data.h"

ThemeData QuorvinApp::withA11y(const ThemeData& theme, const AccessibilityState& state) {
    ThemeData t = theme;
    if (state.dyslexiaFont) {
        const QString family = QStringLiteral("OpenDyslexic");
        for (TextStyle* s : t.text.all()) s->family = family;
        for (TextStyle* s : t.primaryText.all()) s->family = family;
    }
    if (!state.highContrast) return t;
    // By the brightness of the theme as given.
    if (theme.colors.dark) {
        t.colors.onSurface = QColor::fromRgba(0xFFFFFFFF);
        t.colors.onSurfaceVariant = QColor::fromRgba(0xB3FFFFFF);  // white at 70 %
        t.colors.outline = QColor::fromRgba(0x8AFFFFFF);           // white at 54 %
        t.dividerColor = QColor::fromRgba(0x4DFFFFFF);             // white at 30 %
    } else {
        t.colors.onSurface = QColor::fromRgba(0xFF000000);
        t.colors.onSurfaceVariant = QColor::fromRgba(0xFF1A1A1A);
        t.colors.outline = QColor::fromRgba(0x8A000000);  // black at 54 %
        t.dividerColor = QColor::fromRgba(0x73000000);    // black at 45 %
    }
    // The text styles carry colours of their own, which would keep the
    // theme's soft greys: main text takes the new on-surface colour, secondary
    // and faint text the new on-surface variant. Text on the primary colour
    // (the primary text theme) keeps its colour.
    const QColor main = t.colors.onSurface;
    const QColor secondary = t.colors.onSurfaceVariant;
    TextTheme& x = t.text;
    for (TextStyle* s : {&x.displayLarge, &x.displayMedium, &x.displaySmall, &x.headlineLarge, &x.headlineMedium,
                         &x.headlineSmall, &x.titleLarge, &x.titleMedium, &x.bodyLarge, &x.labelLarge})
        s->color = main;
    for (TextStyle* s : {&x.titleSmall, &x.bodyMedium, &x.bodySmall, &x.labelMedium, &x.labelSmall}) s->color = secondary;
    t.input.hint.color = secondary;
    // Lines drawn with the divider style are dividers too.
    t.divider.color = t.dividerColor;
    return t;
}
