#include "core/ui/palette.h"
#include "core/ui/theme_values.h"
#include "support/source_lines.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// A colour written as a value: a 6- or 8-digit hex literal, a "#RGB",
// "#RRGGBB" or "#AARRGGBB" string, or qRgb/qRgba with numbers. Shorter hex
// numbers (characters such as 0x2022) are not colours.
const QRegularExpression& colourValue() {
    static const QRegularExpression re(QString::fromLatin1(
        R"re((?<![\w])0[xX](?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})(?![0-9A-Fa-f])|"#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})"|\bqRgba?\s*\(\s*\d)re"));
    return re;
}

// Every line of the files under `dir` (headers and sources) that writes a
// colour value, as "path:line: text".
QStringList colourValuesUnder(const QString& dir, int* files) {
    QStringList found;
    const QStringList unread = quorvin::test::forEachSourceLine(dir, files, [&](const QString& path, int number, const QString& line) {
        if (colourValue().match(line).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(path.mid(dir.size() + 1)).arg(number).arg(line.trimmed());
    });
    return unread + found;
}

}  // namespace

class TestPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCheckTellsColoursFromOtherNumbers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("colour");
        QTest::newRow("argb literal") << "QColor(0xFF2D4FFF)" << true;
        QTest::newRow("lower case") << "p.setBrush(QColor(0xff2d4fff));" << true;
        QTest::newRow("rgb literal") << "const QRgb c = 0x2D4FFF;" << true;
        QTest::newRow("in a table") << "{\"Active\", \"web_rounded\", 0xFF2D4FFF, \"0\"}," << true;
        QTest::newRow("in a comment") << "// a ring in 0xFF2D4FFF" << true;
        QTest::newRow("hash string") << "QColor(QStringLiteral(\"#2D4FFF\"))" << true;
        QTest::newRow("short hash string") << "QColor(\"#fff\")" << true;
        QTest::newRow("qRgba") << "QColor::fromRgba(qRgba(45, 79, 255, 255))" << true;
        QTest::newRow("a character") << "QChar(0x2022)" << false;
        QTest::newRow("a code point") << "char32_t(0x1F1E6 + (code[0] - 'A'))" << false;
        QTest::newRow("a name") << "p.setBrush(palette::accent);" << false;
        QTest::newRow("a longer number") << "const quint64 mask = 0x7FFFFFFFFFFFFFFF;" << false;
        QTest::newRow("a heading") << "label->setText(QStringLiteral(\"#1 of 3\"));" << false;
    }
    void theCheckTellsColoursFromOtherNumbers() {
        QFETCH(QString, line);
        QFETCH(bool, colour);
        QCOMPARE(colourValue().match(line).hasMatch(), colour);
    }

    // Features and their kits paint with the palette's names (and the
    // theme's roles); a colour value written there would have no name, no
    // note of where it is used and no text form.
    void noFeatureWritesAColourValue() {
        int files = 0;
        const QStringList found = colourValuesUnder(QStringLiteral(QUORVIN_SOURCE_DIR "/features"), &files);
        QVERIFY2(files > 100, "the feature sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("colour values outside the palette:\n") + found.join('\n')));
    }

    // Core's widgets too: only the themes (their colour roles, and the
    // high-contrast variant built in the app) and the palette hold values.
    void noCoreWidgetWritesAColourValue() {
        int files = 0;
        const QString core = QStringLiteral(QUORVIN_SOURCE_DIR "/core");
        QStringList found = colourValuesUnder(core, &files);
        QVERIFY2(files > 50, "the core sources were not found");
        const QStringList themes{QStringLiteral("theme/"), QStringLiteral("ui/palette.h:"),
                                 QStringLiteral("app/quorvin_app_a11y.cpp:")};
        found.removeIf([&](const QString& line) {
            return std::any_of(themes.begin(), themes.end(), [&](const QString& t) { return line.startsWith(t); });
        });
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("colour values outside the palette:\n") + found.join('\n')));
    }

    // The names are the colours the screens always painted.
    void theNamesKeepTheirColours_data() {
        QTest::addColumn<QColor>("named");
        QTest::addColumn<QString>("value");
        QTest::newRow("accent") << palette::accent << "#ff2d4fff";
        QTest::newRow("gradientStart") << palette::gradientStart << "#ff3b49f0";
        QTest::newRow("violet") << palette::violet << "#ff6d3df5";
        QTest::newRow("blue") << palette::blue << "#ff3a7bff";
        QTest::newRow("teal") << palette::teal << "#ff16c784";
        QTest::newRow("green") << palette::green << "#ff00c853";
        QTest::newRow("amber") << palette::amber << "#ffffb300";
        QTest::newRow("red") << palette::red << "#fff44336";
        QTest::newRow("grey") << palette::grey << "#ff9e9e9e";
        QTest::newRow("tooltip") << palette::tooltipBase << "#ff37474f";
        QTest::newRow("snack ink") << palette::snackInk << "#ff1a1a2e";
        QTest::newRow("crown") << palette::crown << "#ffffc107";
        QTest::newRow("logo gold") << palette::logoGold << "#ffffc44d";
        QTest::newRow("update blue") << palette::updateBlue << "#ff3066d4";
        QTest::newRow("hero start") << palette::heroStart << "#ff4b36e6";
        QTest::newRow("soft text on the hero") << palette::onHeroSoftText << "#dcffffff";
        QTest::newRow("pill on the hero") << palette::onHeroPill << "#20ffffff";
        QTest::newRow("illustration glow") << palette::illustration::glowBottom << "#114f2be0";
    }
    // A status colour darkened or deepened for text reads at 4.5:1, keeps its
    // hue and goes no further than a little past the line.
    void readableFormsReadAndStayNearTheirColour_data() {
        QTest::addColumn<QColor>("form");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("other");  // the text on it, or the colour under it
        QTest::newRow("count badge") << palette::redFill << palette::red << QColor(Qt::white);
        QTest::newRow("blue day tile") << palette::blueFill << palette::blue << QColor(Qt::white);
        QTest::newRow("teal day tile") << palette::tealFill << palette::teal << QColor(Qt::white);
        QTest::newRow("amber day tile") << palette::amberFill << palette::amber << QColor(Qt::white);
        QTest::newRow("free on white") << palette::greenOnWhite << palette::green << QColor(Qt::white);
    }
    void readableFormsReadAndStayNearTheirColour() {
        QFETCH(QColor, form);
        QFETCH(QColor, colour);
        QFETCH(QColor, other);
        QVERIFY(ui::contrastRatio(colour, other) < 4.5);
        const double ratio = ui::contrastRatio(form, other);
        QVERIFY2(ratio >= 4.5 && ratio < 4.8, qPrintable(QString::number(ratio)));
        QVERIFY(std::abs(form.hslHueF() - colour.hslHueF()) < 0.01);
    }

    // White text on the faint white pill reads on both ends of the brand and
    // hero gradients.
    void whiteReadsOnTheGradientPill_data() {
        QTest::addColumn<QColor>("under");
        QTest::newRow("brand start") << palette::gradientStart;
        QTest::newRow("hero start") << palette::heroStart;
        QTest::newRow("violet") << palette::violet;
    }
    void whiteReadsOnTheGradientPill() {
        QFETCH(QColor, under);
        const QColor pill = palette::onGradientPill;
        const double a = pill.alphaF();
        const QColor seen = QColor::fromRgbF(float(under.redF() * (1 - a) + a), float(under.greenF() * (1 - a) + a),
                                             float(under.blueF() * (1 - a) + a));
        QVERIFY2(ui::contrastRatio(Qt::white, seen) >= 4.5, qPrintable(seen.name()));
    }

    void theNamesKeepTheirColours() {
        QFETCH(QColor, named);
        QFETCH(QString, value);
        QCOMPARE(named.name(QColor::HexArgb), value);
        // Built at compile time, the same colour as one read from its value.
        QCOMPARE(named, QColor::fromRgba(QColor(value).rgba()));
        QCOMPARE(named.spec(), QColor::Rgb);
    }
};

QUORVIN_TEST(TestPalette)
#include "test_palette.moc"
