#include "core/session/accessibility_cubit.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QFontMetricsF>
#include <QtTest>

using ui::Label;

namespace {

// Columns that hold ink, painted on transparent.
int inkWidth(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

}  // namespace

class TestLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textIsAlwaysPlain_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<b>x</b>";
        QTest::newRow("ampersand") << "Pages & Content";
        QTest::newRow("mnemonic") << "&Save";
        QTest::newRow("entity") << "&amp; &lt;";
        QTest::newRow("link") << "<a href=\"https://x.example\">open</a>";
    }
    void textIsAlwaysPlain() {
        QFETCH(QString, text);
        quorvin::test::TestScope scope;
        Label label(text);
        label.resize(label.sizeHint().width() + 40, label.sizeHint().height());
        QCOMPARE(label.shownLines(), QStringList{text});
        QCOMPARE(ui::spokenName(&label), text);
        // What is painted is as wide as the whole text, tags and all.
        const double advance = QFontMetricsF(label.resolvedFont()).horizontalAdvance(text);
        QVERIFY2(qAbs(inkWidth(label) - advance) < 6, qPrintable(QStringLiteral("%1 vs %2").arg(inkWidth(label)).arg(advance)));
    }

    void overflowKinds() {
        quorvin::test::TestScope scope;
        const QString text = QStringLiteral("Search students, classes, lessons, resources");
        Label label(text);
        const int natural = label.sizeHint().width();

        label.setOverflow(Label::Overflow::Ellipsis);
        label.resize(natural / 2, label.sizeHint().height());
        QCOMPARE(label.shownLines().size(), 1);
        QVERIFY(label.shownLines().first().endsWith(QChar(0x2026)));

        label.setOverflow(Label::Overflow::ShrinkToFit);
        label.resize(natural * 7 / 10, label.height());
        QCOMPARE(label.shownLines(), QStringList{text});
        QVERIFY(label.shrinkFactor() <= 0.7 && label.shrinkFactor() > 0.5);
        // Below the smallest size it may take, it is cut after all.
        label.resize(natural / 4, label.height());
        QCOMPARE(label.shrinkFactor(), 0.5);
        QVERIFY(label.shownLines().first().endsWith(QChar(0x2026)));
        label.resize(natural + 10, label.height());
        QCOMPARE(label.shrinkFactor(), 1.0);

        label.setOverflow(Label::Overflow::Wrap);
        label.setMaxLines(2);
        label.resize(natural / 3, 100);
        const QStringList lines = label.shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(label.heightForWidth(natural / 3), label.heightForWidth(natural / 4));  // capped at two lines

        label.setMaxLines(0);
        QVERIFY(label.heightForWidth(natural / 3) > label.heightForWidth(natural + 10));
        QCOMPARE(label.shownLines().join(QLatin1Char(' ')).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
    }

    void styleFollowsTheThemeAndTheTextScale() {
        quorvin::test::TestScope scope;
        Label label(QStringLiteral("Quorvin"), ui::ThemeTextStyle(&TextTheme::titleMedium).withWeight(800));
        const TextStyle style = label.resolvedStyle();
        QCOMPARE(style.size, 16.0);
        QCOMPARE(style.weight, 800);
        QCOMPARE(style.color, QColor(0xFF1A1A2E));
        const int height = label.sizeHint().height();

        AccessibilityCubit::instance().setTextScale(1.4);
        QCOMPARE(label.resolvedFont().pixelSize(), 22);  // 16 × 1.4, whole pixels
        QVERIFY(label.sizeHint().height() > height);

        AccessibilityCubit::instance().setDyslexiaFont(true);
        QCOMPARE(label.resolvedStyle().family, QStringLiteral("OpenDyslexic"));

        label.setColor(ui::ThemeColor::secondaryText());
        AccessibilityCubit::instance().setHighContrast(true);
        QCOMPARE(label.resolvedStyle().color, QColor(0xFF1A1A1A));
    }
};

QUORVIN_TEST(TestLabel)
#include "test_label.moc"
