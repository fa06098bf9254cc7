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

    // Drop-down lists open as the kit's menus: a rounded panel in the
    // surface colour with an outline, as wide as its widest row, rows in the
    // combo box's own font (so the text scale follows) with a rounded
    // highlight, and a check mark on the chosen one; a list too long for
    // the screen scrolls by arrow strips at its ends on the same surface.
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    // Scroll bars in the kit's look: no arrows, no groove, a rounded thumb
    // in the palette's outline colour (darker while pressed or hovered).
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether the clear parts of a translucent window show what lies under it.
// An X11 desktop without a compositor draws them black, so there a rounded
// popup is an opaque window cut to its shape.
bool translucentWindowsShowThrough();

// The application palette of a theme.
QPalette paletteFor(const ThemeData& theme);
