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
};

// The application palette of a theme.
QPalette paletteFor(const ThemeData& theme);
