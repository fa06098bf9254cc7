#include "core/theme/theme_controller.h"
#include "core/ui/fitting_scroll.h"
#include "core/ui/overlay_host.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ManualTimers;
using quorvin::test::ScreenDriver;
using ui::FittingScroll;
using ui::Modal;

namespace {

// Where the layer's panel (the surface holding its content) stands now, in the window.
QRect panelOf(const ui::Modal* m) {
    QWidget* w = m->content();
    while (w && w->parentWidget() != m) w = w->parentWidget();
    return w ? w->geometry().translated(m->pos()) : QRect();
}

struct Fixture {
    quorvin::test::TestScope scope;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    QWidget window;

    Fixture() {
        scope.provide<Timers>(timers);
        window.resize(800, 640);
    }
    Modal* sheet(QWidget* content) {
        ui::SheetOptions full;
        full.fullHeight = true;
        return ui::OverlayHost::of(&window)->showBottomSheet(content, full);
    }
};

// Content whose height is set by a child of a fixed height, as a sheet's
// column grows when what it shows changes.
struct Column {
    QWidget* content = new QWidget;
    QWidget* block = new QWidget;
    explicit Column(int height) {
        auto* box = new QVBoxLayout(content);
        box->setContentsMargins(0, 0, 0, 0);
        block->setFixedHeight(height);
        box->addWidget(block);
    }
};

}  // namespace

class TestFittingScroll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sheet is as tall as its content, follows it when it grows and
    // scrolls only once the window is too short for it.
    void sheetFollowsItsContentsHeight() {
        Fixture f;
        ScreenDriver screen(&f.window);
        Column column(200);
        auto* scroll = new FittingScroll(column.content);
        Modal* m = f.sheet(scroll);
        QVERIFY(screen.waitFor([&] { return panelOf(m).bottom() == f.window.height() - 1; }));
        QCOMPARE(panelOf(m).height(), 200);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);

        column.block->setFixedHeight(420);
        QVERIFY(screen.waitFor([&] { return panelOf(m).height() == 420; }));
        QCOMPARE(panelOf(m).bottom(), f.window.height() - 1);

        column.block->setFixedHeight(2000);
        QVERIFY(screen.waitFor([&] { return panelOf(m).height() == 640; }));
        QVERIFY(screen.waitFor([&] { return scroll->verticalScrollBar()->maximum() == 2000 - 640; }));
    }

    // Neither the view nor its content paints over the sheet: what shows
    // through is the sheet's surface, not the window's background colour.
    void sheetSurfaceShowsThrough() {
        Fixture f;
        ScreenDriver screen(&f.window);
        f.window.show();
        Column column(200);
        Modal* m = f.sheet(new FittingScroll(column.content));
        QVERIFY(screen.waitFor([&] { return panelOf(m).bottom() == f.window.height() - 1; }));
        const ThemeData& t = currentTheme();
        QVERIFY(t.colors.surface != t.scaffoldBackground);
        const QImage shot = f.window.grab().toImage();
        const QPoint inside = panelOf(m).center();
        QCOMPARE(QColor(shot.pixel(inside * shot.devicePixelRatio())).rgb(), t.colors.surface.rgb());
    }

    // A dialog's scroll view keeps at least its minimum, or all of a shorter content.
    void shrinksNoFurtherThanItsMinimum_data() {
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("least");
        QTest::newRow("tall content") << 2000 << 60 << 60;
        QTest::newRow("short content") << 30 << 60 << 30;
        QTest::newRow("sheet") << 2000 << 0 << 0;
    }
    void shrinksNoFurtherThanItsMinimum() {
        QFETCH(int, contentHeight);
        QFETCH(int, minimum);
        QFETCH(int, least);
        quorvin::test::TestScope scope;
        Column column(contentHeight);
        FittingScroll scroll(column.content, minimum);
        QCOMPARE(scroll.minimumSizeHint().height(), least);
        QCOMPARE(scroll.heightForWidth(300), contentHeight);
    }
};

QUORVIN_TEST(TestFittingScroll)
#include "test_fitting_scroll.moc"
