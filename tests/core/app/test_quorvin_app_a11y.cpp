/*
 * Checks how the accessibility settings change a theme. Each data row picks a base theme and two
 * switches, and transform runs QuorvinApp::withA11y on them. It checks the expected changes first,
 * then puts the changed fields back and compares the whole theme, so an unexpected change
 * elsewhere also fails. The text styles are compared one by one at the end.
 */
#include "core/app/quorvin_app.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/app_theme.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {
// fromRgba keeps the alpha byte, which the QColor constructor for a QRgb ignores; 0x8A000000 would
// otherwise turn into opaque black.
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

class TestQuorvinAppA11y : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected colours depend on brightness and contrast alone, so rows that differ only in
    // the dyslexia switch carry the same list.
    void transform_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("dyslexia");
        // onSurface, onSurfaceVariant, outline, divider; 0 means "as the theme has it"
        QTest::addColumn<QList<uint>>("colours");
        QTest::newRow("light") << false << false << false << QList<uint>{0, 0, 0, 0};
        QTest::newRow("light, dyslexia") << false << false << true << QList<uint>{0, 0, 0, 0};
        QTest::newRow("light, high contrast")
            << false << true << false << QList<uint>{0xFF000000, 0xFF1A1A1A, 0x8A000000, 0x73000000};
        QTest::newRow("dark, high contrast")
            << true << true << false << QList<uint>{0xFFFFFFFF, 0xB3FFFFFF, 0x8AFFFFFF, 0x4DFFFFFF};
        QTest::newRow("dark, both") << true << true << true << QList<uint>{0xFFFFFFFF, 0xB3FFFFFF, 0x8AFFFFFF, 0x4DFFFFFF};
        QTest::newRow("light, both")
            << false << true << true << QList<uint>{0xFF000000, 0xFF1A1A1A, 0x8A000000, 0x73000000};
    }

    void transform() {
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        QFETCH(bool, dyslexia);
        QFETCH(QList<uint>, colours);
        const ThemeData base = dark ? QuorvinTheme::dark() : QuorvinTheme::light();
        // A second copy taken before the call, to show afterwards that withA11y left its input
        // untouched.
        const ThemeData copy = base;
        const AccessibilityState state = AccessibilityState{}.copyWith({.highContrast = highContrast, .dyslexiaFont = dyslexia});

        const ThemeData out = QuorvinApp::withA11y(base, state);
        QCOMPARE(base, copy);  // pure

        // Turns a table entry into a colour: 0 selects the base theme's own value, and any other
        // number is read as alpha, red, green and blue.
        auto expect = [](uint v, const QColor& given) { return v ? argb(v) : given; };
        QCOMPARE(out.colors.onSurface, expect(colours[0], base.colors.onSurface));
        QCOMPARE(out.colors.onSurfaceVariant, expect(colours[1], base.colors.onSurfaceVariant));
        QCOMPARE(out.colors.outline, expect(colours[2], base.colors.outline));
        QCOMPARE(out.dividerColor, expect(colours[3], base.dividerColor));

        // Nothing else of the scheme moves.
        ThemeData rest = out;
        // Every field that withA11y may change is reset to its base value here. If it starts
        // changing another field, the comparison below fails until that field is added to this
        // list and given a check of its own.
        rest.colors.onSurface = base.colors.onSurface;
        rest.colors.onSurfaceVariant = base.colors.onSurfaceVariant;
        rest.colors.outline = base.colors.outline;
        rest.dividerColor = base.dividerColor;
        rest.text = base.text;
        rest.primaryText = base.primaryText;
        rest.input.hint = base.input.hint;
        rest.divider = base.divider;
        QCOMPARE(rest, base);

        // High contrast reaches the lines drawn with the divider style and the field hints.
        QCOMPARE(out.divider.color, highContrast ? out.dividerColor : base.divider.color);
        QCOMPARE(out.divider.thickness, base.divider.thickness);
        // Blanking the colour on both sides compares everything else in the hint style; the colour
        // itself is checked on the next line.
        QCOMPARE(out.input.hint.withColor({}), base.input.hint.withColor({}));
        QCOMPARE(out.input.hint.color, highContrast ? out.colors.onSurfaceVariant : base.input.hint.color);

        // The family changes on all fifteen styles of both text themes; under
        // high contrast the text theme's colours become the two new text
        // colours (no style keeps a grey of its own), the primary text theme
        // (text on the primary colour) keeps its colours.
        for (auto [tt, bt] : {std::pair{&out.text, &base.text}, std::pair{&out.primaryText, &base.primaryText}}) {
            const auto outs = tt->all();
            const auto bases = bt->all();
            // Compares addresses to tell which of the two text themes this pass handles; the
            // primary one is never recoloured.
            const bool recoloured = highContrast && tt == &out.text;
            // Pairs styles by index, which relies on all() listing them in the same order for both
            // themes.
            for (size_t i = 0; i < outs.size(); ++i) {
                QCOMPARE(outs[i]->family, dyslexia ? QStringLiteral("OpenDyslexic") : bases[i]->family);
                // With family and colour blanked on both sides, the remaining properties of the
                // style must be equal.
                QCOMPARE(outs[i]->withFamily(QString()).withColor({}), bases[i]->withFamily(QString()).withColor({}));
                if (!recoloured) QCOMPARE(outs[i]->color, bases[i]->color);
                else QVERIFY(outs[i]->color == out.colors.onSurface || outs[i]->color == out.colors.onSurfaceVariant);
            }
        }
        // The loop accepts either of the two text colours, so these lines pin down which one a
        // style gets: bodyLarge and titleLarge the strong one, bodyMedium and bodySmall the softer
        // one.
        if (highContrast) {
            QCOMPARE(out.text.bodyLarge.color, out.colors.onSurface);
            QCOMPARE(out.text.titleLarge.color, out.colors.onSurface);
            QCOMPARE(out.text.bodyMedium.color, out.colors.onSurfaceVariant);
            QCOMPARE(out.text.bodySmall.color, out.colors.onSurfaceVariant);
        }
    }
};

QUORVIN_TEST(TestQuorvinAppA11y)
#include "test_quorvin_app_a11y.moc"
