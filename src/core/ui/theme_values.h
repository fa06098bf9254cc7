#pragma once

#include "core/theme/theme_data.h"

#include <QColor>

#include <functional>
#include <optional>

namespace ui {

// The contrast of two opaque colours as WCAG measures it (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// `color`, or the nearest colour of its hue that reads at `ratio` on
// `background`: moved toward white on a dark background, toward black on a
// light one, only as far as needed. Text reads at 4.5:1, large text and
// icons at 3:1.
QColor readableOn(const QColor& color, const QColor& background, double ratio = 4.5);

// A colour that is either fixed or read from the live theme when painting, so
// a widget built once follows every theme change without being rebuilt.
//
//   ThemeColor(palette::red)                    fixed red in both themes
//   ThemeColor::role(&ColorScheme::primary)     the theme's primary
//   ThemeColor::secondaryText()                 onSurfaceVariant, else onSurface
class ThemeColor {
public:
    using Resolver = std::function<QColor(const ThemeData&)>;

    ThemeColor() = default;  // unset: callers fall back to their own default
    ThemeColor(const QColor& fixed);  // NOLINT: a plain colour converts
    ThemeColor(Qt::GlobalColor fixed) : ThemeColor(QColor(fixed)) {}  // NOLINT
    static ThemeColor role(QColor ColorScheme::*member);
    static ThemeColor from(Resolver resolver);
    static ThemeColor onSurface() { return role(&ColorScheme::onSurface); }
    static ThemeColor secondaryText();
    static ThemeColor primary() { return role(&ColorScheme::primary); }

    // The same colour at `alpha` (0..1) times its own opacity.
    ThemeColor withOpacity(double alpha) const;

    bool isSet() const { return static_cast<bool>(resolver_); }
    QColor resolve(const ThemeData& theme) const;
    QColor resolve() const;  // against currentTheme()
    QColor resolveOr(const QColor& fallback) const { return isSet() ? resolve() : fallback; }

private:
    Resolver resolver_;
};

// A text style taken from one of the theme's fifteen styles at paint time,
// with any of its values overridden: the family (and so the dyslexia font)
// always follows the theme unless set here.
//
//   ThemeTextStyle(&TextTheme::bodyMedium).withSize(13.5).withWeight(700)
//       .withColor(ThemeColor::secondaryText())
class ThemeTextStyle {
public:
    ThemeTextStyle(TextStyle TextTheme::*base = &TextTheme::bodyMedium);  // NOLINT
    // A style that ignores the theme entirely (the fixed-colour sign-in kit).
    static ThemeTextStyle fixed(const TextStyle& style);

    ThemeTextStyle withSize(double size) const;
    ThemeTextStyle withWeight(int weight) const;
    ThemeTextStyle withHeight(double height) const;
    ThemeTextStyle withLetterSpacing(double spacing) const;
    ThemeTextStyle withFamily(const QString& family) const;
    ThemeTextStyle withColor(const ThemeColor& color) const;

    TextStyle resolve(const ThemeData& theme) const;
    TextStyle resolve() const;  // against currentTheme()

private:
    TextStyle TextTheme::*base_ = &TextTheme::bodyMedium;
    std::optional<TextStyle> fixed_;
    std::optional<double> size_, height_, letterSpacing_;
    std::optional<int> weight_;
    std::optional<QString> family_;
    ThemeColor color_;
};

}  // namespace ui
