#include "core/ui/shadow_caster.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using ui::BoxShadow;
using ui::ShadowCaster;

class TestShadowCaster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A parent exactly as big as the caster would crop the shadow: it goes to
    // the nearest ancestor with room, stacked under the branch that holds it.
    void leavesATightParentForARoomierAncestor() {
        quorvin::test::TestScope scope;
        QWidget window;
        window.resize(300, 300);
        auto* tight = new QWidget(&window);
        tight->setGeometry(100, 100, 40, 40);
        auto* caster = new QWidget(tight);
        caster->setGeometry(0, 0, 40, 40);
        auto* shadow = new ShadowCaster(caster, {BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 7), 15, 0}}, 12);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(shadow->parentWidget(), &window);
        QVERIFY(shadow->geometry().contains(QRect(100, 100, 40, 40)));
        QVERIFY(shadow->geometry().bottom() > 140 + 7);
        QCOMPARE(window.children().indexOf(shadow) + 1, window.children().indexOf(tight));

        // Moving the tight parent moves the shadow with it.
        tight->move(150, 50);
        QVERIFY(shadow->geometry().contains(QRect(150, 50, 40, 40)));
    }

    void staysWithAParentThatHasRoom() {
        quorvin::test::TestScope scope;
        QWidget window;
        window.resize(300, 300);
        auto* roomy = new QWidget(&window);
        roomy->setGeometry(0, 0, 300, 300);
        auto* caster = new QWidget(roomy);
        caster->setGeometry(100, 100, 40, 40);
        QPointer<ShadowCaster> shadow = new ShadowCaster(caster, {BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 7), 15, 0}}, 12);
        QCOMPARE(shadow->parentWidget(), roomy);
        delete caster;  // the shadow goes with the widget that casts it
        QTRY_VERIFY(shadow.isNull());
    }

    // The kits paint on the surface marked for it (a page's column, a card),
    // past roomier parents, stacked under the branch that holds the widget.
    void kitShadowsPaintOnTheMarkedSurface() {
        quorvin::test::TestScope scope;
        QWidget window;
        window.resize(400, 400);
        auto* surface = new QWidget(&window);
        surface->setGeometry(0, 0, 400, 400);
        ui::markShadowHost(surface);
        auto* roomy = new QWidget(surface);
        roomy->setGeometry(20, 20, 360, 360);
        auto* row = new QWidget(roomy);
        row->setGeometry(40, 40, 200, 200);
        auto* caster = new QWidget(row);
        caster->setGeometry(50, 50, 40, 40);
        QPointer<ShadowCaster> shadow = ui::castShadow(caster, {BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 7), 15, 0}}, 12);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(shadow->parentWidget(), surface);
        QVERIFY(shadow->geometry().contains(QRect(110, 110, 40, 40)));
        QCOMPARE(surface->children().indexOf(shadow) + 1, surface->children().indexOf(roomy));
        row->move(60, 40);
        QVERIFY(shadow->geometry().contains(QRect(130, 110, 40, 40)));

        // Siblings come and go above and below; the shadow stays just under
        // its branch, also when the branch itself is lowered.
        auto* later = new QWidget(surface);
        later->show();
        later->lower();
        QCOMPARE(surface->children().indexOf(shadow) + 1, surface->children().indexOf(roomy));
        roomy->lower();
        QCOMPARE(surface->children().indexOf(shadow) + 1, surface->children().indexOf(roomy));

        // The branch moves to another marked surface: the shadow goes along.
        auto* other = new QWidget(&window);
        other->setGeometry(0, 0, 400, 400);
        ui::markShadowHost(other);
        other->show();
        roomy->setParent(other);
        roomy->show();
        QCOMPARE(shadow->parentWidget(), other);
        QCOMPARE(other->children().indexOf(shadow) + 1, other->children().indexOf(roomy));
        QVERIFY(shadow->geometry().contains(QRect(130, 110, 40, 40)));
    }

    // A scroll view between the widget and its surface clips the shadow where
    // it clips the widget, and nowhere else.
    void aScrollViewClipsTheShadowAsItClipsTheWidget() {
        quorvin::test::TestScope scope;
        QWidget surface;
        surface.resize(300, 300);
        surface.setAutoFillBackground(true);
        QPalette pal = surface.palette();
        pal.setColor(QPalette::Window, Qt::white);
        surface.setPalette(pal);
        ui::markShadowHost(&surface);
        auto* scroll = new QScrollArea(&surface);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setGeometry(50, 50, 200, 100);
        scroll->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        content->resize(200, 100);
        scroll->setWidget(content);
        content->setAutoFillBackground(false);
        auto* caster = new QWidget(content);
        caster->setGeometry(50, 50, 100, 50);  // its bottom edge is the view's
        ui::castShadow(caster, {BoxShadow{QColor(0, 0, 0, 220), QPointF(0, 10), 20, 0}}, 0);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));

        const QImage shot = surface.grab().toImage();
        // Beside the widget, inside the view: shadow.
        QVERIFY(qRed(shot.pixel(96, 130)) < 250);
        // Below the view, where the shadow would fall: none.
        QCOMPARE(shot.pixel(150, 156), QColor(Qt::white).rgb());
    }

    // A kept widget moved out of a surface that is then deleted keeps its
    // shadow on the surface it moves to.
    void theShadowOutlivesASurfaceTheWidgetLeft() {
        quorvin::test::TestScope scope;
        QWidget window;
        window.resize(300, 300);
        auto* first = new QWidget(&window);
        first->setGeometry(0, 0, 300, 300);
        ui::markShadowHost(first);
        auto* caster = new QWidget(first);
        caster->setGeometry(100, 100, 40, 40);
        QPointer<ShadowCaster> shadow = ui::castShadow(caster, {BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 7), 15, 0}}, 12);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(shadow->parentWidget(), first);

        caster->setParent(nullptr);
        delete first;
        QVERIFY(shadow);
        auto* second = new QWidget(&window);
        second->setGeometry(0, 0, 300, 300);
        ui::markShadowHost(second);
        caster->setParent(second);
        caster->setGeometry(60, 60, 40, 40);
        caster->show();
        second->show();
        QCOMPARE(shadow->parentWidget(), second);
        QVERIFY(shadow->isVisible());
        QVERIFY(shadow->geometry().contains(QRect(60, 60, 40, 40)));
        delete caster;
        QVERIFY(shadow.isNull());
    }
};

QUORVIN_TEST(TestShadowCaster)
#include "test_shadow_caster.moc"
