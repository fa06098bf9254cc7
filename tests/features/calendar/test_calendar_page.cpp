#include "core/app/quorvin_app.h"
#include "core/ui/label.h"
#include "features/calendar/presentation/pages/calendar_page.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QAccessibleInterface>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The day cells as a screen reader meets them, in reading order.
QList<QWidget*> dayCells(QWidget* page) {
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        if (i && i->role() == QAccessible::Cell) out << w;
    }
    return out;
}

QAccessibleInterface* about(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// The colour painted where a cell's event dot goes: on the vertical centre
// line, below the middle of the number.
bool hasDotOf(QWidget* cell, const QColor& colour) {
    const QImage img = cell->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    const int x = int(cell->width() / 2.0 * dpr);
    for (int y = int(cell->height() * 0.55 * dpr); y < img.height(); ++y) {
        const QColor c = img.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
            std::abs(c.blue() - colour.blue()) < 24)
            return true;
    }
    return false;
}

}  // namespace

class TestCalendarPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // June 2026 whatever the clock says: 30 days from a Monday, the 25th
    // highlighted, marks under the 25th to the 28th only.
    void fixedMonthWhateverTheDate_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("inside the month") << QDateTime(QDate(2026, 6, 10), QTime(9, 0));
        QTest::newRow("another year") << QDateTime(QDate(2031, 1, 31), QTime(23, 59));
        QTest::newRow("the day before") << QDateTime(QDate(2026, 6, 24), QTime(12, 0));
    }
    void fixedMonthWhateverTheDate() {
        QFETCH(QDateTime, now);
        TestScope scope;
        scope.provide<Clock>(std::make_shared<FixedClock>(now));
        auto* page = new CalendarPage;
        PageWindow w(page, 1440, 1400);
        ScreenDriver screen(&w.window());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("June 2026")));

        const QList<QWidget*> cells = dayCells(page);
        QCOMPARE(cells.size(), 30);
        for (int i = 0; i < 30; ++i) {
            const int day = i + 1;
            QAccessibleInterface* a = about(cells[i]);
            QCOMPARE(a->text(QAccessible::Name), QString::number(day));
            QCOMPARE(a->state().selected, day == 25);
            QCOMPARE(a->text(QAccessible::Description),
                     day >= 25 && day <= 28 ? QStringLiteral("Has events") : QString());
        }
        // Seven columns from Monday: the 1st under "Mon", the 8th starts row
        // two, the 29th and 30th alone in row five.
        QWidget* mon = screen.find(QAccessible::StaticText, QStringLiteral("Mon"));
        QWidget* sun = screen.find(QAccessible::StaticText, QStringLiteral("Sun"));
        QCOMPARE(w.inPage(cells[0]).center().x(), w.inPage(mon).center().x());
        QCOMPARE(w.inPage(cells[6]).center().x(), w.inPage(sun).center().x());
        QCOMPARE(cells[7]->x(), cells[0]->x());
        QVERIFY(cells[7]->y() > cells[6]->y());
        QCOMPARE(cells[28]->x(), cells[0]->x());
        QCOMPARE(cells[29]->y(), cells[28]->y());
        // Five rows at an even pitch (whole pixels: within one).
        QVERIFY(std::abs(cells[28]->y() - (cells[0]->y() + 4 * (cells[7]->y() - cells[0]->y()))) <= 1);
        // Width 1.1 times the height.
        QVERIFY(std::abs(cells[0]->width() / double(cells[0]->height()) - 1.1) < 0.03);

        // The marks as drawn: white on the highlighted 25th, blue under 26 to 28.
        const QColor blue(0xFF2D4FFF);
        QVERIFY(hasDotOf(cells[24], Qt::white));
        for (int day : {26, 27, 28}) QVERIFY2(hasDotOf(cells[day - 1], blue), qPrintable(QString::number(day)));
        for (int day : {1, 24, 29, 30}) QVERIFY2(!hasDotOf(cells[day - 1], blue), qPrintable(QString::number(day)));
    }

    // The month and the events share a row, top-aligned, from 900 of their
    // block's width (three parts to two); below it they stack.
    void cardsByTheBlocksWidth_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("block 900") << 900 + 56 << true;
        QTest::newRow("block 899") << 899 + 56 << false;
        QTest::newRow("narrow window") << 420 << false;
    }
    void cardsByTheBlocksWidth() {
        QFETCH(int, pageWidth);
        QFETCH(bool, sideBySide);
        TestScope scope;
        auto* page = new CalendarPage;
        PageWindow w(page, pageWidth, 2000);
        auto* block = page->findChild<DashBreakpointRow*>();
        QCOMPARE(block->width(), pageWidth - (pageWidth >= 900 ? 56 : 32));
        // The two cards, in the order they stand in.
        const QList<QWidget*> panels = block->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.size(), 2);
        QWidget* month = panels[0];
        QWidget* agenda = panels[1];
        if (sideBySide) {
            QCOMPARE(agenda->y(), month->y());
            QVERIFY(agenda->height() < month->height());
            QVERIFY(std::abs(month->width() - 3 * agenda->width() / 2) <= 2);
        } else {
            QCOMPARE(agenda->x(), month->x());
            QCOMPARE(agenda->width(), month->width());
            QVERIFY(agenda->y() > month->geometry().bottom());
        }
    }

    // A long title keeps one line and is cut in a narrow window.
    void longTitleCutWhenNarrow() {
        TestScope scope;
        auto* page = new CalendarPage;
        PageWindow w(page, 280, 1600);
        const QString title = QStringLiteral("Assignment Due: Algebra Quiz");
        for (ui::Label* l : page->findChildren<ui::Label*>()) {
            if (l->text() != title) continue;
            const QStringList lines = l->shownLines();
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
            return;
        }
        QFAIL("title not found");
    }
};

QUORVIN_TEST(TestCalendarPage)
#include "test_calendar_page.moc"
