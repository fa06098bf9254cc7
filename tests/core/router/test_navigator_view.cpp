#include "core/router/navigator_view.h"
#include "support/paint_counter.h"
#include "support/test_registry.h"

#include <QPainter>
#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A page that paints only a box of its own colour: the rest shows what the
// navigator stands on.
class BoxPage final : public QWidget {
public:
    explicit BoxPage(QColor box) : box_(box) {}
    static inline const QRect boxRect{100, 70, 60, 40};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(boxRect, box_); }

private:
    QColor box_;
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
        nav->present(first, PageTransition::none, false, {});
        QCoreApplication::processEvents();
    }
};

}  // namespace

class TestNavigatorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fade is drawn from one picture of each page: neither page paints
    // again while it runs, the frames in between mix the two where they
    // differ and keep the rest as it is, and the change ends on the live
    // new page, painted once.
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
        QCOMPARE(oldPaints.paints, 1);
        QCOMPARE(newPaints.paints, 1);

        // Fixed: checks that while some frames go by nothing paints the
        // pages under the fade.
        QTest::qWait(90);
        int livePaints = 2;  // the picture and the live page at the end
        if (n.nav->isTransitioning()) {  // a slow machine may be past it
            QCOMPARE(oldPaints.paints, 1);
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
