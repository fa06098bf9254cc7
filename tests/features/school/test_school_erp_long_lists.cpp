// A school of any size: the lists of the ERP screen build the rows in view,
// open at once and scroll to their end without holding the UI thread.

#include "core/ui/lazy_column.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/pages/school_erp_page.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "school_erp_fixture.h"
#include "support/stall_meter.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

namespace {

QString nameOf(int i) { return QStringLiteral("Student %1").arg(i, 5, 10, QLatin1Char('0')); }

SchoolData bigSchool(int students) {
    SchoolData d = SchoolData::sample();
    d.students = BackendJson::array();
    d.attendance = BackendJson::array();
    for (int i = 1; i <= students; ++i) {
        const std::string name = nameOf(i).toStdString();
        d.students.push_back({{"id", i}, {"name", name}, {"admission_no", "QV-" + std::to_string(i)}, {"grade", "B4"},
                              {"status", "enrolled"}});
        d.attendance.push_back({{"id", i}, {"name", name}, {"grade", "B4"}, {"status", i % 2 ? "present" : "absent"}});
    }
    return d;
}

ui::LazyColumn* rowsOf(QWidget* page) {
    for (auto* c : page->findChildren<ui::LazyColumn*>())
        if (c->isVisible()) return c;
    return nullptr;
}

}  // namespace

class TestSchoolErpLongLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 20,000 students: the first screenful shows, only the rows in view are
    // built, and the list scrolls to its last student with the UI thread
    // answering throughout.
    void twentyThousandStudentsOpenAndScroll() {
        constexpr int kStudents = 20000;
        ErpHarness h(bigSchool(kStudents));
        h.open();
        QVERIFY(h.settled(60000));

        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(h.openTab("Students"));
        QVERIFY2(h.screen->waitFor(QAccessible::StaticText, "20000 students"), h.screen->why());
        QVERIFY2(h.screen->has(QAccessible::Button, "Invoice " + nameOf(1)), h.screen->why());
        h.window.repaint();
        const qint64 openMs = clock.elapsed();
        ui::LazyColumn* rows = rowsOf(h.page);
        QVERIFY(rows);
        QCOMPARE(rows->count(), kStudents);
        const int built = int(rows->builtRows().size());
        QVERIFY2(built > 3 && built < 60, qPrintable(QString::number(built)));

        QScrollBar* bar = h.page->scaffold()->findChild<QScrollArea*>()->verticalScrollBar();
        stalls.reset();
        // A step's own UI-thread time: a shared machine stretches the wall
        // clock by what else it runs.
        double worstStep = 0;
        int steps = 0;
        // Page by page over a sampled stretch, then leaps to the end; after
        // each step the events are handled, as the loop would.
        auto scrollTo = [&](int value) {
            const double cpu = threadCpuMs();
            bar->setValue(value);
            h.window.repaint();
            QCoreApplication::processEvents();
            worstStep = std::max(worstStep, threadCpuMs() - cpu);
        };
        for (int value = 0; value < bar->maximum() && steps < 400; value += bar->pageStep(), ++steps) {
            scrollTo(value);
            if (steps == 200) value = bar->maximum() - 200 * bar->pageStep();
        }
        scrollTo(bar->maximum());
        QVERIFY2(h.screen->waitFor(QAccessible::Button, "Invoice " + nameOf(kStudents)), h.screen->why());
        QVERIFY(!h.screen->has(QAccessible::Button, "Invoice " + nameOf(1)));
        QVERIFY2(QTest::qWaitFor([&] { return rows->builtRows().size() < 60; }), "rows out of view are let go");
        const qint64 scrollStall = stalls.longestMs();
        qInfo("20000 students: first screen %lld ms, worst scroll step %.1f ms of UI-thread time, longest stall %lld ms",
              openMs, worstStep, scrollStall);
        // Minutes before. Sanitizers and a shared machine leave room over a frame.
        QVERIFY2(openMs < 2000, qPrintable(QString::number(openMs)));
        QVERIFY2(worstStep < uiBudgetMs(50), qPrintable(QString::number(worstStep)));
        QVERIFY2(scrollStall < (kSanitized ? 1000 : 250), qPrintable(QString::number(scrollStall)));

        // The last student's row acts as any other.
        QVERIFY(h.screen->click(QAccessible::Button, "Invoice " + nameOf(kStudents)));
        QVERIFY2(h.screen->waitFor(QAccessible::EditableText, "Amount (USD)"), h.screen->why());  // its dialog
    }

    // Attendance chips of rows built after scrolling show the marks as they
    // stand, including one made before the row was last in view.
    void attendanceRowsShowTheirMarksWhenBuiltAgain() {
        ErpHarness h(bigSchool(3000));
        h.open();
        QVERIFY(h.settled(60000));
        QVERIFY(h.openTab("Attendance"));
        QVERIFY2(h.screen->waitFor(QAccessible::RadioButton, nameOf(1) + " late"), h.screen->why());
        QVERIFY(h.screen->click(QAccessible::RadioButton, nameOf(1) + " late"));
        auto checked = [&](const QString& name) {
            auto* chip = qobject_cast<ErpMarkChip*>(h.screen->find(QAccessible::RadioButton, name));
            return chip && chip->isOn();
        };
        QVERIFY(checked(nameOf(1) + " late"));
        // The row holding the focus would stay built: the focus leaves it.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QScrollBar* bar = h.page->scaffold()->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY2(h.screen->waitFor(QAccessible::RadioButton, nameOf(3000) + " absent"), h.screen->why());
        QVERIFY(checked(nameOf(3000) + " absent"));
        QVERIFY(checked(nameOf(2999) + " present"));
        QVERIFY(!h.screen->has(QAccessible::RadioButton, nameOf(1) + " late"));
        bar->setValue(0);
        QVERIFY2(h.screen->waitFor(QAccessible::RadioButton, nameOf(1) + " late"), h.screen->why());
        QVERIFY(checked(nameOf(1) + " late"));
        QVERIFY(!checked(nameOf(1) + " present"));
        // Saving sends every mark, built row or not.
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        const auto sent = h.screen->waitForRequest("POST", "/school/attendance");
        QVERIFY(sent);
        const BackendJson body = BackendJson::parse(sent->body.toStdString());
        QCOMPARE(int(body.at("marks").size()), 3000);
    }
};

QUORVIN_TEST(TestSchoolErpLongLists)
#include "test_school_erp_long_lists.moc"
