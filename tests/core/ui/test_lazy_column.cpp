#include "core/ui/lazy_column.h"
#include "support/screen_driver.h"
#include "support/stall_meter.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <map>

using quorvin::test::ScreenDriver;
using ui::LazyColumn;

namespace {

// A row: a button named "Open <index>", `height` tall.
QWidget* buttonRow(int index, int height) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(QStringLiteral("Open %1").arg(index), row);
    button->setFixedHeight(height);
    button->setFocusPolicy(Qt::StrongFocus);
    box->addWidget(button);
    return row;
}

// A page that scrolls: a "Top" button, the rows, a "Bottom" button.
struct Page {
    QScrollArea area;
    QWidget* content;
    QPushButton* top;
    LazyColumn* rows;
    QPushButton* bottom;

    explicit Page(int count, std::function<int(int)> heightOf = [](int) { return 30; }) {
        content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setSpacing(0);
        col->setContentsMargins(0, 0, 0, 0);
        top = new QPushButton(QStringLiteral("Top"), content);
        top->setFocusPolicy(Qt::StrongFocus);
        rows = new LazyColumn(content);
        bottom = new QPushButton(QStringLiteral("Bottom"), content);
        bottom->setFocusPolicy(Qt::StrongFocus);
        col->addWidget(top);
        col->addWidget(rows);
        col->addWidget(bottom);
        rows->setGap(2);
        rows->setRows(count, [heightOf](int i) { return buttonRow(i, heightOf(i)); });
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(400, 600);
        area.show();
        (void)QTest::qWaitForWindowExposed(&area);
        // The page lays itself out again once the first rows told their height.
        (void)QTest::qWaitFor([this] { return rows->y() == top->height() && content->height() >= rows->height(); });
    }
    QScrollBar* bar() const { return area.verticalScrollBar(); }
    // The rows that lie at least partly in the viewport.
    QList<int> inView() const {
        QList<int> out;
        const QRect view(QPoint(0, bar()->value()), area.viewport()->size());
        for (int i : rows->builtRows()) {
            const QRect r = rows->rowRect(i).translated(rows->pos());
            if (r.intersects(view)) out << i;
        }
        return out;
    }
};

}  // namespace

class TestLazyColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 100,000 rows: a screenful (and a margin) is built, the column is as
    // tall as all of them, and every row in view exists wherever it scrolls.
    void buildsWhatShows() {
        Page page(100000);
        QCOMPARE(page.rows->height(), 100000 * 30 + 99999 * 2);
        const auto built = page.rows->builtRows();
        QVERIFY2(built.size() > 10 && built.size() < 60, qPrintable(QString::number(built.size())));
        QCOMPARE(built.front(), 0);
        ScreenDriver screen(&page.area);
        QVERIFY2(screen.has(QAccessible::Button, "Open 0"), screen.why());
        QVERIFY(!screen.has(QAccessible::Button, "Open 5000"));

        for (int value : {page.bar()->maximum() / 2, page.bar()->maximum(), 1234567, 0}) {
            page.bar()->setValue(value);
            const int first = (value - page.rows->y()) / 32;
            for (int i = std::max(0, first); i < std::max(0, first) + 18 && i < 100000; ++i)
                QVERIFY2(page.rows->rowWidget(i), qPrintable(QStringLiteral("row %1 at %2").arg(i).arg(value)));
            QVERIFY(page.rows->builtRows().size() < 60);
        }
        QVERIFY(screen.has(QAccessible::Button, "Open 0"));
        page.bar()->setValue(page.bar()->maximum());
        QVERIFY(page.rows->rowWidget(99999));
        QCOMPARE(page.rows->rowWidget(99999)->geometry(), page.rows->rowRect(99999));
        QCOMPARE(page.rows->rowRect(99999).bottom() + 1, page.rows->height());
        // Rows let go are deleted, not kept.
        QTRY_COMPARE(page.rows->findChildren<QPushButton*>().size(), qsizetype(page.rows->builtRows().size()));
    }

    // Rows of differing heights take their own once built; the rows after
    // them follow without gaps or overlaps.
    void rowsKeepTheirOwnHeights() {
        Page page(500, [](int i) { return 20 + (i % 4) * 15; });
        for (int value = 0; value <= page.bar()->maximum(); value += 97) {
            page.bar()->setValue(value);
            const auto built = page.rows->builtRows();
            for (size_t k = 0; k < built.size(); ++k) {
                QWidget* w = page.rows->rowWidget(built[k]);
                QCOMPARE(w->height(), 20 + (built[k] % 4) * 15);
                if (k > 0 && built[k] == built[k - 1] + 1)
                    QCOMPARE(w->y(), page.rows->rowWidget(built[k - 1])->geometry().bottom() + 1 + 2);
            }
        }
        // Each leap to the end measures the rows it reaches; the end settles.
        QTRY_VERIFY([&] {
            page.bar()->setValue(page.bar()->maximum());
            return page.inView().contains(499);
        }());
    }

    // A row far above the view that takes a new height moves the rows after
    // it by exactly that much, keeps the rows before it, and leaves the rows
    // in view built as they were: same widgets, back to back, each where
    // the column says it is.
    void aFarHeightChangeShiftsOnlyWhatFollows() {
        Page page(100000);
        QWidget* far = page.rows->rowWidget(2);
        auto* button = far->findChild<QPushButton*>();
        button->setFocus(Qt::TabFocusReason);  // stays built while scrolled away
        page.bar()->setValue(page.bar()->maximum() / 2);
        const QList<int> shown = page.inView();
        QVERIFY(shown.size() > 5);
        std::map<int, QWidget*> before;
        std::map<int, int> tops;
        for (int i : shown) {
            before[i] = page.rows->rowWidget(i);
            tops[i] = page.rows->rowRect(i).top();
        }
        const int firstTop = page.rows->rowRect(1).top();
        const int height = page.rows->height();

        button->setFixedHeight(30 + 17);
        QTRY_COMPARE(page.rows->rowRect(2).height(), 47);
        QCOMPARE(page.rows->rowRect(1).top(), firstTop);
        QCOMPARE(page.rows->height(), height + 17);
        QCOMPARE(page.rows->rowWidget(2)->geometry(), page.rows->rowRect(2));
        for (int i : shown) {
            QCOMPARE(page.rows->rowWidget(i), before[i]);
            QCOMPARE(page.rows->rowRect(i).top(), tops[i] + 17);
            QCOMPARE(before[i]->geometry(), page.rows->rowRect(i));
            if (i > shown.front()) QCOMPARE(before[i]->y(), page.rows->rowRect(i - 1).bottom() + 1 + 2);
        }
        // A leap lands on the row the offsets say is there.
        for (int index : {0, 3, 49999, 99999}) {
            const QRect r = page.rows->rowRect(index);
            page.bar()->setValue(std::min(page.bar()->maximum(), page.rows->y() + r.top()));
            QVERIFY2(page.inView().contains(index), qPrintable(QString::number(index)));
        }
    }

    // Tab walks the rows in order, each coming into view, and leaves the list
    // for what follows it; Shift+Tab walks back.
    void tabWalksTheRows() {
        Page page(40);
        ScreenDriver screen(&page.area);
        page.top->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 40; ++i) {
            QVERIFY(screen.press(Qt::Key_Tab));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QCOMPARE(focus->accessibleName().isEmpty() ? static_cast<QPushButton*>(focus)->text() : focus->accessibleName(),
                     QStringLiteral("Open %1").arg(i));
            QVERIFY2(page.inView().contains(i), qPrintable(QStringLiteral("row %1 not in view").arg(i)));
        }
        QVERIFY(screen.press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), page.bottom);
        QVERIFY(screen.press(Qt::Key_Backtab));
        QCOMPARE(static_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Open 39"));
        for (int i = 38; i >= 0; --i) {
            QVERIFY(screen.press(Qt::Key_Backtab));
            QCOMPARE(static_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Open %1").arg(i));
        }
        QVERIFY(screen.press(Qt::Key_Backtab));
        QCOMPARE(QApplication::focusWidget(), page.top);
    }

    // The row with the focus stays while scrolled away; Tab from it brings it
    // back and goes on to the next row.
    void theFocusedRowStays() {
        Page page(2000);
        QWidget* row = page.rows->rowWidget(3);
        QVERIFY(row);
        auto* button = row->findChild<QPushButton*>();
        button->setFocus(Qt::TabFocusReason);
        page.bar()->setValue(page.bar()->maximum());
        QCOMPARE(page.rows->rowWidget(3), row);
        QVERIFY(button->hasFocus());
        ScreenDriver screen(&page.area);
        QVERIFY(screen.press(Qt::Key_Tab));
        QCOMPARE(static_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Open 4"));
        QVERIFY(page.inView().contains(4));
    }

    // New rows replace the old ones at once; none of the old is left.
    void newRowsReplaceTheOld() {
        Page page(1000);
        page.bar()->setValue(page.bar()->maximum() / 2);
        page.rows->setRows(3, [](int i) { return buttonRow(100 + i, 30); });
        QCOMPARE(page.rows->count(), 3);
        QTRY_COMPARE(page.rows->height(), 3 * 30 + 2 * 2);
        ScreenDriver screen(&page.area);
        QTRY_VERIFY2(screen.has(QAccessible::Button, "Open 100"), screen.why());
        QVERIFY(screen.has(QAccessible::Button, "Open 102"));
        QTRY_COMPARE(page.rows->findChildren<QPushButton*>().size(), 3);
        page.rows->setRows(0, {});
        QCOMPARE(page.rows->height(), 0);
    }

    // A wider column measures its rows again: text that wrapped on two lines
    // takes one.
    void aNewWidthMeasuresAgain() {
        QScrollArea area;
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        auto* rows = new LazyColumn(content);
        col->addWidget(rows);
        col->addStretch(1);
        rows->setRows(200, [](int) {
            auto* l = new QLabel(QStringLiteral("words ").repeated(20));
            l->setWordWrap(true);
            return l;
        });
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(200, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const int narrow = rows->rowWidget(0)->height();
        area.resize(1400, 400);
        QTRY_VERIFY(rows->rowWidget(0) && rows->rowWidget(0)->height() < narrow);
        QCOMPARE(rows->rowWidget(1)->y(), rows->rowWidget(0)->height());
    }

    // Scrolling the whole length of 100,000 rows keeps every step short:
    // the UI thread's own time for a step, since a shared machine delays
    // the wall clock by what else it runs.
    void scrollingIsShort() {
        Page page(100000);
        double worst = 0;
        qint64 worstWall = 0;
        for (int value = 0, n = 0; n < 300; value += page.bar()->pageStep() * 37, ++n) {
            QElapsedTimer wall;
            wall.start();
            const double cpu = quorvin::test::threadCpuMs();
            page.bar()->setValue(value % page.bar()->maximum());
            page.area.repaint();
            // The rows let go are deleted as the event loop would after a step.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            worst = std::max(worst, quorvin::test::threadCpuMs() - cpu);
            worstWall = std::max(worstWall, wall.elapsed());
        }
        qInfo("100000 rows: worst scroll step %.1f ms of UI-thread time, %lld ms of wall time", worst, worstWall);
        QVERIFY2(worst < quorvin::test::uiBudgetMs(50), qPrintable(QString::number(worst)));
    }
};

QUORVIN_TEST(TestLazyColumn)
#include "test_lazy_column.moc"
