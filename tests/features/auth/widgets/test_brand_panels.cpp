#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QImage paint(const QSize& size, const std::function<void(QPainter&)>& draw) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw(p);
    return img;
}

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
        const double w = size.width(), h = size.height();
        for (bool wide : {true, false}) {
            const QImage img = paint(size, [&](QPainter& p) { paintEduScene(p, size, wide); });
            // The first column of the building, the flag, and the front book's free end.
            const QRgb column = img.pixel(int(0.66 * w + 0.3 * w / 5), int(0.6 * h));
            const QRgb flag = img.pixel(int(0.66 * w + 0.15 * w + 3), int(0.14 * h));
            QCOMPARE(near(column, 0xFFCBC2F2), wide);
            QCOMPARE(near(flag, 0xFF2D4FFF), wide);
            QVERIFY(near(img.pixel(int(0.16 * w + 2), int(0.78 * h)), 0xFF3B49F0));
        }
    }

    void picturesScaleButFixedLengthsStay() {
        quorvin::test::TestScope scope;
        for (int width : {320, 640}) {
            const QSize size(width, int(width / 1.5));
            const double w = size.width(), h = size.height();
            const QImage img = paint(size, [&](QPainter& p) { paintEnvelope(p, size); });
            // The envelope body scales with the box ...
            QVERIFY(near(img.pixel(int(0.25 * w), int(0.72 * h)), 0xFF6D3DF5));
            // ... the badge keeps its radius of 13 at every size.
            const QPoint badge(int(0.72 * w - 4), int(0.74 * h - 6));
            QVERIFY(near(img.pixel(badge + QPoint(-11, 0)), 0xFF16C784));
            QVERIFY(!near(img.pixel(badge + QPoint(-15, -4)), 0xFF16C784));
        }
        // Both provider marks are drawn from the size alone: the Microsoft tiles
        // keep their gap, the Google bar reaches the right edge.
        const QImage ms = paint({36, 36}, [](QPainter& p) { paintMicrosoftMark(p, {36, 36}); });
        QVERIFY(near(ms.pixel(2, 2), 0xFFF25022) && near(ms.pixel(33, 33), 0xFFFFB900));
        QCOMPARE(qAlpha(ms.pixel(18, 5)), 0);
        const QImage g = paint({36, 36}, [](QPainter& p) { paintGoogleMark(p, {36, 36}); });
        QVERIFY(near(g.pixel(34, 18), 0xFF4285F4));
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
        window.resize(640, 2000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* logo = panel->findChild<QuorvinLogo*>();
        QCOMPARE(logo->geometry().top(), 56);
        QCOMPARE(logo->geometry().left(), 64);
        const int above = panel->headline()->geometry().top() - logo->geometry().bottom();
        const int below = (panel->height() - 40) - visual->geometry().bottom();
        QVERIFY2(qAbs(above - below) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(above).arg(below)));
        QVERIFY(above > 500);
        QCOMPARE(panel->headline()->text(), QStringLiteral("Verify your email\nto continue"));
    }

    void illustrationSizes() {
        quorvin::test::TestScope scope;
        QCOMPARE(EduIllustration(true).size(), QSize(360, 212));
        QCOMPARE(EduIllustration(false).size(), QSize(240, 171));
        QCOMPARE(EnvelopeIllustration(320).size(), QSize(320, 213));
        QCOMPARE(AuthIconBadge(QStringLiteral("mail"), 72).size(), QSize(72, 72));
        QCOMPARE(QuoteCard(QStringLiteral("Q"), QStringLiteral("— A")).sizeHint().width(), 300);
    }
};

QUORVIN_TEST(TestBrandPanels)
#include "test_brand_panels.moc"
