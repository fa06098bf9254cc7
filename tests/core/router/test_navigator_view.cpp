#include "core/router/navigator_view.h"
#include "support/paint_counter.h"
#include "support/test_registry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A page that paints only a box of its own colour: the rest shows what the
// navigator stands on.
class BoxPage final : public QWidget {
public:
    explicit BoxPage(QColor box, QRect at = boxRect) : box_(box), at_(at) {}
    static inline const QRect boxRect{100, 70, 60, 40};
    void setBox(QColor box) {
        box_ = box;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(at_, box_); }

private:
    QColor box_;
    QRect at_;
};

struct Navigator {
    QWidget window;
    NavigatorView* nav = new NavigatorView(&window);
    BoxPage* first = new BoxPage(Qt::red);

    Navigator() {
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        window.setPalette(pal);
        window.resize(400, 300);
        nav->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("window not exposed");
        PaintCounter shown;
        first->installEventFilter(&shown);
        nav->present(first, PageTransition::none, false, {});
        QTRY_VERIFY(shown.paints > 0);
        first->removeEventFilter(&shown);
    }
};

}  // namespace

class TestNavigatorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fade is drawn from one picture of each page: the page going away is
    // read from the screen, unpainted, the new one paints once for its
    // picture; neither paints again while it runs, the frames in between mix
    // the two where they differ and keep the rest as it is, and the change
    // ends on the live new page, painted once.
    void aFadePaintsEachPageOnce_data() {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("forward") << false;
        QTest::newRow("back") << true;
    }
    void aFadePaintsEachPageOnce() {
        QFETCH(bool, reverse);
        Navigator n;
        auto* b = new BoxPage(Qt::blue);
        QPointer<QWidget> left = n.first;
        PaintCounter oldPaints, newPaints;
        n.first->installEventFilter(&oldPaints);
        b->installEventFilter(&newPaints);
        n.nav->present(b, PageTransition::fade, reverse, {n.first});
        QVERIFY(n.nav->isTransitioning());
        QVERIFY(!n.first->isVisible());
        QCOMPARE(oldPaints.paints, 0);
        QCOMPARE(newPaints.paints, 1);

        // Fixed: checks that while some frames go by nothing paints the
        // pages under the fade.
        QTest::qWait(90);
        int livePaints = 2;  // the picture and the live page at the end
        if (n.nav->isTransitioning()) {  // a slow machine may be past it
            QCOMPARE(oldPaints.paints, 0);
            QCOMPARE(newPaints.paints, 1);
            // A picture of the window paints every widget in it: taken after the counts.
            b->removeEventFilter(&newPaints);
            const QImage mid = n.window.grab().toImage();
            b->installEventFilter(&newPaints);
            const QColor inBox = mid.pixelColor(BoxPage::boxRect.center());
            QVERIFY2(inBox.red() > 0 && inBox.blue() > 0 && inBox.green() == 0, qPrintable(inBox.name()));
            QCOMPARE(mid.pixelColor(300, 250), QColor(Qt::white));
            newPaints.paints = 0;
            livePaints = 1;
        }

        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
        QTRY_COMPARE(newPaints.paints, livePaints);
        QCOMPARE(n.nav->top(), b);
        QVERIFY(b->isVisible());
        QTRY_VERIFY(!left);  // the page left is deleted
        QCOMPARE(n.window.grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::blue));
    }

    // The picture of the page going away, read from the screen, has the
    // pixels a fresh paint of it gives, a change asked for just before
    // included; where another widget stands over it, it is painted instead,
    // and that widget is not in it. A fade's first frame shows that picture.
    void theOutgoingPictureIsTheLivePage_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<int>("paints");
        QTest::newRow("on screen") << false << false << 0;
        // The change is painted to the screen first, as the next frame would.
        QTest::newRow("changed just before") << true << false << 1;
        QTest::newRow("under another widget") << true << true << 1;
    }
    void theOutgoingPictureIsTheLivePage() {
        QFETCH(bool, changed);
        QFETCH(bool, covered);
        QFETCH(int, paints);
        Navigator n;
        auto* cover = new QWidget(&n.window);
        cover->setAutoFillBackground(true);
        QPalette pal = cover->palette();
        pal.setColor(QPalette::Window, Qt::yellow);
        cover->setPalette(pal);
        cover->setGeometry(BoxPage::boxRect.adjusted(-20, -20, 20, 20));
        cover->setVisible(covered);
        QCoreApplication::processEvents();
        PaintCounter oldPaints;
        n.first->installEventFilter(&oldPaints);
        if (changed) static_cast<BoxPage*>(n.first)->setBox(Qt::green);  // not yet on screen

        QImage fresh(n.first->size(), QImage::Format_RGB32);
        fresh.fill(Qt::white);
        n.first->render(&fresh, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        oldPaints.paints = 0;

        n.nav->present(new BoxPage(Qt::blue), PageTransition::fade, false, {n.first});
        QVERIFY(n.nav->isTransitioning());
        QCOMPARE(oldPaints.paints, paints);
        cover->hide();
        // Before the animation's first step the frame is the picture below.
        const QImage frame = n.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame, fresh);
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
    }

    // A fade after another writes its pictures where the last one's were:
    // each still shows its page alone, nothing of the pages before.
    void aSecondFadeShowsOnlyItsOwnPages() {
        Navigator n;
        const QRect elsewhere(250, 150, 50, 50);
        auto* b = new BoxPage(Qt::blue, elsewhere);
        PaintCounter shown;
        b->installEventFilter(&shown);
        n.nav->present(b, PageTransition::fade, false, {n.first});
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
        QTRY_VERIFY(shown.paints > 1);  // its picture, then live

        QImage fresh(b->size(), QImage::Format_RGB32);
        fresh.fill(Qt::white);
        b->render(&fresh, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        n.nav->present(new BoxPage(Qt::green, QRect(20, 200, 40, 40)), PageTransition::fade, false, {b});
        QCOMPARE(n.window.grab().toImage().convertToFormat(QImage::Format_RGB32), fresh);
        // Where the first page's box stood, neither picture has anything.
        QTRY_VERIFY_WITH_TIMEOUT(n.window.grab().toImage().pixelColor(elsewhere.center()) != QColor(Qt::blue) ||
                                     !n.nav->isTransitioning(), 3000);
        QCOMPARE(n.window.grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::white));
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
    }

    // Mid-fade only where the two pages differ is painted again: the box,
    // to the tiles it touches; the rest of the page stays as it is on screen.
    void aFadeRepaintsOnlyWhereThePagesDiffer() {
        Navigator n;
        auto* b = new BoxPage(Qt::blue);
        n.nav->present(b, PageTransition::fade, false, {n.first});
        QVERIFY(n.nav->isTransitioning());
        QWidget* overlay = nullptr;
        for (QWidget* w : n.nav->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != n.first && w != b) overlay = w;
        QVERIFY(overlay);
        // The first frame draws the whole view.
        QTRY_VERIFY(overlay->isVisible() && !overlay->visibleRegion().isEmpty());
        QRegion painted;
        int paints = 0;
        struct Regions final : QObject {
            QRegion* painted;
            int* paints;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    *painted += static_cast<QPaintEvent*>(e)->region();
                    ++*paints;
                }
                return false;
            }
        } regions;
        regions.painted = &painted;
        regions.paints = &paints;
        QCoreApplication::processEvents();  // the first frame
        overlay->installEventFilter(&regions);
        QTRY_VERIFY_WITH_TIMEOUT(paints > 0 || !n.nav->isTransitioning(), 3000);
        const QRect tiles = BoxPage::boxRect.adjusted(-16, -16, 16, 16);
        QVERIFY2(tiles.contains(painted.boundingRect()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(
            painted.boundingRect().x()).arg(painted.boundingRect().y()).arg(painted.boundingRect().width()).arg(
            painted.boundingRect().height())));
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
        QCOMPARE(n.window.grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::blue));
    }

    // A frame mixed in one pass has the pixels of a copy of the page below
    // and a blend of the page above at the frame's opacity, and only where
    // asked.
    void aMixedFrameIsTheBlendOfThePictures_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb32") << int(QImage::Format_RGB32);
        QTest::newRow("argb32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }
    void aMixedFrameIsTheBlendOfThePictures() {
        QFETCH(int, format);
        QImage below(67, 41, QImage::Format_RGB32), above(67, 41, QImage::Format_RGB32);
        for (int y = 0; y < below.height(); ++y)
            for (int x = 0; x < below.width(); ++x) {
                below.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 73) % 256, (x * y * 3) % 256));
                above.setPixel(x, y, qRgb((x * 13 + 200) % 256, (y * 29 + x) % 256, (x * 91 + y * 7) % 256));
            }
        const QPoint at(5, 3);
        const QRegion region = QRegion(QRect(5, 3, 67, 20)) + QRect(20, 30, 30, 14);
        std::vector<double> opacities{0.0, 0.001, 0.004, 0.998, 1.0};
        for (int i = 1; i < 100; ++i) opacities.push_back(i / 100.0 + 0.0037);
        for (const double opacity : opacities) {
            QImage mixed(80, 50, QImage::Format(format));
            mixed.fill(Qt::green);
            QVERIFY(mixPictures(mixed, at, below, above, opacity, region));

            QImage drawn(80, 50, QImage::Format(format));
            drawn.fill(Qt::green);
            {
                QPainter p(&drawn);
                for (const QRect& r : region) {
                    p.setClipRect(r);
                    p.setOpacity(1.0);
                    p.drawImage(at, below);
                    p.setOpacity(opacity);
                    p.drawImage(at, above);
                }
            }
            for (int y = 0; y < mixed.height(); ++y)
                for (int x = 0; x < mixed.width(); ++x)
                    if (mixed.pixel(x, y) != drawn.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("opacity %1 at %2,%3: %4, drawn %5")
                                             .arg(opacity).arg(x).arg(y)
                                             .arg(mixed.pixel(x, y), 8, 16).arg(drawn.pixel(x, y), 8, 16)));
        }
        // Pictures it cannot mix are left to the painter.
        QImage target(80, 50, QImage::Format_RGB16);
        QVERIFY(!mixPictures(target, at, below, above, 0.5, region));
    }

    // A fade whose pictures no longer fit the view after a resize still ends
    // on the new page, at the new size.
    void aFadeOutlastsAResize() {
        Navigator n;
        auto* b = new BoxPage(Qt::blue);
        n.nav->present(b, PageTransition::fade, false, {});
        QVERIFY(n.nav->isTransitioning());
        n.window.resize(500, 300);
        n.nav->resize(500, 300);
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
        QCOMPARE(b->size(), QSize(500, 300));
        QCOMPARE(n.window.grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::blue));
    }
};

QUORVIN_TEST(TestNavigatorView)
#include "test_navigator_view.moc"
