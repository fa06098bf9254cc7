#include "core/theme/app_dark_theme.h"
#include "core/theme/app_light_theme.h"
#include "core/theme/app_text_theme.h"
#include "core/theme/app_theme.h"
#include "core/ui/theme_values.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void darkSurfacesAreLayered() {
        const ThemeData d = QuorvinTheme::dark();
        QVERIFY(d.isDark());
        QCOMPARE(d.scaffoldBackground, argb(0xFF000000));
        QCOMPARE(d.card.color, argb(0xFF1E1E1E));
        QCOMPARE(d.input.fill, argb(0xFF1E1E1E));
        QCOMPARE(d.chip.background, argb(0xFF1E1E1E));
        QCOMPARE(d.dialog.background, argb(0xFF121212));
        QCOMPARE(d.input.focusedBorder, argb(0xFF5A73FF));
        QCOMPARE(d.chip.selected, argb(0x335A73FF));
        const ThemeData l = QuorvinTheme::light();
        QVERIFY(!l.isDark());
        QCOMPARE(l.scaffoldBackground, argb(0xFFF8F9FB));
        QCOMPARE(l.chip.selected, argb(0x1F2D4FFF));
    }

    void fabIsTheLightPrimaryInBothThemes() {
        for (const ThemeData& t : {QuorvinTheme::light(), QuorvinTheme::dark()}) {
            QCOMPARE(t.fab.background, argb(0xFF2D4FFF));
            QCOMPARE(t.fab.foreground, argb(0xFFFFFFFF));
            QCOMPARE(t.fab.radius, 16.0);
        }
        QCOMPARE(QuorvinTheme::dark().colors.primary, argb(0xFF5A73FF));
    }

    void secondaryTextIsMainTextUntilHighContrast() {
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
        const QList<QColor> grounds{t.scaffoldBackground, t.colors.surface, t.card.color, t.dialog.background};
        QList<std::pair<QString, QColor>> texts;
        const char* names[] = {"displayLarge", "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
                               "headlineSmall", "titleLarge", "titleMedium", "titleSmall", "bodyLarge",
                               "bodyMedium", "bodySmall", "labelLarge", "labelMedium", "labelSmall"};
        int i = 0;
        for (const TextStyle* s : t.text.all()) texts.push_back({QString::fromLatin1(names[i++]), s->color});
        texts.push_back({"bottom bar, unselected", t.bottomNav.unselected});
        texts.push_back({"tab, unselected", t.tabBar.unselected});
        texts.push_back({"app bar", t.appBar.foreground});
        for (const auto& [name, colour] : texts)
            for (const QColor& ground : grounds)
                QVERIFY2(ui::contrastRatio(colour, ground) >= 4.5,
                         qPrintable(name + ": " + colour.name() + " on " + ground.name()));
        // Hints on the field they sit in.
        QVERIFY(ui::contrastRatio(t.input.hint.color, t.input.fill) >= 4.5);
        QVERIFY(ui::contrastRatio(t.snackBar.foreground, t.snackBar.background) >= 4.5);
    }

    void themesCarryTheClientTextTheme() {
        QCOMPARE(QuorvinTheme::light().text, QuorvinLightTextTheme::theme());
        QCOMPARE(QuorvinTheme::dark().text, QuorvinDarkTextTheme::theme());
        // The bare themes keep the design system's text theme.
        QVERIFY(QuorvinLightTheme::theme().text.bodyMedium.family != QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(QuorvinTheme::light().appBar.title.family, QStringLiteral("PlusJakartaSans"));
    }
};

QUORVIN_TEST(TestAppTheme)
#include "test_app_theme.moc"
