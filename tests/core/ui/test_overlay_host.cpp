/*
 * Drives snack bars, dialogs, bottom sheets and drawers over one small window and checks what a
 * user or a screen reader would find there. Test bodies build a fresh Fixture, which swaps in
 * manual timers before the window's host is first asked for, so a snack bar's lifetime passes when
 * a test advances the clock. Input goes through ScreenDriver, and results are read from the
 * accessibility tree, from widget geometry or from the answer callback given to showDialog.
 * Sliding panels, focus changes and the destruction of closed layers are waited for, since they
 * need not be finished when the call returns.
 */
#include "core/theme/theme_controller.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"
#include "core/ui/theme_values.h"
#include "core/ui/ui_helpers.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QMap>
#include <QPointer>

#include <functional>
#include <QVBoxLayout>
#include <cmath>
#include <QtTest>

using quorvin::test::ManualTimers;
using quorvin::test::ScreenDriver;
using quorvin::test::shownSnack;
using quorvin::test::shownSnackText;
using ui::Modal;
using ui::OverlayHost;

namespace {

// Where the layer's panel (the surface holding its content) stands now, in the window.
QRect panelOf(const ui::Modal* m) {
    // Climbs from the content to the ancestor that is a direct child of the layer. If the content
    // is not inside the layer, the climb runs out of parents and the result is an empty rectangle.
    QWidget* w = m->content();
    while (w && w->parentWidget() != m) w = w->parentWidget();
    return w ? w->geometry().translated(m->pos()) : QRect();
}

// Members are destroyed in reverse order, so the window and the layers in it go first, while the
// timers and the scope that provides them still exist.
struct Fixture {
    quorvin::test::TestScope scope;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    QWidget window;
    QLineEdit* field;

    Fixture() {
        // Must come before the first host() call, so that the host finds the manual clock rather
        // than a real one.
        scope.provide<Timers>(timers);
        auto* box = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        field->setAccessibleName(QStringLiteral("Page field"));
        box->addWidget(field);
        // The stretch keeps the field at the top, away from the bottom edge where snack bars
        // appear; a widget added later lands below it, at the bottom.
        box->addStretch();
        // The size is behind many numbers below: 800 leaves room beside a 640-wide sheet, and 640
        // is the height that sheets and drawers are measured against.
        window.resize(800, 640);
    }
    OverlayHost& host() { return *OverlayHost::of(field); }
};

// A dialog body: a field and two buttons that close it with an answer.
QWidget* dialogBody() {
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    auto* name = new QLineEdit(body);
    name->setAccessibleName(QStringLiteral("Name"));
    box->addWidget(name);
    // Creation order is also the Tab order: Name, Cancel, Save. The focus test counts its key
    // presses by it.
    for (const QString& label : {QStringLiteral("Cancel"), QStringLiteral("Save")}) {
        auto* b = new ui::Tappable(body);
        b->setAccessibleName(label);
        b->setMinimumSize(80, 36);
        // Save answers true and Cancel false. Both are valid variants, which sets them apart from
        // the invalid one that a dismissed dialog reports. The button passes itself, so the body
        // needs no pointer to its layer.
        b->setOnTap([b, label] { Modal::closeWith(b, label == QLatin1String("Save")); });
        box->addWidget(b);
    }
    return body;
}

// The dialogs, sheets and drawers in the window's accessibility tree, by
// name: whether each says it is the active one; hidden ones too when `all`.
QMap<QString, bool> layersInTree(QWidget* window, bool all = false) {
    // Keyed by name, so two layers with the same name would show up as one entry; tests that open
    // several give them different names.
    QMap<QString, bool> out;
    // A std::function held by reference, because a lambda cannot call itself by its own name.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        if (!i) return;
        if (i->role() == QAccessible::Dialog && (all || !i->state().invisible))
            out[i->text(QAccessible::Name)] = i->state().active;
        // Children are walked even below a skipped or matching node, so a layer nested anywhere in
        // the tree is found.
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return out;
}

// Content of a fixed height.
QWidget* block(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table that
// the slot of the same name reads with QFETCH, once per row.
class TestOverlayHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showSnackClearsTheShownAndTheQueued() {
        Fixture f;
        ScreenDriver screen(&f.window);
        OverlayHost& host = f.host();
        host.enqueueSnack(QStringLiteral("First"));
        host.enqueueSnack(QStringLiteral("Second"));
        host.enqueueSnack(QStringLiteral("Third"));
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("First"));
        // The queued ones follow in order.
        f.timers->advance(4000);
        // "First" has used up its 4000 ms, and "Third" is still waiting, so the next call has both
        // a shown bar and a queue to clear.
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Second"));

        showSnack(f.field, QStringLiteral("Withdrawal request started"));
        showSnack(f.field, QStringLiteral("Saved <b>&</b> done"));
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Saved <b>&</b> done"));
        // A screen reader reads it as an alert, as typed.
        QVERIFY2(screen.has(QAccessible::AlertMessage, QStringLiteral("Saved <b>&</b> done")), screen.why());
        QVERIFY(!screen.has(QAccessible::AlertMessage, QStringLiteral("Withdrawal request started")));
        QCOMPARE(shownSnack(&f.window)->background(), currentTheme().snackBar.background);

        // The clock stood at 4000 when the last bar appeared. It is still up at 7999 and gone at
        // 8000, so its time counts from its own showing.
        f.timers->advance(3999);
        QVERIFY(shownSnack(&f.window));
        // Gone, and neither "Third" nor a replaced one comes after it.
        f.timers->advance(1);
        QVERIFY(!shownSnack(&f.window));
    }

    void enqueueWaitsForTheShownOne() {
        Fixture f;
        OverlayHost& host = f.host();
        showSnack(f.field, QStringLiteral("Saved"));
        f.timers->advance(1000);
        // Queued at 1000 ms, when "Saved" has 3000 left. Advancing by just that brings this one
        // up, so queueing neither cuts short nor extends the bar on show.
        host.enqueueSnack(QStringLiteral("Device released"), {palette::green, 4000});
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Saved"));
        f.timers->advance(3000);
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Device released"));
        QCOMPARE(shownSnack(&f.window)->background(), QColor(0xFF00C853));
        f.timers->advance(4000);
        QVERIFY(!shownSnack(&f.window));
    }

    void colourAndDurationOfTheirOwn() {
        Fixture f;
        OverlayHost& host = f.host();
        host.showSnack(QStringLiteral("Test SMS sent."), {palette::amber, 6000});
        QCOMPARE(shownSnack(&f.window)->background(), QColor(0xFFFFB300));
        // Still being there at 5999 rules out the 4000 ms that bars without a duration of their
        // own get.
        f.timers->advance(5999);
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Test SMS sent."));
        f.timers->advance(1);
        QVERIFY(!shownSnack(&f.window));
        // Floating: inset from the window's sides and bottom.
        host.showSnack(QStringLiteral("x"));
        // QRect's right() and bottom() are inclusive: in a window 800 wide the last column is 799,
        // so the strict comparisons demand at least one free pixel.
        const QRect g = shownSnack(&f.window)->geometry();
        QVERIFY(g.left() > 0 && g.right() < f.window.width() - 1 && g.bottom() < f.window.height() - 1);
    }

    void snackTextReadsOnEveryColour_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("keepsItsColour");
        // An invalid colour stands for "none given": the option is then left unset and the bar
        // takes the theme's background.
        QTest::newRow("theme's own") << QColor() << true;
        QTest::newRow("amber") << QColor(0xFFFFB300) << true;
        QTest::newRow("green") << QColor(0xFF00C853) << true;
        QTest::newRow("teal") << QColor(0xFF16C784) << true;
        QTest::newRow("red, a little darker") << QColor(0xFFF44336) << false;
        QTest::newRow("brand blue") << QColor(0xFF2D4FFF) << true;
        QTest::newRow("white") << QColor(Qt::white) << true;
    }

    void snackTextReadsOnEveryColour() {
        QFETCH(QColor, colour);
        QFETCH(bool, keepsItsColour);
        Fixture f;
        ui::SnackOptions options;
        if (colour.isValid()) options.background = colour;
        f.host().showSnack(QStringLiteral("Saved"), options);
        const ui::SnackBar* bar = shownSnack(&f.window);
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        QVERIFY2(ui::contrastRatio(bar->foreground(), bar->background()) >= 4.5,
                 qPrintable(bar->foreground().name() + " on " + bar->background().name()));
        if (!colour.isValid()) return;
        // Comparing the equality with the flag makes the red row fail if its background comes back
        // unchanged. The hue check after it lets white through, because hslHueF() is -1 for a
        // colour without a hue.
        QCOMPARE(bar->background() == colour, keepsItsColour);
        // Darkened, it is still the same hue.
        QVERIFY(std::abs(bar->background().hslHueF() - colour.hslHueF()) < 0.02 || colour.hslHueF() < 0);
    }

    void dialogClosesOnBarrierOrEscWithNoAnswer_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("barrier") << false;
        QTest::newRow("Esc") << true;
    }
    void dialogClosesOnBarrierOrEscWithNoAnswer() {
        QFETCH(bool, byEsc);
        Fixture f;
        ScreenDriver screen(&f.window);
        QList<QVariant> answers;
        // Answers are collected in a list rather than a single variable, so that a second callback
        // would show in the count.
        Modal* m = f.host().showDialog(dialogBody(), {}, [&](const QVariant& a) { answers << a; });
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Save")));
        // The page beneath cannot be clicked through the barrier.
        QVERIFY(!screen.click(QAccessible::EditableText, QStringLiteral("Page field")));
        // The point (5, 5) lies in the window's corner, outside the dialog, so the click lands on
        // the barrier.
        if (byEsc) QVERIFY(screen.press(Qt::Key_Escape));
        else QVERIFY(screen.clickAt(QPoint(5, 5)));
        QCOMPARE(answers.size(), 1);
        // An invalid variant means dismissed without a choice, unlike the false that Cancel gives.
        QVERIFY(!answers.first().isValid());
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Save")));
        // Closing again changes nothing.
        m->close(true);
        QCOMPARE(answers.size(), 1);
        // The page field is in no layer, so there is nothing to close and the call reports false.
        QVERIFY(!Modal::closeWith(f.field));
    }

    // The layer on top is the one screen readers take for the active window
    // (not a dialog left open behind the focus); one that closed leaves the
    // tree, and the one beneath is the active one again.
    void theTopLayerIsActiveAndAClosedOneLeavesTheTree() {
        Fixture f;
        ScreenDriver screen(&f.window);
        // The tree's invisible state follows real widget visibility, so the window has to be on
        // screen before the layers are read.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        ui::DialogOptions dialog;
        dialog.accessibleName = QStringLiteral("Sign out?");
        Modal* first = f.host().showDialog(dialogBody(), dialog);
        QCOMPARE(layersInTree(&f.window), (QMap<QString, bool>{{QStringLiteral("Sign out?"), true}}));
        ui::SheetOptions sheet;
        sheet.accessibleName = QStringLiteral("Details");
        // A QPointer turns null when the sheet is destroyed, which lets the test wait for that
        // without touching a dead object.
        QPointer<Modal> second = f.host().showBottomSheet(block(120), sheet);
        QCOMPARE(layersInTree(&f.window),
                 (QMap<QString, bool>{{QStringLiteral("Sign out?"), false}, {QStringLiteral("Details"), true}}));
        QVERIFY(screen.press(Qt::Key_Escape));
        QCOMPARE(layersInTree(&f.window), (QMap<QString, bool>{{QStringLiteral("Sign out?"), true}}));
        QTRY_VERIFY(!second);
        // Hidden layers are included this time: the sheet must be gone from the tree, not just
        // invisible in it.
        QCOMPARE(layersInTree(&f.window, true), (QMap<QString, bool>{{QStringLiteral("Sign out?"), true}}));
        QPointer<Modal> last = first;
        QVERIFY(screen.press(Qt::Key_Escape));
        QVERIFY(layersInTree(&f.window).isEmpty());
        QTRY_VERIFY(!last);
        QVERIFY(layersInTree(&f.window, true).isEmpty());
    }

    void contentAnswersAndFocusStaysInside() {
        Fixture f;
        ScreenDriver screen(&f.window);
        // Gives the page the focus first, so there is a place for it to return to when the dialog
        // closes.
        f.field->setFocus();
        QVariant answer;
        f.host().showDialog(dialogBody(), {}, [&](const QVariant& a) { answer = a; });
        QCOMPARE(screen.focused(), QStringLiteral("text field \"Name\""));
        QVERIFY(screen.press(Qt::Key_Tab));
        QVERIFY(screen.press(Qt::Key_Tab));
        QVERIFY(screen.press(Qt::Key_Tab));  // wraps past "Save" to the field again
        QCOMPARE(screen.focused(), QStringLiteral("text field \"Name\""));
        // Going backwards from the first field wraps to the last button, so the focus is held in
        // both directions.
        QVERIFY(screen.press(Qt::Key_Backtab));
        QCOMPARE(screen.focused(), QStringLiteral("button \"Save\""));
        QVERIFY(screen.press(Qt::Key_Return));
        QCOMPARE(answer, QVariant(true));
        QCOMPARE(QApplication::focusWidget(), f.field);
    }

    void barrierMayBeMadeInert() {
        Fixture f;
        ScreenDriver screen(&f.window);
        ui::DialogOptions options;
        options.barrierDismissible = false;
        Modal* m = f.host().showDialog(dialogBody(), options);
        QVERIFY(screen.clickAt(QPoint(5, 5)));
        // An inert barrier still swallows the click, and the dialog's own buttons go on closing
        // it.
        QVERIFY(m->isOpen());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Cancel")), screen.why());
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
    }

    void sheetIsAsTallAsItsContent() {
        Fixture f;
        ScreenDriver screen(&f.window);
        Modal* small = f.host().showBottomSheet(block(200));
        // The sheet slides up, so wait for its last row to reach 639, the window's last row.
        QVERIFY(screen.waitFor([&] { return panelOf(small).bottom() == f.window.height() - 1; }));
        QCOMPARE(panelOf(small).height(), 200);
        QCOMPARE(panelOf(small).width(), 640);  // the sheet's widest
        QVERIFY(screen.press(Qt::Key_Escape));
        QVERIFY(!small->isOpen());

        Modal* tall = f.host().showBottomSheet(block(2000));
        // Content of 2000 is cut to nine sixteenths of the window: 640 * 9 / 16 = 360.
        QCOMPARE(panelOf(tall).height(), 640 * 9 / 16);
        tall->close();
        ui::SheetOptions full;
        full.fullHeight = true;
        Modal* whole = f.host().showBottomSheet(block(2000), full);
        // With fullHeight the cap is the whole window, 640, instead of 360.
        QCOMPARE(panelOf(whole).height(), 640);
        QVERIFY(screen.press(Qt::Key_Escape));
        QVERIFY(screen.names(QAccessible::Dialog).isEmpty());
    }

    void drawerSlidesInFromTheLeft() {
        Fixture f;
        ScreenDriver screen(&f.window);
        Modal* d = f.host().showDrawer(block(100));
        QCOMPARE(f.host().drawer(), d);
        QVERIFY(screen.waitFor([&] { return panelOf(d).left() == 0; }));
        // Unlike a sheet, a drawer ignores its content's height: a block of 100 still gets the
        // full 640.
        QCOMPARE(panelOf(d).size(), QSize(304, 640));
        // Opening another replaces it.
        Modal* again = f.host().showDrawer(block(100));
        QVERIFY(!d->isOpen());
        // x = 700 is well to the right of the 304-wide drawer, so this hits the barrier.
        QVERIFY(screen.clickAt(QPoint(700, 300)));
        QVERIFY(!again->isOpen());
        QVERIFY(!f.host().drawer());
    }

    void snackBarsKeepClearOfPanelsAndOfTheInputInUse() {
        Fixture f;
        auto* bottomField = new QLineEdit(&f.window);
        bottomField->setAccessibleName(QStringLiteral("Message"));
        // Added after the stretch, so it sits at the bottom, just where a snack bar would cover
        // it.
        f.window.layout()->addWidget(bottomField);
        ScreenDriver screen(&f.window);
        OverlayHost& host = f.host();
        // Looks the bar up anew on each call, because it moves and may be replaced. The manual
        // clock is not advanced in this test, so no bar expires halfway.
        auto snack = [&] { return shownSnack(&f.window)->geometry(); };
        auto fieldRect = [&](QWidget* w) { return QRect(w->mapTo(&f.window, QPoint(0, 0)), w->size()); };

        host.showSnack(QStringLiteral("Saved"));
        const QRect usual = snack();
        // The bottom is 629 and the window's last row 639, which leaves a gap of 10 pixels.
        QCOMPARE(usual.bottom(), f.window.height() - 11);

        // A sheet opened under it pushes it above the sheet, whose bottom
        // row holds what the user taps next.
        Modal* sheet = host.showBottomSheet(block(300));
        // The resting geometry is where the panel will end up, so the checks need not wait for the
        // slide: 640 - 300 puts its top at 340.
        const QRect resting = sheet->restingPanelGeometry();
        QCOMPARE(resting.top(), f.window.height() - 300);
        QVERIFY2(!snack().intersects(resting), qPrintable(QStringLiteral("%1").arg(snack().bottom())));
        QVERIFY(snack().bottom() < resting.top());
        // Also one shown while the sheet is open.
        host.showSnack(QStringLiteral("Open file failed"));
        QVERIFY(!snack().intersects(resting));
        sheet->close();
        // The text has changed since this rectangle was measured, so the match also shows that the
        // bar's size does not depend on these two texts.
        QCOMPARE(snack(), usual);

        // The input being typed in stays free; it comes back once the focus leaves.
        bottomField->setFocus();
        QVERIFY(screen.waitFor([&] { return QApplication::focusWidget() == bottomField; }));
        QVERIFY(!snack().intersects(fieldRect(bottomField)));
        QVERIFY(snack().bottom() < fieldRect(bottomField).top());
        f.field->setFocus();
        QVERIFY(screen.waitFor([&] { return QApplication::focusWidget() == f.field; }));
        QCOMPARE(snack(), usual);

        // Beside a drawer, which takes the whole height.
        Modal* drawer = host.showDrawer(block(100));
        QVERIFY(!snack().intersects(drawer->restingPanelGeometry()));
        // A drawer leaves no room above it, so the bar moves sideways instead, starting to the
        // right of the panel.
        QVERIFY(snack().left() > drawer->restingPanelGeometry().right());
        drawer->close();
        QCOMPARE(snack(), usual);
    }

    void oneHostPerWindow() {
        Fixture f;
        // A widget nested inside the field must lead to the same host as the window itself.
        auto* deep = new QWidget(f.field);
        QCOMPARE(OverlayHost::of(deep), OverlayHost::of(&f.window));
        QWidget other;
        QVERIFY(OverlayHost::of(&other) != OverlayHost::of(&f.window));
        QVERIFY(!OverlayHost::of(nullptr));
        showSnack(nullptr, QStringLiteral("nowhere"));  // no window: nothing, no crash
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
QUORVIN_TEST(TestOverlayHost)
#include "test_overlay_host.moc"
