/*
 * Pins down the sizes and positions that the dashboard's layout widgets give their children. Most
 * tests build a widget on the heap, show it in a stack-allocated window of a chosen width, let Qt
 * process its events and then compare child geometry in pixels. The column count and the scaffold
 * padding are also checked as plain functions of a width, through data tables. Expected values are
 * worked out from the width, gaps and ratio, so a changed constant in a widget shows up here as a
 * mismatch.
 */
#include "core/session/accessibility_cubit.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::TestScope;

namespace {

// A plain tile of a grid.
QWidget* tile() {
    // A zero minimum keeps the tile from pushing back, so its measured size comes from the grid.
    auto* w = new QWidget;
    w->setMinimumSize(0, 0);
    return w;
}

QList<QWidget*> tiles(int n) {
    QList<QWidget*> out;
    for (int i = 0; i < n; ++i) out << tile();
    return out;
}

// Lays `w` out at `width` in a window, as tall as it asks to be.
void layOut(QWidget& window, QWidget* w, int width) {
    // Adding `w` to the layout makes `window` its parent, so the caller's stack window deletes it.
    // Call this once per window, since a widget holds only one top-level layout.
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(w);
    // The stretch takes the spare part of the 2000 pixels; without it `w` could be drawn out to
    // the full height and the height checks would mean nothing.
    box->addStretch(1);
    window.resize(width, 2000);
    window.show();
    QCoreApplication::processEvents();
    box->activate();
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in `_data` feeds its rows to the slot
// of the same name without the suffix.
class TestDashLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void autoGridColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minTile");
        QTest::addColumn<int>("columns");
        // The count is the width over the least tile width, rounded down and kept within 1 to 6:
        // 1000 / 230 is 4.35, giving 4. Gaps are not counted, so 460 gives 2 although a 16-pixel
        // gap leaves each tile under 230.
        QTest::newRow("1000 / 230") << 1000.0 << 230.0 << 4;
        QTest::newRow("459 / 230") << 459.0 << 230.0 << 1;
        QTest::newRow("460 / 230") << 460.0 << 230.0 << 2;
        QTest::newRow("2000 / 230 is held at 6") << 2000.0 << 230.0 << 6;
        QTest::newRow("narrower than a tile") << 100.0 << 230.0 << 1;
        QTest::newRow("zero width") << 0.0 << 230.0 << 1;
        QTest::newRow("seven tiles wide") << 1610.0 << 230.0 << 6;
        QTest::newRow("340 tiles") << 1020.0 << 340.0 << 3;
        // A least width of zero has no usable quotient, and one column is expected.
        QTest::newRow("no least width") << 800.0 << 0.0 << 1;
    }
    void autoGridColumns() {
        QFETCH(double, width);
        QFETCH(double, minTile);
        QFETCH(int, columns);
        QCOMPARE(DashAutoGrid::columnsFor(width, minTile), columns);
    }

    // Tiles share the width less the 16-pixel gaps, as high as the ratio says,
    // whatever spacing the screen passed; the grid is as tall as its rows.
    void autoGridTilesAndRows() {
        // Declared before the window, so the window and its widgets are destroyed while the scope
        // still exists.
        TestScope scope;
        QWidget window;
        auto* grid = new DashAutoGrid(tiles(5), 230, 2.0, 40);
        layOut(window, grid, 1000);
        QCOMPARE(grid->columns(), 4);
        QWidget* first = grid->grid()->itemAt(0)->widget();
        QWidget* second = grid->grid()->itemAt(1)->widget();
        QWidget* fifth = grid->grid()->itemAt(4)->widget();
        // (1000 - 48) / 4 gives 238, and the ratio 2.0 makes the tile 119 high. Two rows and one
        // gap then come to 254.
        QCOMPARE(first->width(), (1000 - 3 * 16) / 4);
        QCOMPARE(first->height(), first->width() / 2);
        // QRect's `bottom()` and `right()` name the last pixel inside, hence the corrections by
        // one here and below.
        QCOMPARE(grid->height(), fifth->geometry().bottom() + 1);
        QCOMPARE(second->x() - first->geometry().right() - 1, 16);
        QCOMPARE(fifth->x(), 0);  // the second row starts at the left
        QCOMPARE(fifth->y() - first->geometry().bottom() - 1, 16);
    }

    void emptyAutoGridTakesNoHeight() {
        TestScope scope;
        QWidget window;
        auto* grid = new DashAutoGrid({}, 230, 2.4);
        layOut(window, grid, 800);
        QCOMPARE(grid->height(), 0);
        QCOMPARE(grid->heightForWidth(800), 0);
    }

    // A grid at seven times the least width shows six wider tiles.
    void sixColumnsOfWiderTiles() {
        TestScope scope;
        QWidget window;
        // 700 / 100 would be seven columns, but the limit of six leaves (700 - 5 * 16) / 6, about
        // 103 pixels a tile. That is not a whole number, so the height check allows one pixel.
        auto* grid = new DashAutoGrid(tiles(6), 100, 1.0);
        layOut(window, grid, 700);
        QCOMPARE(grid->columns(), 6);
        QWidget* tile = grid->grid()->itemAt(0)->widget();
        QVERIFY(tile->width() > 100);
        QVERIFY(std::abs(grid->height() - tile->height()) <= 1);  // one row
    }

    // At a large text scale a statistic card keeps its text whole: the tile
    // grows instead of cutting it; at 1.0 the ratio holds.
    void tilesGrowOnlyWhenTheirContentNeedsIt() {
        TestScope scope;
        QWidget window;
        QList<QWidget*> cards;
        for (int i = 0; i < 2; ++i)
            cards << new DashStatCard({QStringLiteral("groups_rounded"), dash::accent,
                                       QStringLiteral("Marketplace Earnings and more"), QStringLiteral("$0"), QString(),
                                       false, QStringLiteral("vs last month"), std::vector<double>(7, 0.0)});
        auto* grid = new DashColumnsGrid(cards, 2, 1.32);
        layOut(window, grid, 360);
        auto* card = static_cast<DashStatCard*>(cards.first());
        QVERIFY(std::abs(card->height() - card->width() / 1.32) <= 1.0);

        AccessibilityCubit::instance().setTextScale(1.4);
        // The new scale reaches the geometry through queued layout events, so they must run before
        // anything is measured.
        QCoreApplication::processEvents();
        window.layout()->activate();
        const int needed = card->layout()->totalMinimumHeightForWidth(card->width());
        QVERIFY(card->height() >= needed);
        // Its caption and its whole label stand inside the card.
        auto text = [&](const QString& t) {
            // Matches the exact text and yields null when no label has it; the QVERIFY below stops
            // the test before a null is used.
            for (auto* l : card->findChildren<ui::Label*>())
                if (l->text() == t) return l;
            return static_cast<ui::Label*>(nullptr);
        };
        ui::Label* caption = text(QStringLiteral("vs last month"));
        ui::Label* label = text(QStringLiteral("Marketplace Earnings and more"));
        QVERIFY(caption && label);
        // Maps the caption's lower edge into the card's coordinates, which holds however deeply
        // the caption is nested.
        QVERIFY(caption->mapTo(card, QPoint(0, caption->height())).y() <= card->height());
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    }

    void scaffoldPadding_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QMargins>("padding");
        // Margins run left, top, right, bottom. The rows at 899 and 900 fix the exact switching
        // point.
        QTest::newRow("900 is wide") << 900 << QMargins(28, 22, 28, 28);
        QTest::newRow("1400") << 1400 << QMargins(28, 22, 28, 28);
        QTest::newRow("899 is narrow") << 899 << QMargins(16, 18, 16, 28);
        QTest::newRow("360") << 360 << QMargins(16, 18, 16, 28);
    }
    // The frame pads by its own width, not the window's.
    void scaffoldPadding() {
        QFETCH(int, width);
        QFETCH(QMargins, padding);
        TestScope scope;
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* side = new QWidget;
        // The fixed neighbour makes the window 300 wider than the frame: at 899 the window is
        // 1199, so padding chosen from the window's width would come out wide and fail.
        side->setFixedWidth(300);
        auto* first = new QWidget;
        first->setFixedHeight(40);
        auto* frame = new DashScaffold({first});
        row->addWidget(side);
        row->addWidget(frame);
        window.resize(width + 300, 600);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(frame->width(), width);
        QCOMPARE(frame->padding(), padding);
        QCOMPARE(DashScaffold::paddingFor(width), padding);
        // Without an action the first child starts right below the top padding.
        QCOMPARE(first->pos(), QPoint(padding.left(), padding.top()));
    }

    void scaffoldActionStandsRightAlignedAboveTheChildren() {
        TestScope scope;
        QWidget window;
        auto* first = new QWidget;
        first->setFixedHeight(40);
        auto* action = new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("New Assignment"));
        auto* frame = new DashScaffold({first}, action);
        layOut(window, frame, 1000);
        window.resize(1000, 600);
        QCoreApplication::processEvents();
        QWidget* content = first->parentWidget();  // the scrolled column
        // Measured against the column rather than the window's 1000, so the check holds even if a
        // scroll bar takes some width.
        QCOMPARE(action->geometry().right(), content->width() - 28 - 1);
        QCOMPARE(action->y(), 22);
        QCOMPARE(first->y(), action->geometry().bottom() + 1 + 18);
        QCOMPARE(first->width(), content->width() - 56);
    }

    // Panels share the width by their factors and all take the tallest height.
    void ratioRowSharesWidthAndHeight() {
        TestScope scope;
        QWidget window;
        auto* a = new QWidget;
        // Far lower than the card beside it, so equal heights can only come from the row
        // stretching this panel.
        a->setMinimumHeight(10);
        auto* b = new DashCard(new DashEmptyState(QStringLiteral("search_rounded"), QStringLiteral("Nothing"),
                                                  QStringLiteral("Nothing here yet.")));
        auto* row = new DashRatioRow({a, b}, {3, 2}, 20, 0);
        layOut(window, row, 1020);
        // 1020 less the gap of 20 leaves 1000, split 3 to 2.
        QCOMPARE(a->width(), 600);
        QCOMPARE(b->width(), 400);
        QCOMPARE(b->x() - a->geometry().right() - 1, 20);
        QCOMPARE(a->height(), b->height());
        QVERIFY(b->height() >= b->heightForWidth(400));
        DashRatioRow band({new QWidget, new QWidget, new QWidget}, {5, 4, 3}, 20, 360);
        // Two gaps leave 1200 for 12 parts of 100 each. The parentheses keep the macro from
        // splitting the list at its commas. This row is never shown; only its arithmetic is asked
        // for.
        QCOMPARE(band.ratio()->widthsFor(1240), (std::vector<int>{500, 400, 300}));
        QCOMPARE(band.heightForWidth(1240), 360);
    }
};

// The `.moc` include below is needed because a Q_OBJECT class defined in a source file has its
// meta-object code generated there.
QUORVIN_TEST(TestDashLayout)
#include "test_dash_layout.moc"
