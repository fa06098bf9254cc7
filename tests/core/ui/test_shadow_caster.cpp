#include "core/ui/shadow_caster.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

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
};

QUORVIN_TEST(TestShadowCaster)
#include "test_shadow_caster.moc"
