/*
 * Drives a switch whose value belongs to its owner: a tap or Space passes the opposite value to
 * the handler, and what is shown changes only through setValue. Without a handler the switch takes
 * neither focus nor clicks.
 */
#include "core/ui/switch.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ScreenDriver;

class TestSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A tap asks for the opposite value; the owner decides what is shown.
    void tapAsksTheOwnerForTheOtherValue() {
        quorvin::test::TestScope scope;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        QList<bool> asked;
        auto* sw = new ui::Switch(true, [&](bool v) { asked << v; });
        sw->setAccessibleName(QStringLiteral("Alerts"));
        box->addWidget(sw);
        ScreenDriver screen(&window);
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Alerts")), screen.why());
        QCOMPARE(asked, QList<bool>{false});
        QVERIFY(sw->value());
        QVERIFY(QAccessible::queryAccessibleInterface(sw)->state().checked);

        sw->setValue(false);
        QVERIFY(!QAccessible::queryAccessibleInterface(sw)->state().checked);
        // The checked state must follow setValue at once, but the position may take time to
        // arrive, so it is polled.
        QTRY_COMPARE(sw->position(), 0.0);
        QVERIFY(screen.tabTo(QAccessible::CheckBox, QStringLiteral("Alerts")));
        QVERIFY(screen.press(Qt::Key_Space));
        // From true the tap asked for false, and from false Space asks for true. The setValue call
        // between them added no entry, so it does not call the handler.
        QCOMPARE(asked, (QList<bool>{false, true}));
    }

    void withoutHandlerItDoesNotReact() {
        quorvin::test::TestScope scope;
        ui::Switch sw(false);
        QVERIFY(!sw.isReactive());
        QCOMPARE(sw.focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
        QVERIFY(!sw.value());
        QCOMPARE(sw.position(), 0.0);
    }
};

QUORVIN_TEST(TestSwitch)
#include "test_switch.moc"
