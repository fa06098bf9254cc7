/*
 * Turns text styles into Qt fonts and line heights, and blends two themes into a third.
 * ThemeData::lerp passes the same t down to the colours, component numbers and text styles, so all
 * parts of a theme stay in step. At t of 0 or below the result is a itself and at 1 or above b
 * itself, so a finished blend compares equal to its target.
 */
#include "core/theme/theme_data.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

double lerpNum(double a, double b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return a + (b - a) * t;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    if (t <= 0) return a;
    // An invalid colour would read as black channels and blend through a false dark tone, so a
    // stays until the end.
    if (t >= 1 || !a.isValid() || !b.isValid()) return t >= 1 ? b : a;
    auto ch = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

// Hands back a reference to one of its arguments, so the callers copy the value at once.
template <class T>
const T& pick(const T& a, const T& b, double t) { return t >= 1 ? b : a; }

}  // namespace

// Size 14 at scale 1.3 asks for 18.2 and gets 18 pixels. The floor of one is there because Qt
// refuses a pixel size of zero or less.
QFont TextStyle::font(double textScale) const {
    QFont f(family);
    // In pixels, so the platform's own text-size setting (its font DPI or
    // default point size) never multiplies in. Qt lays fonts out at whole
    // pixels whatever is asked, so the nearest one is asked for.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * textScale))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    f.setStyle(QFont::StyleNormal);
    // Absolute spacing is in pixels and is not multiplied by textScale, so the gaps stay the same
    // while the letters grow.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setKerning(true);
    return f;
}

double TextStyle::lineHeight(double textScale) const {
    // Keeps its fraction although font() rounds: size 14, scale 1.3 and height 1.5 give 27.3.
    if (height > 0) return size * textScale * height;
    return QFontMetricsF(font(textScale)).lineSpacing();
}

TextStyle TextStyle::lerp(const TextStyle& a, const TextStyle& b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    TextStyle s;
    s.family = pick(a.family, b.family, t);
    s.size = lerpNum(a.size, b.size, t);
    s.weight = static_cast<int>(std::lround(lerpNum(a.weight, b.weight, t)));
    // "The font's own" (0) has no number to move from.
    s.height = (a.height > 0 && b.height > 0) ? lerpNum(a.height, b.height, t) : pick(a.height, b.height, t);
    s.letterSpacing = lerpNum(a.letterSpacing, b.letterSpacing, t);
    s.color = lerpColor(a.color, b.color, t);
    return s;
}

// TextTheme::lerp pairs styles by their position here, so this list and the const one below must
// keep the same order. The pointers reach into this object and are valid only as long as it is.
std::array<TextStyle*, 15> TextTheme::all() {
    return {&displayLarge, &displayMedium, &displaySmall, &headlineLarge, &headlineMedium,
            &headlineSmall, &titleLarge, &titleMedium, &titleSmall, &bodyLarge,
            &bodyMedium, &bodySmall, &labelLarge, &labelMedium, &labelSmall};
}

std::array<const TextStyle*, 15> TextTheme::all() const {
    return {&displayLarge, &displayMedium, &displaySmall, &headlineLarge, &headlineMedium,
            &headlineSmall, &titleLarge, &titleMedium, &titleSmall, &bodyLarge,
            &bodyMedium, &bodySmall, &labelLarge, &labelMedium, &labelSmall};
}

TextTheme TextTheme::lerp(const TextTheme& a, const TextTheme& b, double t) {
    TextTheme r;
    auto ra = r.all();
    const auto aa = a.all();
    const auto ba = b.all();
    for (size_t i = 0; i < ra.size(); ++i) *ra[i] = TextStyle::lerp(*aa[i], *ba[i], t);
    return r;
}

namespace {

ColorScheme lerpScheme(const ColorScheme& a, const ColorScheme& b, double t) {
    ColorScheme c;
    c.dark = pick(a.dark, b.dark, t);
    // A colour role added to ColorScheme must be added here too, or it stays invalid during a
    // blend and appears only at the end.
    QColor ColorScheme::* const roles[] = {
        &ColorScheme::primary, &ColorScheme::onPrimary, &ColorScheme::secondary, &ColorScheme::onSecondary,
        &ColorScheme::error, &ColorScheme::onError, &ColorScheme::surface, &ColorScheme::onSurface,
        &ColorScheme::onSurfaceVariant, &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
        &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary,
        &ColorScheme::onTertiary, &ColorScheme::surfaceContainerHighest, &ColorScheme::outline,
        &ColorScheme::outlineVariant, &ColorScheme::shadow, &ColorScheme::scrim, &ColorScheme::background,
        &ColorScheme::onBackground};
    for (auto role : roles) c.*role = lerpColor(a.*role, b.*role, t);
    return c;
}

}  // namespace

ThemeData ThemeData::lerp(const ThemeData& a, const ThemeData& b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    const auto C = [t](const QColor& x, const QColor& y) { return lerpColor(x, y, t); };
    const auto N = [t](double x, double y) { return lerpNum(x, y, t); };
    const auto S = [t](const TextStyle& x, const TextStyle& y) { return TextStyle::lerp(x, y, t); };

    ThemeData r;
    r.colors = lerpScheme(a.colors, b.colors, t);
    r.scaffoldBackground = C(a.scaffoldBackground, b.scaffoldBackground);
    r.dividerColor = C(a.dividerColor, b.dividerColor);

    // The braces fill members in the order the structs declare them; two swapped numbers would
    // still compile.
    r.card = {C(a.card.color, b.card.color), N(a.card.radius, b.card.radius),
              N(a.card.borderWidth, b.card.borderWidth), C(a.card.borderColor, b.card.borderColor)};
    r.divider = {C(a.divider.color, b.divider.color), N(a.divider.thickness, b.divider.thickness)};
    r.input = {C(a.input.fill, b.input.fill), N(a.input.paddingH, b.input.paddingH),
               N(a.input.paddingV, b.input.paddingV), N(a.input.radius, b.input.radius),
               C(a.input.focusedBorder, b.input.focusedBorder), N(a.input.focusedWidth, b.input.focusedWidth),
               C(a.input.errorBorder, b.input.errorBorder), N(a.input.errorWidth, b.input.errorWidth),
               S(a.input.hint, b.input.hint)};
    r.dialog = {C(a.dialog.background, b.dialog.background), N(a.dialog.elevation, b.dialog.elevation),
                N(a.dialog.radius, b.dialog.radius)};
    r.snackBar = {C(a.snackBar.background, b.snackBar.background), C(a.snackBar.foreground, b.snackBar.foreground),
                  N(a.snackBar.radius, b.snackBar.radius)};
    r.text = TextTheme::lerp(a.text, b.text, t);
    r.primaryText = TextTheme::lerp(a.primaryText, b.primaryText, t);
    return r;
}
