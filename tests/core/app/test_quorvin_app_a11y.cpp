#include "core/app/quorvin_app.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/app_theme.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {
QColor argb(QRgb v) { return QColor::fromRgba(v); }
}  // namespace

class TestQuorvinAppA11y : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        const ThemeData copy = base;
        const AccessibilityState state = AccessibilityState{}.copyWith({.highContrast = highContrast, .dyslexiaFont = dyslexia});

        const ThemeData out = QuorvinApp::withA11y(base, state);
        QCOMPARE(base, copy);  // pure

        auto expect = [](uint v, const QColor& given) { return v ? argb(v) : given; };
        QCOMPARE(out.colors.onSurface, expect(colours[0], base.colors.onSurface));
        QCOMPARE(out.colors.onSurfaceVariant, expect(colours[1], base.colors.onSurfaceVariant));
        QCOMPARE(out.colors.outline, expect(colours[2], base.colors.outline));
        QCOMPARE(out.dividerColor, expect(colours[3], base.dividerColor));

        // Nothing else of the scheme moves.
        ThemeData rest = out;
        rest.colors.onSurface = base.colors.onSurface;
        rest.colors.onSurfaceVariant = base.colors.onSurfaceVariant;
        rest.colors.outline = base.colors.outline;
        rest.dividerColor = base.dividerColor;
        rest.text = base.text;
        rest.primaryText = base.primaryText;
        QCOMPARE(rest, base);

        // The family alone changes, on all fifteen styles of both text themes.
        for (auto [tt, bt] : {std::pair{&out.text, &base.text}, std::pair{&out.primaryText, &base.primaryText}}) {
            const auto outs = tt->all();
            const auto bases = bt->all();
            for (size_t i = 0; i < outs.size(); ++i) {
                QCOMPARE(outs[i]->family, dyslexia ? QStringLiteral("OpenDyslexic") : bases[i]->family);
                QCOMPARE(outs[i]->withFamily(QString()), bases[i]->withFamily(QString()));
            }
        }
    }
};

QUORVIN_TEST(TestQuorvinAppA11y)
#include "test_quorvin_app_a11y.moc"
