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
