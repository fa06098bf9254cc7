#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/progress_ring.h"
#include "core/ui/tappable.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ScreenDriver;
using ui::Tappable;

namespace {

// A window with a text field, then one control labelled "Go", then another field.
struct Screen {
    QWidget window;
    QLineEdit* before;
    Tappable* control;
    QLineEdit* after;
    int taps = 0;

    explicit Screen(bool withAction) {
        auto* box = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setAccessibleName(QStringLiteral("Before"));
        control = new Tappable(&window);
        control->setMinimumSize(120, 40);
        new ui::Label(QStringLiteral("Go"), {}, control);
        after = new QLineEdit(&window);
        after->setAccessibleName(QStringLiteral("After"));
        box->addWidget(before);
        box->addWidget(control);
        box->addWidget(after);
        if (withAction) control->setOnTap([this] { ++taps; });
        window.resize(300, 200);
    }
};

QAccessible::State stateOf(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state(); }

// The keyboard focus ring is drawn: its colour runs down the control's right
// edge (clear of the label at its left).
bool showsRing(Tappable* control) {
    const QImage picture = control->grab().toImage();
    return picture.pixelColor(picture.width() - 2, picture.height() / 2).rgb() ==
           ui::focusRingColor(currentTheme()).rgb();
}

}  // namespace

class TestTappable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionThatDoesNothingRipplesAndChangesNothing() {
        quorvin::test::TestScope scope;
        Screen s(false);
        s.control->setOnTap(Tappable::doNothing);
        ScreenDriver screen(&s.window);
        // Settled, and no text field has focus, so no cursor blinks between the pictures.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QCoreApplication::processEvents();
        const QImage before = s.window.grab().toImage();

        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Go")), screen.why());
        QVERIFY(s.window.grab().toImage() != before);  // the ripple
        // Once it has faded, and the pointer has gone, the window is as it was.
        QTest::mouseMove(s.window.windowHandle(), QPoint(1, 1));
        QVERIFY2(screen.waitFor([&] { return s.window.grab().toImage() == before; }), screen.why());
        QVERIFY(!showsRing(s.control));
    }

    void noActionDoesNotReactAtAll() {
        quorvin::test::TestScope scope;
        Screen s(false);
        ScreenDriver screen(&s.window);
        const QImage before = s.control->grab().toImage();
        QTest::mouseMove(s.window.windowHandle(), s.control->geometry().center());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Go")), screen.why());
        QCOMPARE(s.control->grab().toImage(), before);  // no hover tint, no ripple
        QVERIFY(!s.control->hasFocus());
        QCOMPARE(s.control->focusPolicy(), Qt::NoFocus);
        // Left out of the tab chain: Tab goes from the field before it to the one after.
        s.before->setFocus(Qt::TabFocusReason);
        QVERIFY(screen.press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), s.after);
        // A screen reader sees it, unavailable, with nothing to press.
        QVERIFY(stateOf(s.control).disabled);
        QVERIFY(!screen.activate(QAccessible::Button, QStringLiteral("Go")));
    }

    void reactiveControlTakesMouseKeyboardAndScreenReader() {
        quorvin::test::TestScope scope;
        Screen s(true);
        ScreenDriver screen(&s.window);

        // The pointer moves as the window system reports it, off the control and onto it.
        QTest::mouseMove(s.window.windowHandle(), QPoint(1, 1));
        const QImage resting = s.control->grab().toImage();
        QTest::mouseMove(s.window.windowHandle(), s.control->geometry().center());
        QVERIFY(s.control->grab().toImage() != resting);  // the hover tint
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Go")), screen.why());
        QCOMPARE(s.taps, 1);
        QVERIFY(!showsRing(s.control));  // focus from a click shows no ring

        s.before->setFocus(Qt::TabFocusReason);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Go"), 1), screen.why());
        QVERIFY(showsRing(s.control));
        QVERIFY(screen.press(Qt::Key_Space));
        QVERIFY(screen.press(Qt::Key_Return));
        QVERIFY(screen.press(Qt::Key_Enter));
        QCOMPARE(s.taps, 4);
        QVERIFY(screen.press(Qt::Key_Return, Qt::ControlModifier));
        QCOMPARE(s.taps, 4);

        QVERIFY2(screen.activate(QAccessible::Button, QStringLiteral("Go")), screen.why());
        QCOMPARE(s.taps, 5);
        QVERIFY(!stateOf(s.control).disabled);
        QVERIFY(stateOf(s.control).focusable);
    }

    void dragOffThePressCancelsTheTap() {
        quorvin::test::TestScope scope;
        Screen s(true);
        ScreenDriver screen(&s.window);
        QTest::mousePress(s.control, Qt::LeftButton, Qt::NoModifier, s.control->rect().center());
        QMouseEvent move(QEvent::MouseMove, QPointF(-20, -20), s.control->mapToGlobal(QPointF(-20, -20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.control, &move);
        QTest::mouseRelease(s.control, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        QCOMPARE(s.taps, 0);
    }

    void disabledControlIsInert() {
        quorvin::test::TestScope scope;
        Screen s(true);
        ScreenDriver screen(&s.window);
        s.control->setEnabled(false);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Go")));
        QCOMPARE(s.taps, 0);
        QCOMPARE(s.control->focusPolicy(), Qt::NoFocus);
        s.control->setEnabled(true);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Go")));
        QCOMPARE(s.taps, 1);
    }

    void roleNameAndCheckedState() {
        quorvin::test::TestScope scope;
        Screen s(true);
        ScreenDriver screen(&s.window);
        s.control->setAccessibleRole(QAccessible::CheckBox);
        s.control->setChecked(false);
        QVERIFY(screen.has(QAccessible::CheckBox, QStringLiteral("Go")));
        QVERIFY(stateOf(s.control).checkable);
        QVERIFY(!stateOf(s.control).checked);
        s.control->setChecked(true);
        QVERIFY(stateOf(s.control).checked);
        QVERIFY2(screen.activate(QAccessible::CheckBox, QStringLiteral("Go")), screen.why());  // the toggle action
        QCOMPARE(s.taps, 1);

        // A name of its own wins over what it shows; tabs report selection.
        s.control->setAccessibleName(QStringLiteral("Remember me"));
        s.control->setAccessibleRole(QAccessible::PageTab);
        s.control->setSelected(true);
        QVERIFY(screen.has(QAccessible::PageTab, QStringLiteral("Remember me")));
        QVERIFY(stateOf(s.control).selected);
    }

    // A role given after the name (whose change already made Qt build the
    // widget's interface) is still the one screen readers get.
    void roleGivenAfterTheNameCounts() {
        QWidget w;
        w.setAccessibleName(QStringLiteral("Weekly chart"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Client);
        ui::setAccessibleRole(&w, QAccessible::Chart);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&w);
        QCOMPARE(iface->role(), QAccessible::Chart);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Weekly chart"));
        ui::setAccessibleRole(&w, QAccessible::Graphic);
        QCOMPARE(QAccessible::queryAccessibleInterface(&w), iface);
        QCOMPARE(iface->role(), QAccessible::Graphic);
    }

    // A control scrolled out of its frame (a chip at the far end of its row)
    // is there but not showing; brought into view, it shows.
    void aControlScrolledOutOfViewIsNotShowing() {
        quorvin::test::TestScope scope;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* frame = new QScrollArea;
        frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frame->setFixedSize(200, 60);
        auto* row = new QWidget;
        auto* chips = new QHBoxLayout(row);
        QList<ui::Tappable*> all;
        for (int i = 0; i < 12; ++i) {
            auto* chip = new ui::Tappable;
            chip->setFixedSize(80, 30);
            chip->setAccessibleName(QStringLiteral("Chip %1").arg(i));
            chips->addWidget(chip);
            all << chip;
        }
        frame->setWidget(row);
        box->addWidget(frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!stateOf(all.first()).offscreen);
        QVERIFY(stateOf(all.last()).offscreen);
        QVERIFY(!stateOf(all.last()).invisible);
        frame->ensureWidgetVisible(all.last());
        QVERIFY(!stateOf(all.last()).offscreen);
        QVERIFY(stateOf(all.first()).offscreen);
    }

    // Busy: no second tap from any side, the focus stays, screen readers
    // hear it; after busy the same control has the focus and taps again.
    void busyControlKeepsFocusAndTakesNoTap() {
        QFETCH(bool, ringLook);
        quorvin::test::TestScope scope;
        Screen s(true);
        // A key the control lets through reaches its parent: count those.
        int keysBeneath = 0;
        struct KeyCounter : QObject {
            int* count;
            explicit KeyCounter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress) ++*count;
                return false;
            }
        } counter(&keysBeneath);
        s.window.installEventFilter(&counter);
        if (!ringLook) s.control->setBusyLook(Tappable::BusyLook::Unchanged);
        ScreenDriver screen(&s.window);
        auto* label = s.control->findChild<ui::Label*>();
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Go")), screen.why());
        const QSize before = s.control->size();
        keysBeneath = 0;

        s.control->setBusy(true);
        QVERIFY(s.control->isBusy());
        QCOMPARE(QApplication::focusWidget(), s.control);
        QVERIFY(showsRing(s.control));
        QVERIFY(s.control->focusPolicy() & Qt::TabFocus);
        QVERIFY(stateOf(s.control).busy);
        QVERIFY(!stateOf(s.control).disabled);
        QCOMPARE(QAccessible::queryAccessibleInterface(s.control)->text(QAccessible::Description), QStringLiteral("Busy"));
        QCOMPARE(label->isVisible(), !ringLook);
        QCOMPARE(screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")), ringLook);
        QCOMPARE(s.control->size(), before);

        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Go")), screen.why());
        QVERIFY(screen.press(Qt::Key_Space));
        QVERIFY(screen.press(Qt::Key_Return));
        QVERIFY2(screen.activate(QAccessible::Button, QStringLiteral("Go")), screen.why());
        s.control->activate();
        QCOMPARE(s.taps, 0);
        QCOMPARE(keysBeneath, 0);
        QCOMPARE(QApplication::focusWidget(), s.control);

        s.control->setBusy(false);
        QCOMPARE(QApplication::focusWidget(), s.control);
        QVERIFY(!stateOf(s.control).busy);
        QVERIFY(QAccessible::queryAccessibleInterface(s.control)->text(QAccessible::Description).isEmpty());
        QVERIFY(label->isVisible());
        QVERIFY(!screen.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(screen.press(Qt::Key_Return));
        QCOMPARE(s.taps, 1);
        // The next Tab goes on from here, not from the top of the window.
        QVERIFY(screen.press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), s.after);
    }
    void busyControlKeepsFocusAndTakesNoTap_data() {
        QTest::addColumn<bool>("ringLook");
        QTest::newRow("ring") << true;
        QTest::newRow("unchanged look") << false;
    }
};

QUORVIN_TEST(TestTappable)
#include "test_tappable.moc"
