/*
 * Measures colour contrast and turns stored colour and text-style recipes into concrete values. A
 * ThemeColor holds a function from ThemeData to QColor, a ThemeTextStyle a base style plus
 * optional overrides. Both wait until resolve() to read the theme, so a recipe kept by a widget
 * gives the new values once the theme changes.
 */
#include "core/ui/theme_values.h"

#include "core/theme/theme_controller.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so white gives 1 and black 0; alpha plays no part.
double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

// With the larger luminance on top the argument order does not matter: black and white give 1.05 /
// 0.05 = 21 either way.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& color, const QColor& background, double ratio) {
    if (!color.isValid() || !background.isValid() || contrastRatio(color, background) >= ratio) return color;
    // Around 0.18 white and black contrast about equally with the background: white gives 1.05 /
    // 0.23 = 4.57, black 0.23 / 0.05 = 4.6. The chosen end therefore reaches the default ratio of
    // 4.5.
    const QColor toward = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Stays the result when no step reaches the ratio, such as 10 on a mid grey.
    QColor out = toward;
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        const QColor c = QColor::fromRgbF(float(color.redF() + (toward.redF() - color.redF()) * t),
                                          float(color.greenF() + (toward.greenF() - color.greenF()) * t),
                                          float(color.blueF() + (toward.blueF() - color.blueF()) * t),
                                          color.alphaF());
        if (contrastRatio(c, background) >= ratio) {
            out = c;
            break;
        }
    }
    out.setAlphaF(color.alphaF());
    return out;
}

ThemeColor::ThemeColor(const QColor& fixed) : resolver_([fixed](const ThemeData&) { return fixed; }) {}

ThemeColor ThemeColor::role(QColor ColorScheme::*member) {
    return from([member](const ThemeData& t) { return t.colors.*member; });
}

ThemeColor ThemeColor::from(Resolver resolver) {
    ThemeColor c;
    c.resolver_ = std::move(resolver);
    return c;
}

ThemeColor ThemeColor::secondaryText() {
    return from([](const ThemeData& t) { return t.secondaryText(); });
}

ThemeColor ThemeColor::withOpacity(double alpha) const {
    if (!isSet()) return {};
    // Copied into the lambda because the new colour may outlive this one. Opacities multiply: 0.5
    // over an alpha of 0.5 gives 0.25.
    Resolver inner = resolver_;
    return from([inner, alpha](const ThemeData& t) {
        QColor c = inner(t);
        c.setAlphaF(float(c.alphaF() * alpha));
        return c;
    });
}

QColor ThemeColor::resolve(const ThemeData& theme) const { return resolver_ ? resolver_(theme) : QColor(); }

QColor ThemeColor::resolve() const { return resolve(currentTheme()); }

ThemeTextStyle::ThemeTextStyle(TextStyle TextTheme::*base) : base_(base) {}

ThemeTextStyle ThemeTextStyle::fixed(const TextStyle& style) {
    ThemeTextStyle s;
    s.fixed_ = style;
    return s;
}

ThemeTextStyle ThemeTextStyle::withSize(double size) const { ThemeTextStyle s = *this; s.size_ = size; return s; }
ThemeTextStyle ThemeTextStyle::withWeight(int weight) const { ThemeTextStyle s = *this; s.weight_ = weight; return s; }
ThemeTextStyle ThemeTextStyle::withHeight(double height) const { ThemeTextStyle s = *this; s.height_ = height; return s; }
ThemeTextStyle ThemeTextStyle::withLetterSpacing(double spacing) const {
    ThemeTextStyle s = *this;
    s.letterSpacing_ = spacing;
    return s;
}
ThemeTextStyle ThemeTextStyle::withFamily(const QString& family) const {
    ThemeTextStyle s = *this;
    s.family_ = family;
    return s;
}
ThemeTextStyle ThemeTextStyle::withColor(const ThemeColor& color) const {
    ThemeTextStyle s = *this;
    s.color_ = color;
    return s;
}

TextStyle ThemeTextStyle::resolve(const ThemeData& theme) const {
    // A fixed style wins over the theme's, then the overrides that were set replace single values.
    // A style still without a valid colour gets onSurface.
    TextStyle s = fixed_ ? *fixed_ : theme.text.*base_;
    if (size_) s.size = *size_;
    if (weight_) s.weight = *weight_;
    if (height_) s.height = *height_;
    if (letterSpacing_) s.letterSpacing = *letterSpacing_;
    if (family_) s.family = *family_;
    if (color_.isSet()) s.color = color_.resolve(theme);
    if (!s.color.isValid()) s.color = theme.colors.onSurface;
    return s;
}

TextStyle ThemeTextStyle::resolve() const { return resolve(currentTheme()); }

}  // namespace ui
