#include "core/router/navigator_view.h"
#include "support/test_registry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QtTest>

namespace {

// A page: white, with one box of its own colour.
class BoxPage final : public QWidget {
public:
    explicit BoxPage(QColor box) : box_(box) {}
    static inline const QRect boxRect{20, 20, 60, 40};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(boxRect, box_);
    }

private:
    QColor box_;
};

// The regions painted on the navigator's own children other than the pages.
class OverlayPaints final : public QObject {
public:
    OverlayPaints(NavigatorView* nav, std::vector<QWidget*> pages) : nav_(nav), pages_(std::move(pages)) {}
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->parentWidget() != nav_ || std::find(pages_.begin(), pages_.end(), w) != pages_.end()) return false;
        regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }

private:
    NavigatorView* nav_;
    std::vector<QWidget*> pages_;
};

}  // namespace

class TestNavigatorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fade is drawn from pictures of both pages: after its first frame it
    // repaints only where they differ (in whole tiles), the new page shows
    // through more and more there, and the change ends on the live new page.
    void aFadeRepaintsOnlyWhereThePagesDiffer() {
        QWidget window;
        window.resize(400, 300);
        auto* nav = new NavigatorView(&window);
        nav->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* a = new BoxPage(Qt::red);
        nav->present(a, PageTransition::none, false, {});
        QCoreApplication::processEvents();
        auto* b = new BoxPage(Qt::blue);
        QPointer<QWidget> left = a;
        OverlayPaints paints(nav, {a, b});
        qApp->installEventFilter(&paints);
        nav->present(b, PageTransition::fade, false, {a});
        QVERIFY(nav->isTransitioning());
        QVERIFY(!a->isVisible());

        // Half-way: the box is a mix of both, the rest is white.
        QTRY_VERIFY_WITH_TIMEOUT(paints.regions.size() >= 4 || !nav->isTransitioning(), 2000);
        size_t grabbedFrom = 0, grabbedTo = 0;  // the grab's own paints
        if (nav->isTransitioning()) {
            grabbedFrom = paints.regions.size();
            const QImage mid = nav->grab().toImage();
            grabbedTo = paints.regions.size();
            const QColor inBox = mid.pixelColor(BoxPage::boxRect.center());
            QVERIFY2(inBox.red() > 0 && inBox.blue() > 0, qPrintable(inBox.name()));
            QCOMPARE(mid.pixelColor(300, 200), QColor(Qt::white));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!nav->isTransitioning(), 3000);
        qApp->removeEventFilter(&paints);

        QVERIFY(paints.regions.size() >= 3);
        const QRect tiles(0, 0, 96, 64);  // the 32-px tiles the box touches
        for (size_t i = 1; i < paints.regions.size(); ++i)
            if (i < grabbedFrom || i >= grabbedTo) QVERIFY2(tiles.contains(paints.regions[i].boundingRect()), qPrintable(QString::number(i)));
        QCOMPARE(nav->top(), b);
        QVERIFY(b->isVisible());
        QTRY_VERIFY(!left);  // the page left is deleted
        QCOMPARE(nav->grab().toImage().pixelColor(BoxPage::boxRect.center()), QColor(Qt::blue));
    }

    // A resize during a fade ends it on the new page (the pictures are of the old size).
    void aResizeEndsAFade() {
        QWidget window;
        window.resize(400, 300);
        auto* nav = new NavigatorView(&window);
        nav->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        nav->present(new BoxPage(Qt::red), PageTransition::none, false, {});
        auto* b = new BoxPage(Qt::blue);
        nav->present(b, PageTransition::fade, false, {});
        QVERIFY(nav->isTransitioning());
        nav->resize(500, 300);
        QVERIFY(!nav->isTransitioning());
        QVERIFY(b->isVisible());
        QCOMPARE(b->size(), QSize(500, 300));
    }
};

QUORVIN_TEST(TestNavigatorView)
#include "test_navigator_view.moc"
