#include "core/ui/painters.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

namespace {

QImage canvas(int w = 200, int h = 200) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

class TestPainters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shadowsAreBlurredOncePerShape() {
        ui::clearShadowCache();
        QImage img = canvas();
        QPainter p(&img);
        const ui::BoxShadow purple{QColor::fromRgba(0x596D3DF5), QPointF(0, 6.84), 15.2, 0};
        ui::paintShadow(p, QRectF(50, 50, 38, 38), 11.4, purple);
        ui::paintShadow(p, QRectF(100, 20, 38, 38), 11.4, purple);  // same shape elsewhere
        QCOMPARE(ui::shadowCacheSize(), 1);
        ui::paintShadow(p, QRectF(50, 50, 38, 38), 11.4, {Qt::black, QPointF(0, 2), 4, 0});
        QCOMPARE(ui::shadowCacheSize(), 2);
        p.end();
    }

    void shadowFallsBelowAndFadesOut() {
        QImage img = canvas();
        QPainter p(&img);
        ui::paintShadow(p, QRectF(60, 60, 40, 40), 12, {QColor(0, 0, 0, 255), QPointF(0, 10), 16, 0});
        p.end();
        // Offset downwards: darker below the shape than above it; nothing far away.
        QVERIFY(qAlpha(img.pixel(80, 115)) > qAlpha(img.pixel(80, 45)));
        QVERIFY(qAlpha(img.pixel(80, 80)) > 200);
        QCOMPARE(qAlpha(img.pixel(5, 5)), 0);
        const QMarginsF reach = ui::shadowExtent({Qt::black, QPointF(0, 10), 16, 0});
        QVERIFY(reach.bottom() > reach.top());
        QCOMPARE(qAlpha(img.pixel(80, int(100 + reach.bottom() + 2))), 0);
    }

    // A shape far larger than its shadow's reach (a card around a long
    // list) paints at once, with the same corners and edges as a small one.
    void aHugeShapesShadowCostsWhatASmallOnesDoes() {
        ui::clearShadowCache();
        const ui::BoxShadow shadow{QColor(0, 0, 0, 200), QPointF(0, 6), 14, 0};
        const QRectF small(40, 40, 120, 120), huge(40, 40, 120, 4000000);
        QImage a = canvas(200, 300), b = canvas(200, 300);
        QElapsedTimer clock;
        clock.start();
        {
            QPainter p(&b);
            ui::paintShadow(p, huge, 12, shadow);
        }
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        {
            QPainter p(&a);
            ui::paintShadow(p, small, 12, shadow);
        }
        // The top corners and the top edge as the small shape's; the sides
        // go on down past it as its middle is.
        for (const QPoint at : {QPoint(30, 30), QPoint(45, 35), QPoint(100, 32), QPoint(165, 45), QPoint(34, 90)})
            QVERIFY2(qAbs(qAlpha(a.pixel(at)) - qAlpha(b.pixel(at))) <= 2,
                     qPrintable(QStringLiteral("at %1,%2: %3 and %4").arg(at.x()).arg(at.y())
                                    .arg(qAlpha(a.pixel(at))).arg(qAlpha(b.pixel(at)))));
        QVERIFY(qAlpha(b.pixel(34, 250)) > 0);
        QCOMPARE(qAlpha(b.pixel(34, 250)), qAlpha(b.pixel(34, 120)));
        // Under the shape the shadow is its colour throughout.
        for (const QPoint at : {QPoint(100, 100), QPoint(60, 200), QPoint(140, 290)})
            QVERIFY2(qAbs(qAlpha(b.pixel(at)) - 200) <= 3, qPrintable(QString::number(qAlpha(b.pixel(at)))));
        QVERIFY(qAbs(qAlpha(a.pixel(100, 100)) - 200) <= 3);
        QCOMPARE(qAlpha(b.pixel(5, 250)), 0);
    }

    // A drawing kept as an image looks as drawn directly, wherever it is
    // copied to; it is drawn once per key, and a scaling painter draws itself.
    void aCachedDrawingIsTheDrawingCopied() {
        const QString key = QStringLiteral("test band %1").arg(QDateTime::currentMSecsSinceEpoch());
        int drawn = 0;
        auto band = [&](QPainter& p) {
            ++drawn;
            QPainterPath clip = ui::roundedPath(QRectF(10.5, 6.5, 90, 50), 14);
            p.save();
            p.setClipPath(clip);
            p.fillRect(QRectF(10.5, 6.5, 90, 30), ui::linearGradient(QRectF(10, 6, 90, 30), QColor(20, 160, 140, 210),
                                                                 QColor(90, 40, 200), ui::topLeft, ui::bottomRight));
            p.restore();
        };
        for (const QPoint at : {QPoint(0, 0), QPoint(37, 81)}) {
            QImage direct = canvas(), cached = canvas();
            direct.fill(QColor(250, 250, 240));
            cached.fill(QColor(250, 250, 240));
            {
                QPainter p(&direct);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(at);
                band(p);
            }
            {
                QPainter p(&cached);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(at);
                ui::paintCached(p, QRect(5, 3, 110, 40), key, band);
            }
            QCOMPARE(cached, direct);
        }
        QCOMPARE(drawn, 2 + 1);  // two direct, one into the kept image
        QImage scaled = canvas();
        QPainter p(&scaled);
        p.scale(1.5, 1.5);
        ui::paintCached(p, QRect(5, 3, 110, 40), key, band);
        QCOMPARE(drawn, 4);
    }

    // A strip copied along a long edge, or one colour over a large area,
    // looks as the strip stretched: wherever it lands, whatever is under it.
    void aStretchedStripLooksAsStretched() {
        QImage strip(3, 4, QImage::Format_ARGB32_Premultiplied);
        const QRgb rows[4] = {0x80402010, 0xFF2D4FFF, 0x20101010, 0x00000000};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) strip.setPixel(x, y, qPremultiply(rows[y]));
        struct Case {
            QRectF target;
            QRectF source;
            QPointF moved;
        };
        const Case cases[] = {
            {QRectF(7, 5, 650, 4), QRectF(1, 0, 1, 4), {}},            // along, past one copy
            {QRectF(7.4, 5.6, 90, 4), QRectF(0, 0, 2, 4), {}},         // at a place within a pixel
            {QRectF(-30, 2, 700, 1), QRectF(0, 1, 3, 1), {3, 11}},      // begins outside, painter moved
            {QRectF(3, 3, 600, 370), QRectF(2, 2, 1, 1), {}},          // one colour, both ways
            {QRectF(5, 2, 3, 4), QRectF(0, 0, 3, 4), {}},              // a copy of the same size
        };
        for (const Case& c : cases) {
            QImage direct = canvas(700, 400), copied = canvas(700, 400);
            direct.fill(QColor(250, 240, 230));
            copied.fill(QColor(250, 240, 230));
            {
                QPainter p(&direct);
                p.translate(c.moved);
                p.drawImage(c.target, strip, c.source);
            }
            {
                QPainter p(&copied);
                p.translate(c.moved);
                ui::paintStretched(p, c.target, strip, c.source);
            }
            QVERIFY2(copied == direct, qPrintable(QStringLiteral("target %1,%2 %3x%4").arg(c.target.x())
                                                      .arg(c.target.y()).arg(c.target.width()).arg(c.target.height())));
        }
        for (const QColor& colour : {QColor(20, 30, 200, 90), QColor(20, 30, 200)}) {
            QImage direct = canvas(700, 400), copied = canvas(700, 400);
            direct.fill(QColor(250, 240, 230));
            copied.fill(QColor(250, 240, 230));
            QPainter(&direct).fillRect(QRectF(4, 9, 610, 333), colour);
            {
                QPainter p(&copied);
                ui::fillPlain(p, QRectF(4, 9, 610, 333), colour);
            }
            QCOMPARE(copied, direct);
        }
    }

    // A small rounded shape is drawn once and copied: the copy is the shape
    // drawn where it stands, at any place within a pixel (but for the
    // rounding of a translucent edge composed apart).
    void aSmallRoundedShapeIsTheShapeCopied() {
        const auto drawn = [](QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPath(ui::roundedPath(r, radius));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(border, 1));
            p.drawPath(ui::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
            p.restore();
        };
        const QColor fill(0x2D, 0x4F, 0xFF, 200), border(0, 0, 0, 120);
        for (const QRectF r : {QRectF(10, 10, 80, 24), QRectF(110.25, 10.75, 80, 24), QRectF(10.5, 60.5, 80, 24),
                               QRectF(120.3, 70.6, 41.2, 41.2)}) {
            QImage direct = canvas(), copied = canvas();
            direct.fill(QColor(250, 250, 240));
            copied.fill(QColor(250, 250, 240));
            {
                QPainter p(&direct);
                drawn(p, r, r.height() / 2, fill, border);
            }
            {
                QPainter p(&copied);
                ui::paintRoundedRect(p, r, r.height() / 2, fill, border, 1);
                ui::paintRoundedRect(p, r, r.height() / 2, fill, QColor(), 0);  // the same place, no border
            }
            {
                QPainter p(&direct);
                drawn(p, r, r.height() / 2, fill, Qt::transparent);
            }
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x) {
                    const QRgb a = direct.pixel(x, y), b = copied.pixel(x, y);
                    const int most = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                               qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
                    QVERIFY2(most <= 3, qPrintable(QStringLiteral("at %1,%2 of %3,%4: %5 %6").arg(x).arg(y).arg(r.x()).arg(r.y()).arg(a, 0, 16).arg(b, 0, 16)));
                }
        }
    }

    void gradientRunsBetweenAlignments() {
        QImage img = canvas(100, 10);
        QPainter p(&img);
        p.fillRect(img.rect(), ui::brandGradient(img.rect()));
        p.end();
        QCOMPARE(QColor(img.pixel(0, 5)).rgb(), QColor(0xFF3B49F0).rgb());
        QVERIFY(qAbs(QColor(img.pixel(99, 5)).red() - 0x6D) <= 2);
        const QLinearGradient diagonal = ui::linearGradient(QRectF(0, 0, 10, 20), Qt::red, Qt::blue, ui::topLeft, ui::bottomRight);
        QCOMPARE(diagonal.start(), QPointF(0, 0));
        QCOMPARE(diagonal.finalStop(), QPointF(10, 20));
    }

    void cardAndPillStayInsideTheirRect() {
        QImage img = canvas(120, 40);
        QPainter p(&img);
        ui::paintPill(p, QRectF(10, 10, 100, 20), QColor(0xFF2D4FFF), Qt::black, 1);
        p.end();
        QCOMPARE(qAlpha(img.pixel(10, 10)), 0);  // rounded corner
        QCOMPARE(qAlpha(img.pixel(5, 20)), 0);
        QCOMPARE(QColor(img.pixel(60, 20)).rgb(), QColor(0xFF2D4FFF).rgb());
        QCOMPARE(QColor(img.pixel(60, 10)).rgb(), QColor(Qt::black).rgb());  // border inside the edge
    }
};

QUORVIN_TEST(TestPainters)
#include "test_painters.moc"
