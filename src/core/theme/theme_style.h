#pragma once

#include "core/theme/theme_data.h"

#include <QPalette>
#include <QProxyStyle>

// The one style of the application's stock widgets (over Fusion, which
// follows the palette on every platform). It reads the live theme when it
// paints, so a theme change only needs a new palette.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    // Scroll bars in the kit's look: no arrows, no groove, a rounded thumb
    // in the palette's outline colour (darker while pressed or hovered).
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// The application palette of a theme.
QPalette paletteFor(const ThemeData& theme);
