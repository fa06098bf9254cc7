#include "core/ui/wheel.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// One notch over the middle of `target`; whether `target` kept the event
// (an event left unaccepted goes on to the parents: the page scrolls).
bool wheel(QWidget* target, QPoint angle) {
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
}

const QPoint down(0, -120);
const QPoint sideways(-120, 0);

// The scroll area of a chip row: the kit's own, or the row itself.
QAbstractScrollArea* scrollerOf(QWidget* row) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(row)) return area;
    return row->findChild<QAbstractScrollArea*>();
}

}  // namespace

class TestWheel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A drop-down the pointer passes over leaves its entry alone and gives
    // the notch to the page; with the keyboard focus it steps as before.
    void dropDownsStepOnlyWithTheFocus_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << "plain";
        QTest::newRow("admin kit") << "admin";
        QTest::newRow("school ERP (admin kit inside)") << "erp";
    }
    void dropDownsStepOnlyWithTheFocus() {
        QFETCH(QString, kind);
        quorvin::test::TestScope scope;
        QWidget window;
        auto* col = new QVBoxLayout(&window);
        auto* before = new QComboBox;
        col->addWidget(before);
        const QStringList options{"One", "Two", "Three"};
        QComboBox* box = nullptr;
        if (kind == QLatin1String("plain")) {
            box = new QComboBox;
            box->addItems(options);
            ui::wheelOnlyWhenFocused(box);
            col->addWidget(box);
        } else if (kind == QLatin1String("admin")) {
            box = new AdminDropdown(options, QStringLiteral("Choice"));
            col->addWidget(box);
        } else {
            auto* erp = new ErpDropDown(QStringLiteral("Choice"), options);
            col->addWidget(erp);
            box = erp->combo();
        }
        QVERIFY(box);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QCOMPARE(box->currentIndex(), 0);

        // The wheel neither takes the focus nor changes the entry.
        QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!wheel(box, down));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!box->hasFocus());

        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        QVERIFY(wheel(box, down));
        QCOMPARE(box->currentIndex(), 1);
    }

    // A chip row moves sideways only by a sideways wheel; a vertical notch
    // goes on to the page, also where the row could still scroll.
    void chipRowsLeaveTheVerticalWheelToThePage_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dashboard filter chips") << "dash";
        QTest::newRow("school ERP tabs") << "erp";
    }
    void chipRowsLeaveTheVerticalWheelToThePage() {
        QFETCH(QString, kind);
        quorvin::test::TestScope scope;
        QWidget window;
        auto* col = new QVBoxLayout(&window);
        QStringList labels;
        for (int i = 0; i < 14; ++i) labels << QStringLiteral("Category number %1").arg(i + 1);
        QWidget* row = nullptr;
        if (kind == QLatin1String("dash")) {
            row = new DashFilterChips(labels);
        } else {
            QList<ErpTabPill*> pills;
            for (const QString& l : labels) pills << new ErpTabPill(l, [] {});
            row = new ErpTabRow(pills);
        }
        col->addWidget(row);
        window.resize(360, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAbstractScrollArea* area = scrollerOf(row);
        QVERIFY(area);
        QScrollBar* bar = area->horizontalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the row is wider than its window");

        QVERIFY(!wheel(area->viewport(), down));
        QCOMPARE(bar->value(), 0);

        QVERIFY(wheel(area->viewport(), sideways));
        QVERIFY(bar->value() > 0);
    }
};

QUORVIN_TEST(TestWheel)
#include "test_wheel.moc"
