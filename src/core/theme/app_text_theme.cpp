/*
 * Builds the text themes. QuorvinTextTheme gives each style its weight, size, line height and
 * letter spacing through font(), and coloured() then lays one of three tones on each of the
 * fifteen styles for the light or dark theme. Building any of these styles also asks for the text
 * font files. defaultTextTheme() stands apart: it takes the platform's family, puts one colour on
 * everything and requests no font file. In both paths the height is a multiple of the size, not a
 * length.
 */
#include "core/theme/app_text_theme.h"

#include "core/theme/font_loader.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Colours: main, muted, faint.
struct Tones {
    QColor main, muted, faint;
};

// titleSmall, bodyMedium and labelMedium are muted, bodySmall and labelSmall are faint, and the
// other ten take the main tone.
TextTheme coloured(const Tones& c) {
    using T = QuorvinTextTheme;
    TextTheme t;
    t.displayLarge = T::displayLarge().withColor(c.main);
    t.displayMedium = T::displayMedium().withColor(c.main);
    t.displaySmall = T::displaySmall().withColor(c.main);
    t.headlineLarge = T::headlineLarge().withColor(c.main);
    t.headlineMedium = T::headlineMedium().withColor(c.main);
    t.headlineSmall = T::headlineSmall().withColor(c.main);
    t.titleLarge = T::titleLarge().withColor(c.main);
    t.titleMedium = T::titleMedium().withColor(c.main);
    t.titleSmall = T::titleSmall().withColor(c.muted);
    t.bodyLarge = T::bodyLarge().withColor(c.main);
    t.bodyMedium = T::bodyMedium().withColor(c.muted);
    t.bodySmall = T::bodySmall().withColor(c.faint);
    t.labelLarge = T::labelLarge().withColor(c.main);
    t.labelMedium = T::labelMedium().withColor(c.muted);
    t.labelSmall = T::labelSmall().withColor(c.faint);
    return t;
}

}  // namespace

// The family is spelled with spaces here. componentStyle() uses the spelling without them, which
// reaches the same font through the substitution that FontLoader::install() registers. No colour
// is set, so a style used without coloured() has the default one.
TextStyle QuorvinTextTheme::font(int weight, double size, double height, double letterSpacing) {
    ensureTextFontsLoaded();
    TextStyle s;
    s.family = QStringLiteral("Plus Jakarta Sans");
    s.weight = weight;
    s.size = size;
    s.height = height;
    s.letterSpacing = letterSpacing;
    return s;
}

TextStyle QuorvinTextTheme::displayLarge() { return font(800, 57, 1.12, -0.25); }
TextStyle QuorvinTextTheme::displayMedium() { return font(700, 45, 1.16, 0); }
TextStyle QuorvinTextTheme::displaySmall() { return font(700, 36, 1.22, -0.5); }
TextStyle QuorvinTextTheme::headlineLarge() { return font(700, 32, 1.25, -0.5); }
TextStyle QuorvinTextTheme::headlineMedium() { return font(700, 28, 1.29, -0.3); }
TextStyle QuorvinTextTheme::headlineSmall() { return font(700, 24, 1.33, -0.2); }
TextStyle QuorvinTextTheme::titleLarge() { return font(700, 22, 1.27, 0); }
TextStyle QuorvinTextTheme::titleMedium() { return font(600, 16, 1.5, 0.15); }
TextStyle QuorvinTextTheme::titleSmall() { return font(600, 14, 1.43, 0.1); }
TextStyle QuorvinTextTheme::bodyLarge() { return font(400, 16, 1.5, 0.2); }
TextStyle QuorvinTextTheme::bodyMedium() { return font(400, 14, 1.45, 0.1); }
TextStyle QuorvinTextTheme::bodySmall() { return font(400, 12, 1.4, 0.2); }
TextStyle QuorvinTextTheme::labelLarge() { return font(600, 14, 1.43, 0.1); }
TextStyle QuorvinTextTheme::labelMedium() { return font(600, 12, 1.33, 0.4); }
TextStyle QuorvinTextTheme::labelSmall() { return font(600, 11, 1.45, 0.4); }

// The main and faint tones repeat `ink` and `faint` of QuorvinLightTheme::theme(), so a change to
// one belongs in both places.
TextTheme QuorvinLightTextTheme::theme() {
    // The faint grey is darkened from 0xFF9CA3AF (2.5:1 on white) to the nearest that reads.
    return coloured({QColor::fromRgba(0xFF1A1A2E), QColor::fromRgba(0xFF6B7280), QColor::fromRgba(0xFF6D727A)});
}

TextTheme QuorvinDarkTextTheme::theme() {
    // The faint grey is lightened from 0xFF808080 (4.2:1 on the cards) to the nearest that reads.
    return coloured({QColor::fromRgba(0xFFF5F5F5), QColor::fromRgba(0xFFB0B0B0), QColor::fromRgba(0xFF858585)});
}

TextTheme defaultTextTheme(const QColor& color) {
    QString family = QStringLiteral("Segoe UI");
#ifndef Q_OS_WIN
    // The system font can only be asked for once a QGuiApplication exists; without one the family
    // stays Segoe UI, as it does on Windows.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
#endif
    auto s = [&](double size, int weight, double lineHeight, double spacing) {
        TextStyle t;
        t.family = family;
        t.size = size;
        t.weight = weight;
        // The table below gives line heights as lengths, so they are turned into factors here: 24
        // for size 16 becomes 1.5.
        t.height = lineHeight / size;
        t.letterSpacing = spacing;
        t.color = color;
        return t;
    };
    TextTheme t;
    t.displayLarge = s(57, 400, 64, -0.25);
    t.displayMedium = s(45, 400, 52, 0);
    t.displaySmall = s(36, 400, 44, 0);
    t.headlineLarge = s(32, 400, 40, 0);
    t.headlineMedium = s(28, 400, 36, 0);
    t.headlineSmall = s(24, 400, 32, 0);
    t.titleLarge = s(22, 400, 28, 0);
    t.titleMedium = s(16, 500, 24, 0.15);
    t.titleSmall = s(14, 500, 20, 0.1);
    t.bodyLarge = s(16, 400, 24, 0.5);
    t.bodyMedium = s(14, 400, 20, 0.25);
    t.bodySmall = s(12, 400, 16, 0.4);
    t.labelLarge = s(14, 500, 20, 0.1);
    t.labelMedium = s(12, 500, 16, 0.5);
    t.labelSmall = s(11, 500, 16, 0.5);
    return t;
}
