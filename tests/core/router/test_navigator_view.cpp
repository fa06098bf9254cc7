#include "core/router/navigator_view.h"
#include "support/paint_counter.h"
#include "support/test_registry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A page: white, with one box of its own colour.
class BoxPage final : public QWidget {
public:
    explicit BoxPage(QColor box) : box_(box) {}
    static inline const QRect boxRect{100, 70, 60, 40};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(boxRect, box_);
    }

private:
    QColor box_;
};

// The regions painted on the navigator's children other than the pages, in
// the navigator's coordinates.
class OverlayPaints final : public QObject {
public:
    OverlayPaints(NavigatorView* nav, std::vector<QWidget*> pages) : nav_(nav), pages_(std::move(pages)) {}
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->parentWidget() != nav_ || std::find(pages_.begin(), pages_.end(), w) != pages_.end()) return false;
        regions.push_back(static_cast<QPaintEvent*>(e)->region().translated(w->pos()));
        return false;
    }

private:
    NavigatorView* nav_;
    std::vector<QWidget*> pages_;
};

struct Navigator {
    QWidget window;
    NavigatorView* nav = new NavigatorView(&window);
    BoxPage* first = new BoxPage(Qt::red);

    Navigator() {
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
    // A fade is drawn from pictures of both pages: after its first frame it
    // repaints only where they differ (in whole tiles), the new page shows
    // through more and more there, and the change ends on the live new page.
    void aFadeRepaintsOnlyWhereThePagesDiffer_data() {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("forward") << false;
        QTest::newRow("back") << true;
    }
    void aFadeRepaintsOnlyWhereThePagesDiffer() {
        QFETCH(bool, reverse);
        Navigator n;
        auto* b = new BoxPage(Qt::blue);
        QPointer<QWidget> left = n.first;
        OverlayPaints paints(n.nav, {n.first, b});
        PaintCounter pagePaints;
        n.first->installEventFilter(&pagePaints);
        b->installEventFilter(&pagePaints);
        qApp->installEventFilter(&paints);
        n.nav->present(b, PageTransition::fade, reverse, {n.first});
        QVERIFY(n.nav->isTransitioning());
        QVERIFY(!n.first->isVisible());

        // Mid-way the box is a mix of both colours; the rest stays white.
        QTRY_VERIFY_WITH_TIMEOUT(paints.regions.size() >= 4 || !n.nav->isTransitioning(), 2000);
        // The pages were pictured once each; the frames since came from the pictures.
        QVERIFY2(pagePaints.paints <= 2, qPrintable(QString::number(pagePaints.paints)));
        if (n.nav->isTransitioning()) {
            // A picture of the window paints it all: not a frame of the fade.
            qApp->removeEventFilter(&paints);
            const QImage mid = n.window.grab().toImage();
            qApp->installEventFilter(&paints);
            const QColor inBox = mid.pixelColor(BoxPage::boxRect.center());
            QVERIFY2(inBox.red() > 0 && inBox.blue() > 0, qPrintable(inBox.name()));
            QCOMPARE(mid.pixelColor(300, 250), QColor(Qt::white));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!n.nav->isTransitioning(), 3000);
        qApp->removeEventFilter(&paints);

        QVERIFY(paints.regions.size() >= 3);
        // The frames after the first repaint only the tiles the box touches.
        const QRect tiles(96, 64, 96, 64);
        for (size_t i = 1; i < paints.regions.size(); ++i)
            QVERIFY2(tiles.contains(paints.regions[i].boundingRect()),
                     qPrintable(QStringLiteral("frame %1").arg(i)));
        QCOMPARE(n.nav->top(), b);
        QVERIFY(b->isVisible());
        QTRY_VERIFY(!left);  // the page left is deleted
        QCOMPARE(n.window.grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::blue));
    }

    // A resize during a fade ends it on the new page: the pictures are of the old size.
    void aResizeEndsAFade() {
        Navigator n;
        auto* b = new BoxPage(Qt::blue);
        n.nav->present(b, PageTransition::fade, false, {});
        QVERIFY(n.nav->isTransitioning());
        n.nav->resize(500, 300);
        QVERIFY(!n.nav->isTransitioning());
        QVERIFY(b->isVisible());
        QVERIFY(!n.first->isVisible());
        QCOMPARE(b->size(), QSize(500, 300));
    }
};

QUORVIN_TEST(TestNavigatorView)
#include "test_navigator_view.moc"
