/*
 * Pins the look of the light and dark themes: surface layers, text styles, text contrast and the
 * exact value of the colours, also under high contrast. For the exact check a theme is flattened
 * into "name #aarrggbb" lines and compared with a written list by position. The high-contrast
 * lists are the normal ones with a few entries replaced, so they also show which roles must not
 * change. A deliberate colour change therefore needs an edit here as well.
 */
#include "core/app/quorvin_app.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/app_dark_theme.h"
#include "core/theme/app_light_theme.h"
#include "core/theme/app_text_theme.h"
#include "core/theme/app_theme.h"
#include "core/ui/theme_values.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {
// fromRgba keeps the top byte as alpha, while the QColor constructor for a QRgb would ignore it.
QColor argb(QRgb v) { return QColor::fromRgba(v); }

// Every colour a theme holds, by name, as "name #aarrggbb".
QStringList colourValues(const ThemeData& t) {
    // The order matters: the result is compared by index with the expected lists below. A new
    // colour needs an entry here and one at the same place in both lists, under the same name.
    const std::pair<const char*, QColor> named[] = {
        {"primary", t.colors.primary},
        {"onPrimary", t.colors.onPrimary},
        {"secondary", t.colors.secondary},
        {"onSecondary", t.colors.onSecondary},
        {"error", t.colors.error},
        {"onError", t.colors.onError},
        {"surface", t.colors.surface},
        {"onSurface", t.colors.onSurface},
        {"onSurfaceVariant", t.colors.onSurfaceVariant},
        {"primaryContainer", t.colors.primaryContainer},
        {"onPrimaryContainer", t.colors.onPrimaryContainer},
        {"secondaryContainer", t.colors.secondaryContainer},
        {"onSecondaryContainer", t.colors.onSecondaryContainer},
        {"tertiary", t.colors.tertiary},
        {"onTertiary", t.colors.onTertiary},
        {"surfaceContainerHighest", t.colors.surfaceContainerHighest},
        {"outline", t.colors.outline},
        {"outlineVariant", t.colors.outlineVariant},
        {"shadow", t.colors.shadow},
        {"scrim", t.colors.scrim},
        {"background", t.colors.background},
        {"onBackground", t.colors.onBackground},
        {"scaffoldBackground", t.scaffoldBackground},
        {"dividerColor", t.dividerColor},
        {"card", t.card.color},
        {"card border", t.card.borderColor},
        {"divider", t.divider.color},
        {"input fill", t.input.fill},
        {"input focused", t.input.focusedBorder},
        {"input error", t.input.errorBorder},
        {"input hint", t.input.hint.color},
        {"dialog", t.dialog.background},
        {"snackBar", t.snackBar.background},
        {"snackBar foreground", t.snackBar.foreground},
    };
    QStringList out;
    for (const auto& [name, colour] : named)
        out << QStringLiteral("%1 %2").arg(QLatin1String(name), colour.name(QColor::HexArgb));
    return out;
}

ThemeData highContrast(const ThemeData& t) {
    AccessibilityState a;
    // The other accessibility settings keep their defaults, so a difference from the plain theme
    // comes from high contrast alone.
    a.highContrast = true;
    return QuorvinApp::withA11y(t, a);
}
}  // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void darkSurfacesAreLayered() {
        const ThemeData d = QuorvinTheme::dark();
        QVERIFY(d.isDark());
        // On dark, higher layers are lighter: the page is 00, the dialog 12, the card and the
        // input field 1E.
        QCOMPARE(d.scaffoldBackground, argb(0xFF000000));
        QCOMPARE(d.card.color, argb(0xFF1E1E1E));
        QCOMPARE(d.input.fill, argb(0xFF1E1E1E));
        QCOMPARE(d.dialog.background, argb(0xFF121212));
        QCOMPARE(d.input.focusedBorder, argb(0xFF5A73FF));
        const ThemeData l = QuorvinTheme::light();
        QVERIFY(!l.isDark());
        QCOMPARE(l.scaffoldBackground, argb(0xFFF8F9FB));
    }

    void secondaryTextIsMainTextUntilHighContrast() {
        // Only the plain themes are checked here. Under high contrast the expected lists further
        // down give onSurfaceVariant a value different from onSurface.
        for (const ThemeData& t : {QuorvinTheme::light(), QuorvinTheme::dark()})
            QCOMPARE(t.secondaryText(), t.colors.onSurface);
    }

    void textStylesFollowTheirRules() {
        const TextTheme l = QuorvinLightTextTheme::theme();
        const TextTheme d = QuorvinDarkTextTheme::theme();
        for (const TextStyle* s : l.all()) QCOMPARE(s->family, QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(l.displayMedium.letterSpacing, 0.0);
        QCOMPARE(l.titleLarge.letterSpacing, 0.0);
        // titleSmall and labelLarge differ only in colour.
        QCOMPARE(l.titleSmall.withColor(QColor()), l.labelLarge.withColor(QColor()));
        // Completes the check above, which would also pass if the two styles were the same in
        // colour too.
        QVERIFY(l.titleSmall.color != l.labelLarge.color);
        QCOMPARE(l.displayLarge.weight, 800);
        QCOMPARE(l.labelSmall.size, 11.0);
        // Same geometry, per-theme colours: main, muted, faint.
        QCOMPARE(l.bodyMedium.withColor(QColor()), d.bodyMedium.withColor(QColor()));
        QCOMPARE(l.bodyLarge.color, argb(0xFF1A1A2E));
        QCOMPARE(l.bodyMedium.color, argb(0xFF6B7280));
        QCOMPARE(l.bodySmall.color, argb(0xFF6D727A));  // the faint grey, made to read
        QCOMPARE(d.bodyLarge.color, argb(0xFFF5F5F5));
        QCOMPARE(d.bodyMedium.color, argb(0xFFB0B0B0));
        QCOMPARE(d.labelSmall.color, argb(0xFF858585));
        // The uncoloured styles.
        QVERIFY(!QuorvinTextTheme::headlineSmall().color.isValid());
        QCOMPARE(QuorvinTextTheme::font(600, 13, 1.2).letterSpacing, 0.0);
    }

    void everyTextColourReadsOnTheThemesSurfaces_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void everyTextColourReadsOnTheThemesSurfaces() {
        QFETCH(bool, dark);
        const ThemeData t = dark ? QuorvinTheme::dark() : QuorvinTheme::light();
        // Text may sit on any of these backgrounds, so a text colour has to read on the least
        // favourable one. The input fill and the snack bar have their own foregrounds and are
        // checked apart.
        const QList<QColor> grounds{t.scaffoldBackground, t.colors.surface, t.card.color, t.dialog.background};
        QList<std::pair<QString, QColor>> texts;
        // Must follow the order of TextTheme::all() and have a name for each style it returns,
        // because names[i++] is not checked against the end. The names appear only in the failure
        // message, so a wrong order would blame the wrong style.
        const char* names[] = {"displayLarge", "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
                               "headlineSmall", "titleLarge", "titleMedium", "titleSmall", "bodyLarge",
                               "bodyMedium", "bodySmall", "labelLarge", "labelMedium", "labelSmall"};
        int i = 0;
        for (const TextStyle* s : t.text.all()) texts.push_back({QString::fromLatin1(names[i++]), s->color});
        // 4.5 is the WCAG AA minimum for normal text. It is asked of the large styles too, where
        // that level would accept 3.
        for (const auto& [name, colour] : texts)
            for (const QColor& ground : grounds)
                QVERIFY2(ui::contrastRatio(colour, ground) >= 4.5,
                         qPrintable(name + ": " + colour.name() + " on " + ground.name()));
        // Hints on the field they sit in.
        QVERIFY(ui::contrastRatio(t.input.hint.color, t.input.fill) >= 4.5);
        QVERIFY(ui::contrastRatio(t.snackBar.foreground, t.snackBar.background) >= 4.5);
    }

    // Every colour of every theme variant is pinned: a changed value is a
    // changed look, whatever else still passes.
    void everyThemeColourHasItsValue_data() {
        QTest::addColumn<QStringList>("actual");
        QTest::addColumn<QStringList>("expected");
        // Listed in the order of colourValues(), with alpha as the first two digits.
        const QStringList light = {
            "primary #ff2d4fff", "onPrimary #ffffffff", "secondary #ff3a7bff", "onSecondary #ffffffff",
            "error #fff44336", "onError #ffffffff", "surface #ffffffff", "onSurface #ff1a1a2e",
            "onSurfaceVariant #ff1a1a2e", "primaryContainer #ff5a73ff", "onPrimaryContainer #ff1a3acc",
            "secondaryContainer #ff6a9aff", "onSecondaryContainer #ff2559cc", "tertiary #ff16c784",
            "onTertiary #ffffffff", "surfaceContainerHighest #fff5f7fa", "outline #ffd1d5db",
            "outlineVariant #ffe5e7eb", "shadow #1a000000", "scrim #bf000000", "background #ffffffff",
            "onBackground #ff000000", "scaffoldBackground #fff8f9fb", "dividerColor #ffe5e7eb", "card #ffffffff",
            "card border #ffe5e7eb", "divider #ffe5e7eb", "input fill #fff5f7fa", "input focused #ff2d4fff",
            "input error #fff44336", "input hint #ff6d727a", "dialog #ffffffff", "snackBar #ff1a1a2e",
            "snackBar foreground #ffffffff"};
        const QStringList dark = {
            "primary #ff5a73ff", "onPrimary #ffffffff", "secondary #ff6a9aff", "onSecondary #ffffffff",
            "error #fff44336", "onError #ffffffff", "surface #ff121212", "onSurface #fff5f5f5",
            "onSurfaceVariant #fff5f5f5", "primaryContainer #ff1a3acc", "onPrimaryContainer #ff5a73ff",
            "secondaryContainer #ff2559cc", "onSecondaryContainer #ff6a9aff", "tertiary #ff16c784",
            "onTertiary #ffffffff", "surfaceContainerHighest #ff1e1e1e", "outline #ff3a3a3a",
            "outlineVariant #ff2a2a2a", "shadow #33000000", "scrim #bf000000", "background #ff121212",
            "onBackground #ffffffff", "scaffoldBackground #ff000000", "dividerColor #ff2a2a2a", "card #ff1e1e1e",
            "card border #ff2a2a2a", "divider #ff2a2a2a", "input fill #ff1e1e1e", "input focused #ff5a73ff",
            "input error #fff44336", "input hint #ff858585", "dialog #ff121212", "snackBar #ff1e1e1e",
            "snackBar foreground #fff5f5f5"};
        // High contrast changes the text, outline and divider roles, and the hint.
        auto with = [](QStringList values, const QStringList& changed) {
            for (const QString& c : changed) {
                // Cut at the last space, because names may contain spaces themselves: "input hint
                // #ff1a1a1a" gives "input hint". Cutting at the first would give "input" and match
                // nothing.
                const QString name = c.left(c.lastIndexOf(QLatin1Char(' ')));
                for (QString& v : values)
                    if (v.left(v.lastIndexOf(QLatin1Char(' '))) == name) v = c;
            }
            // The list came in by value, so the plain list stays as it was. A name that is not in
            // it changes nothing, so a misspelt entry shows up only when the lists are compared.
            return values;
        };
        // Some roles are see-through black: alpha 8a is 138 of 255, about 54 percent, and 73 is
        // 115, about 45 percent.
        const QStringList lightHigh = with(light, {"onSurface #ff000000", "onSurfaceVariant #ff1a1a1a",
                                                   "outline #8a000000", "dividerColor #73000000",
                                                   "divider #73000000", "input hint #ff1a1a1a"});
        // The same roles in see-through white: alpha b3 is about 70 percent, 8a about 54 and 4d
        // about 30.
        const QStringList darkHigh = with(dark, {"onSurface #ffffffff", "onSurfaceVariant #b3ffffff",
                                                 "outline #8affffff", "dividerColor #4dffffff", "divider #4dffffff",
                                                 "input hint #b3ffffff"});
        QTest::newRow("light") << colourValues(QuorvinTheme::light()) << light;
        QTest::newRow("dark") << colourValues(QuorvinTheme::dark()) << dark;
        QTest::newRow("light, high contrast") << colourValues(highContrast(QuorvinTheme::light())) << lightHigh;
        QTest::newRow("dark, high contrast") << colourValues(highContrast(QuorvinTheme::dark())) << darkHigh;
    }
    void everyThemeColourHasItsValue() {
        QFETCH(QStringList, actual);
        QFETCH(QStringList, expected);
        // Compared first, so that a missing or extra colour is reported as such and at(i) stays
        // within both lists.
        QCOMPARE(actual.size(), expected.size());
        // Going entry by entry makes a failure show the name and both values of the first colour
        // that differs.
        for (qsizetype i = 0; i < actual.size(); ++i) QCOMPARE(actual.at(i), expected.at(i));
    }

    void themesCarryTheClientTextTheme() {
        // Compares the whole text theme, so a style changed on its way into the theme fails here
        // even if its colour still reads well.
        QCOMPARE(QuorvinTheme::light().text, QuorvinLightTextTheme::theme());
        QCOMPARE(QuorvinTheme::dark().text, QuorvinDarkTextTheme::theme());
        // The bare themes keep the design system's text theme.
        QVERIFY(QuorvinLightTheme::theme().text.bodyMedium.family != QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(QuorvinTheme::light().input.hint.family, QStringLiteral("PlusJakartaSans"));
    }
};

QUORVIN_TEST(TestAppTheme)
#include "test_app_theme.moc"
