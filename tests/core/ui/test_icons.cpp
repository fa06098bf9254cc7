/*
 * Follows an icon identifier from its name to pixels. iconGlyph turns it into a font set and a
 * ligature, shaped() has Qt lay that ligature out in the set's font, and the glyph runs that come
 * back show whether the font knows it. One test does this for each listed identifier, others pin
 * down the lookup itself, and the painting tests draw into transparent images and compare or scan
 * the pixels.
 */
#include "core/ui/icons.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {

// The glyphs the font turns the ligature into.
QList<QGlyphRun> shaped(const ui::IconGlyph& g) {
    QTextLayout layout(g.ligature, ui::iconFont(g.set, 48));
    // Glyph runs come from laid-out lines, so without createLine() between the begin and end calls
    // there would be none to return.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

}  // namespace

class TestIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyIdentifierShapesToOneGlyphOfItsFont() {
        const std::vector<QString> ids = ui::iconIdentifiers();
        // A nearly empty table would otherwise let the loop below pass while checking next to
        // nothing.
        QVERIFY(ids.size() > 100);
        // Failures are gathered and reported together, so a single run names each broken
        // identifier.
        QStringList broken;
        for (const QString& id : ids) {
            const std::optional<ui::IconGlyph> g = ui::iconGlyph(id);
            if (!g) {
                broken << id + QStringLiteral(": not in the table");
                continue;
            }
            const QList<QGlyphRun> runs = shaped(*g);
            // A ligature the font lacks falls apart into one glyph per character, and glyph 0
            // stands for a missing character. One run holding one nonzero glyph means the whole
            // name was replaced.
            const bool one = runs.size() == 1 && runs.first().glyphIndexes().size() == 1 &&
                             runs.first().glyphIndexes().first() != 0;
            // Qt may take missing characters from a fallback font, so the family is checked as
            // well as the glyph count.
            const bool ownFont = !runs.isEmpty() && runs.first().rawFont().familyName() == ui::iconFamily(g->set);
            if (!one || !ownFont)
                broken << QStringLiteral("%1: \"%2\" gives %3 glyph(s) in %4").arg(id, g->ligature)
                              .arg(runs.isEmpty() ? 0 : runs.first().glyphIndexes().size())
                              .arg(runs.isEmpty() ? QStringLiteral("no font") : runs.first().rawFont().familyName());
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    void suffixChoosesTheSet_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("ligature");
        QTest::newRow("rounded") << "school_rounded" << int(ui::IconSet::Rounded) << "school";
        QTest::newRow("outlined") << "edit_outlined" << int(ui::IconSet::Outlined) << "edit";
        QTest::newRow("filled") << "menu_book" << int(ui::IconSet::Filled) << "menu_book";
        // Only the trailing _rounded picks the set and is cut off; the _outline before it stays in
        // the ligature.
        QTest::newRow("outline in the name") << "delete_outline_rounded" << int(ui::IconSet::Rounded) << "delete_outline";
        // No font has it: the page with a plus means the same.
        QTest::newRow("substitute") << "assignment_add" << int(ui::IconSet::Filled) << "post_add";
    }
    void suffixChoosesTheSet() {
        QFETCH(QString, id);
        QFETCH(int, set);
        QFETCH(QString, ligature);
        const std::optional<ui::IconGlyph> g = ui::iconGlyph(id);
        QVERIFY(g);
        QCOMPARE(int(g->set), set);
        QCOMPARE(g->ligature, ligature);
    }

    // The shaping test compares these names with the family the loaded font reports, so they must
    // match it exactly.
    void familiesAreTheThreeIconFonts() {
        QCOMPARE(ui::iconFamily(ui::IconSet::Filled), QStringLiteral("Material Icons"));
        QCOMPARE(ui::iconFamily(ui::IconSet::Rounded), QStringLiteral("Material Icons Round"));
        QCOMPARE(ui::iconFamily(ui::IconSet::Outlined), QStringLiteral("Material Icons Outlined"));
    }

    void unknownIdentifierPaintsNothing() {
        QVERIFY(!ui::iconGlyph(u"no_such_icon_rounded"));
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        ui::paintIcon(p, img.rect(), u"no_such_icon_rounded", 24, Qt::red);
        // Painting has to end before the image is compared with an untouched transparent one.
        p.end();
        QCOMPARE(img, [] { QImage e(32, 32, QImage::Format_ARGB32_Premultiplied); e.fill(Qt::transparent); return e; }());
    }

    // Painted again, and at another size between, an icon comes out as a
    // font resized for it alone draws it.
    void iconPaintsAlikeAtEachSizeAndEachTime() {
        const std::optional<ui::IconGlyph> g = ui::iconGlyph(u"school_rounded");
        QVERIFY(g);
        // Only the raw font and the glyph index are taken from here; expected() sets its own pixel
        // size, so the 48 used for shaping does not carry over.
        const QList<QGlyphRun> runs = shaped(*g);
        QCOMPARE(runs.size(), 1);
        auto painted = [](double size) {
            QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            ui::paintIcon(p, img.rect(), u"school_rounded", size, QColor(0xFF6D3DF5));
            return img;
        };
        auto expected = [&runs](double size) {
            QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(0xFF6D3DF5));
            QRawFont raw = runs.first().rawFont();
            raw.setPixelSize(size);
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes({runs.first().glyphIndexes().first()});
            run.setPositions({QPointF(0, 0)});
            // The glyph's origin is the left end of its baseline, placed at the bottom left corner
            // of a square centred in the 64 px image: (20, 44) for size 24, (12, 52) for size 40.
            p.drawGlyphRun(QPointF(32 - size / 2, 32 + size / 2), run);
            return img;
        };
        // The order matters: 24, then 40, then 24 again, so a size left over from an earlier call
        // would show as a difference.
        const QImage small = painted(24);
        QCOMPARE(small, expected(24));
        QCOMPARE(painted(40), expected(40));
        QVERIFY(painted(40) != small);
        QCOMPARE(painted(24), small);
    }

    void iconIsPaintedCentredInItsColour() {
        quorvin::test::TestScope scope;
        ui::Icon icon(QStringLiteral("school_rounded"), 24, QColor(0xFF6D3DF5));
        icon.resize(40, 40);
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the
        // image, which stays transparent around the icon.
        icon.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255) {
                    // Antialiased edge pixels are partly transparent and are skipped, so the
                    // bounds and the exact colour check rest on solid ink alone.
                    ink |= QRect(x, y, 1, 1);
                    QCOMPARE(QColor(img.pixel(x, y)).rgb(), QColor(0xFF6D3DF5).rgb());
                }
        // With no opaque pixel the rectangle stays empty, with width 0, and fails here.
        QVERIFY(ink.width() > 15 && ink.height() > 10);
        // The cap fills the 24 px box in the middle of the 40 px widget.
        QVERIFY(qAbs(ink.center().x() - 20) <= 2);
        // The box covers pixels 8 to 31, whose integer centre is 19, and the cap need not fill it
        // evenly, hence the tolerance around 20.
        QVERIFY(qAbs(ink.center().y() - 20) <= 3);
    }
};

QUORVIN_TEST(TestIcons)
#include "test_icons.moc"
