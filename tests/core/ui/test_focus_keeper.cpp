#include "core/ui/focus_keeper.h"
#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ScreenDriver;
using ui::Tappable;

namespace {

Tappable* button(const QString& name, QWidget* parent, std::function<void()> onTap = Tappable::doNothing) {
    auto* b = new Tappable(parent);
    b->setAccessibleName(name);
    b->setMinimumSize(80, 32);
    b->setOnTap(std::move(onTap));
    return b;
}

// A page: a field on top, a row of chips that the page rebuilds, a field below.
struct Page {
    quorvin::test::TestScope scope;
    QWidget window;
    QLineEdit* top;
    QWidget* chips;
    QLineEdit* bottom;

    Page() {
        ui::keepFocus();
        auto* box = new QVBoxLayout(&window);
        top = new QLineEdit(&window);
        top->setAccessibleName(QStringLiteral("Top"));
        chips = new QWidget(&window);
        new QHBoxLayout(chips);
        bottom = new QLineEdit(&window);
        bottom->setAccessibleName(QStringLiteral("Bottom"));
        box->addWidget(top);
        box->addWidget(chips);
        box->addWidget(bottom);
        window.resize(500, 300);
    }
    // Deletes every chip and makes one per label, as a screen's apply() does.
    void rebuild(const QStringList& labels) {
        for (QWidget* w : chips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
        for (const QString& l : labels) chips->layout()->addWidget(button(l, chips));
    }
    QWidget* chip(const QString& name) const {
        for (auto* t : chips->findChildren<Tappable*>())
            if (t->accessibleName() == name) return t;
        return nullptr;
    }
};

}  // namespace

class TestFocusKeeper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The focused chip is rebuilt: the focus goes to its replacement; when it
    // has none, to the first control of what replaced the row.
    void rebuiltControlGetsTheFocusBack() {
        Page p;
        p.rebuild({QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6")});
        ScreenDriver screen(&p.window);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("B5")), screen.why());

        p.rebuild({QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"), QStringLiteral("B7")});
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() == p.chip(QStringLiteral("B5")); }),
                 qPrintable(screen.focused()));

        p.rebuild({QStringLiteral("B4"), QStringLiteral("B6")});  // B5 removed
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() == p.chip(QStringLiteral("B4")); }),
                 qPrintable(screen.focused()));
        // The next Tab goes on from the row, not from the top of the window.
        QVERIFY(screen.press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), p.chip(QStringLiteral("B6")));

        p.rebuild({});  // the row emptied: the nearest control around it
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() != nullptr; }), screen.why());
        QCOMPARE(QApplication::focusWidget(), p.top);
    }

    // A control that loses its action, or is hidden, while focused.
    void inertOrHiddenControlPassesTheFocusOn() {
        Page p;
        p.rebuild({QStringLiteral("Continue")});
        ScreenDriver screen(&p.window);
        auto* go = qobject_cast<Tappable*>(p.chip(QStringLiteral("Continue")));
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Continue")), screen.why());
        go->setOnTap({});
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() != nullptr; }), screen.why());
        QVERIFY(QApplication::focusWidget() == p.top || QApplication::focusWidget() == p.bottom);

        go->setOnTap(Tappable::doNothing);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Continue")), screen.why());
        p.chips->hide();
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() != nullptr; }), screen.why());
    }

    // Focus taken away on purpose from a control that could keep it stays away.
    void focusClearedOnPurposeStaysCleared() {
        Page p;
        ScreenDriver screen(&p.window);
        p.top->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), p.top);
        p.top->clearFocus();
        QTest::qWait(20);  // checks that nothing gives the focus back
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    // A dialog opened by a chip that is rebuilt while the dialog is open: on
    // close the focus goes to the chip of the same name.
    void dialogGivesTheFocusBackToTheRebuiltOpener() {
        Page p;
        p.rebuild({QStringLiteral("Add class")});
        ScreenDriver screen(&p.window);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Add class")), screen.why());
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        col->addWidget(button(QStringLiteral("Save"), body, [&p, body] {
            p.rebuild({QStringLiteral("B5"), QStringLiteral("Add class")});
            ui::Modal::closeWith(body);
        }));
        ui::OverlayHost::of(&p.window)->showDialog(body);
        QCOMPARE(screen.focused(), QStringLiteral("button \"Save\""));
        QVERIFY(screen.press(Qt::Key_Return));
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() == p.chip(QStringLiteral("Add class")); }),
                 qPrintable(screen.focused()));
    }

    // Inside an open dialog the focus stays in the dialog.
    void focusLostInADialogStaysInTheDialog() {
        Page p;
        ScreenDriver screen(&p.window);
        p.top->setFocus(Qt::TabFocusReason);
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        auto* first = new QLineEdit(body);
        first->setAccessibleName(QStringLiteral("Amount"));
        col->addWidget(first);
        Tappable* pay = button(QStringLiteral("Pay"), body);
        col->addWidget(pay);
        ui::Modal* m = ui::OverlayHost::of(&p.window)->showDialog(body);
        pay->setFocus(Qt::TabFocusReason);
        delete pay;
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() == first; }), qPrintable(screen.focused()));
        m->close();
        QCOMPARE(QApplication::focusWidget(), p.top);
    }

    // A menu in a window of its own opens a dialog: on close the focus goes
    // back to the control that opened the menu.
    void dialogFromAMenuReturnsToTheMenuButton() {
        Page p;
        p.rebuild({QStringLiteral("Account")});
        ScreenDriver screen(&p.window);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Account")), screen.why());
        auto* menu = new QWidget(p.chip(QStringLiteral("Account")), Qt::Popup);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* entry = button(QStringLiteral("Sign Out"), menu);
        menu->resize(120, 40);
        menu->show();
        entry->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        auto* body = new QWidget;
        new QVBoxLayout(body);
        body->layout()->addWidget(button(QStringLiteral("Cancel"), body));
        ui::Modal* m = ui::OverlayHost::of(&p.window)->showDialog(body);
        menu->close();
        m->close();
        QVERIFY2(screen.waitFor([&] { return QApplication::focusWidget() == p.chip(QStringLiteral("Account")); }),
                 qPrintable(screen.focused()));
    }
};

QUORVIN_TEST(TestFocusKeeper)
#include "test_focus_keeper.moc"
