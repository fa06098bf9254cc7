/*
 * Checks the auth brand pictures by sampling pixels, and the simple brand panel by the geometry of
 * its parts. The pictures are painted into off-screen images and judged at points worked out from
 * fractions of the width and height, mostly by comparing one rendering with another, so there are
 * no stored reference images. Moving a shape in a painter means moving its sample point here as
 * well.
 */
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

namespace {

QImage paint(const QSize& size, const std::function<void(QPainter&)>& draw) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from transparent makes alpha 0 mean that
    // nothing was drawn at a point.
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw(p);
    return img;
}

// Each channel may differ by up to the tolerance: 100 matches 106 but not 107. Only the first
// colour must be opaque, so the order of the arguments matters.
bool near(QRgb a, QRgb b, int tolerance = 6) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == 255;
}

}  // namespace

class TestBrandPanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deskSceneHasTheBuildingOnlyWhenWide() {
        quorvin::test::TestScope scope;
        const QSize size(360, 212);
        // At 360 by 212 the points below come to (259, 127) for the column, (294, 29) for the flag
        // and (59, 165) for the book.
        const double w = size.width(), h = size.height();
        const QImage wide = paint(size, [&](QPainter& p) { paintEduScene(p, size, true); });
        const QImage narrow = paint(size, [&](QPainter& p) { paintEduScene(p, size, false); });
        // The building's column and flag are there only when wide; the front
        // book's free end is the same in both.
        for (const QPoint at : {QPoint(int(0.66 * w + 0.3 * w / 5), int(0.6 * h)), QPoint(int(0.66 * w + 0.15 * w + 3), int(0.14 * h))})
            QVERIFY(!near(wide.pixel(at), narrow.pixel(at)));
        const QPoint book(int(0.16 * w + 2), int(0.78 * h));
        QVERIFY(near(wide.pixel(book), narrow.pixel(book)));
    }

    void picturesScaleButFixedLengthsStay() {
        quorvin::test::TestScope scope;
        // Empty in the first round, which only stores the colour; the round at 640 compares with
        // it.
        std::optional<QRgb> body;
        for (int width : {320, 640}) {
            const QSize size(width, int(width / 1.5));
            const double w = size.width(), h = size.height();
            const QImage img = paint(size, [&](QPainter& p) { paintEnvelope(p, size); });
            // The envelope body scales with the box ...
            const QRgb here = img.pixel(int(0.25 * w), int(0.72 * h));
            QVERIFY(!body || near(here, *body));
            body = here;
            // ... the badge keeps its radius of 13 at every size.
            const QPoint badge(int(0.72 * w - 4), int(0.74 * h - 6));
            // With a radius of 13, points 11 from the centre are inside the badge, while (-15, -4)
            // is about 15.5 away and outside. A badge that doubled with the picture would cover
            // that point at width 640.
            const QRgb rim = img.pixel(badge + QPoint(0, -11));
            QVERIFY(near(img.pixel(badge + QPoint(-11, 0)), rim));
            QVERIFY(!near(img.pixel(badge + QPoint(-15, -4)), rim));
        }
        // Both provider marks are drawn from the size alone: the Microsoft tiles
        // reach the corners and keep their gap, the Google bar reaches the right edge.
        const QImage ms = paint({36, 36}, [](QPainter& p) { paintMicrosoftMark(p, {36, 36}); });
        QVERIFY(qAlpha(ms.pixel(2, 2)) == 255 && qAlpha(ms.pixel(33, 33)) == 255);
        // The middle column lies in the gap between the tiles, so it must still have the
        // transparency of the empty image.
        QCOMPARE(qAlpha(ms.pixel(18, 5)), 0);
        const QImage g = paint({36, 36}, [](QPainter& p) { paintGoogleMark(p, {36, 36}); });
        QCOMPARE(qAlpha(g.pixel(34, 18)), 255);
        QCOMPARE(qAlpha(g.pixel(18, 18)) > 0, true);  // the bar starts at the centre
    }

    void simplePanelCentresBelowTheLogo() {
        quorvin::test::TestScope scope;
        auto* visual = new AuthIconBadge(QStringLiteral("mail"), 120);
        auto* panel = new SimpleBrandPanel(QStringLiteral("Verify your email\n"), QStringLiteral("to continue"), {}, visual);
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        // The extra height leaves much free room, so centred content lands far below the logo; the
        // check for more than 500 rules out content merely stacked under it.
        window.resize(640, 2000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* logo = panel->findChild<QuorvinLogo*>();
        QCOMPARE(logo->geometry().top(), 56);
        QCOMPARE(logo->geometry().left(), 64);
        const int above = panel->headline()->geometry().top() - logo->geometry().bottom();
        // The space for centring ends 40 above the panel's bottom. Two pixels of difference are
        // allowed for rounding.
        const int below = (panel->height() - 40) - visual->geometry().bottom();
        QVERIFY2(qAbs(above - below) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(above).arg(below)));
        QVERIFY(above > 500);
        QCOMPARE(panel->headline()->text(), QStringLiteral("Verify your email\nto continue"));
    }
};

QUORVIN_TEST(TestBrandPanels)
#include "test_brand_panels.moc"
