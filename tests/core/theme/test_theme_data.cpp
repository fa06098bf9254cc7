/*
 * Checks the plain theme values without a controller: blending two themes or text styles, and
 * turning a text style into a QFont at a given scale. Numbers and colours move with the blend,
 * while values such as a font family keep the start's value until the end.
 */
#include "core/theme/app_text_theme.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_data.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QFontInfo>
#include <QtTest>

namespace {
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

class TestThemeData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lerpMovesColoursAndNumbers() {
        ThemeData a = QuorvinTheme::light();
        ThemeData b = QuorvinTheme::dark();
        a.colors.primary = argb(0xFF204060);
        b.colors.primary = argb(0x80406080);
        a.card.radius = 10;
        b.card.radius = 20;
        b.text.bodyMedium.family = QStringLiteral("OpenDyslexic");

        const ThemeData mid = ThemeData::lerp(a, b, 0.5);
        // Each channel is averaged, alpha too: 0x20 and 0x40 give 0x30, and 255 and 128 give
        // 191.5, rounded up to 0xC0.
        QCOMPARE(mid.colors.primary, QColor(0x30, 0x50, 0x70, 0xC0));
        QCOMPARE(mid.card.radius, 15.0);
        QCOMPARE(mid.text.bodyMedium.size, 14.0);
        // Values without numbers switch at the end.
        QCOMPARE(mid.text.bodyMedium.family, QStringLiteral("Plus Jakarta Sans"));
        QVERIFY(!mid.isDark());
        QCOMPARE(ThemeData::lerp(a, b, 0), a);
        QCOMPARE(ThemeData::lerp(a, b, 1), b);
    }

    void styleLerpKeepsTheFontsOwnHeight() {
        TextStyle a = QuorvinTextTheme::bodyMedium();
        TextStyle b = a;
        a.height = 0;
        b.height = 2;
        b.weight = 700;
        b.letterSpacing = 1;
        const TextStyle m = TextStyle::lerp(a, b, 0.5);
        // Height 0 stands for the font's own height, so blending from it would give a tiny line;
        // it stays 0 until the end.
        QCOMPARE(m.height, 0.0);
        QCOMPARE(m.weight, 550);
        // The style starts at 0.1, so half way to 1 is 0.55.
        QCOMPARE(m.letterSpacing, 0.55);
        QCOMPARE(TextStyle::lerp(a, b, 1).height, 2.0);
    }

    void textScaleReplacesThePlatformSetting() {
        const QFont platform = QApplication::font();
        QFont big = platform;
        big.setPointSizeF(40);  // a large platform text setting
        QApplication::setFont(big);

        const TextStyle style = QuorvinTextTheme::bodyMedium();  // 14 px
        // 19.6 px: Qt draws fonts at whole pixels, the nearest is 20.
        QCOMPARE(QFontInfo(style.font(1.4)).pixelSize(), 20);
        QCOMPARE(QFontInfo(style.font()).pixelSize(), 14);
        QCOMPARE(QFontInfo(style.font(1.3)).pixelSize(), 18);  // 18.2
        // Line height uses the exact 19.6 px, not the 20 px drawn.
        QCOMPARE(style.lineHeight(1.4), 14 * 1.4 * 1.45);
        QCOMPARE(style.font().weight(), QFont::Normal);
        QCOMPARE(QuorvinTextTheme::displayLarge().font().weight(), QFont::ExtraBold);
        QVERIFY(qAbs(style.font().letterSpacing() - 0.1) <= 1.0 / 64);  // Qt keeps 1/64 px
        // The application font is shared by the whole process.
        QApplication::setFont(platform);
    }
};

QUORVIN_TEST(TestThemeData)
#include "test_theme_data.moc"
