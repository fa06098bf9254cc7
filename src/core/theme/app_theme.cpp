/*
 * Takes each theme's colours and component styles and replaces only its `text`; primaryText stays
 * as the base theme built it.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_dark_theme.h"
#include "core/theme/app_light_theme.h"
#include "core/theme/app_text_theme.h"

ThemeData QuorvinTheme::light() {
    ThemeData t = QuorvinLightTheme::theme();
    t.text = QuorvinLightTextTheme::theme();
    return t;
}

ThemeData QuorvinTheme::dark() {
    ThemeData t = QuorvinDarkTheme::theme();
    t.text = QuorvinDarkTextTheme::theme();
    return t;
}
