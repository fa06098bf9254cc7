/*
 * Checks the admin page scaffold, the stat card and the header action button as they come out in a
 * shown window. Tests build a widget, usually pass it to Window, which lays it out edge to edge,
 * and then look it up through a ScreenDriver by accessible role and name or through the widget's
 * own accessors. Positions are compared in the coordinates of the scaffold's header, so they do
 * not depend on where the header sits on the page. Each test body makes its TestScope before its
 * widgets, so the scope is destroyed after them.
 */
#include "core/ui/label.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Shows one widget alone. Adding it to the layout makes it a child of the window, which then owns
// and deletes it, so callers pass a fresh widget and never delete it. The margins are zero because
// tests reason from the window's width. Events are processed before the constructor returns, so
// geometry can be read straight away.
struct Window {
    QWidget window;
    explicit Window(QWidget* w, int width) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(w);
        window.resize(width, 700);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Returns a button without a parent, for the scaffold's list of actions. Without an action it gets
// an empty one, which is enough for tests that only measure.
QWidget* button(const QString& label, bool outlined, ui::Tappable::Action a = {}) {
    return new AdminActionButton(QStringLiteral("refresh_rounded"), label, outlined, std::move(a));
}

}  // namespace

// Because this Q_OBJECT class is defined in a .cpp file, the generated .moc must be included at
// the end of the file; without it the class has no meta-object code to link.
class TestAdminKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paddingByOwnWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QMargins>("padding");
        // The switch lies at 900 inclusive. The 899.9 row pins that a fractional width just under
        // it is not rounded up to the wide padding.
        QTest::newRow("900") << 900.0 << QMargins(28, 24, 28, 28);
        QTest::newRow("899.9") << 899.9 << QMargins(16, 18, 16, 28);
        QTest::newRow("1440") << 1440.0 << QMargins(28, 24, 28, 28);
        QTest::newRow("420") << 420.0 << QMargins(16, 18, 16, 28);
    }
    void paddingByOwnWidth() {
        QFETCH(double, width);
        QFETCH(QMargins, padding);
        QCOMPARE(AdminScaffold::paddingFor(width), padding);
        TestScope scope;
        auto* page = new AdminScaffold(QStringLiteral("Users"), QStringLiteral("Every account on the platform."), {}, {});
        // Widgets have whole-pixel widths, so the shown page is compared at int(width): 899.9
        // becomes 899, which is on the same narrow side.
        Window w(page, int(width));
        QCOMPARE(page->padding(), AdminScaffold::paddingFor(int(width)));
    }

    // The header: actions at the right end when there is room, below the
    // title when there is not; no actions, no room kept for them.
    void headerGroups() {
        TestScope scope;
        auto* page = new AdminScaffold(QStringLiteral("Integrations"), QStringLiteral("Subtitle"),
                                       {button(QStringLiteral("Refresh"), true), button(QStringLiteral("Live"), false)},
                                       {dashGap(10)});
        Window w(page, 1200);
        ScreenDriver d(&w.window);
        // Where a control stands in the header.
        auto at = [](QWidget* header, QWidget* c) { return QRect(c->mapTo(header, QPoint(0, 0)), c->size()); };
        // A function and not a stored rectangle, because the resize below moves the buttons and
        // the position has to be measured again. The result is the smallest rectangle holding both
        // buttons.
        auto actions = [&] {
            return at(page->header(), d.find(QAccessible::Button, QStringLiteral("Refresh")))
                .united(at(page->header(), d.find(QAccessible::Button, QStringLiteral("Live"))));
        };
        QWidget* titleText = d.find(QAccessible::StaticText, QStringLiteral("Integrations"));
        QWidget* subtitleText = d.find(QAccessible::StaticText, QStringLiteral("Subtitle"));
        QVERIFY2(titleText && subtitleText && d.has(QAccessible::Button, QStringLiteral("Live")), d.why());
        auto title = [&] { return at(page->header(), titleText).united(at(page->header(), subtitleText)); };
        // QRect::right() is left + width - 1, so a group that touches the header's right edge ends
        // at width - 1, not at width.
        QCOMPARE(actions().right(), page->header()->width() - 1);
        // The buttons start above the bottom of the title block, so the two stand side by side and
        // not one under the other.
        QVERIFY(actions().top() < title().bottom());
        // bottom() is the last pixel inside the title, hence the extra - 1: a title ending at
        // pixel 29 and a subtitle starting at 32 are 2 pixels apart.
        QCOMPARE(at(page->header(), subtitleText).y() - at(page->header(), titleText).bottom() - 1, 2);

        w.window.resize(330, 700);
        QCoreApplication::processEvents();
        QCOMPARE(actions().x(), 0);
        // bottom() + 1 is the first pixel under the title block and 12 is the gap. With a block
        // ending at 49 the buttons start at 62.
        QCOMPARE(actions().y(), title().bottom() + 1 + 12);

        auto* bare = new AdminScaffold(QStringLiteral("Audit Logs"), QStringLiteral("Security trail"), {}, {});
        Window w2(bare, 1200);
        ScreenDriver d2(&w2.window);
        QVERIFY(d2.names(QAccessible::Button).isEmpty());
        QWidget* bareTitle = d2.find(QAccessible::StaticText, QStringLiteral("Audit Logs"));
        QWidget* bareSubtitle = d2.find(QAccessible::StaticText, QStringLiteral("Security trail"));
        QVERIFY2(bareTitle && bareSubtitle, d2.why());
        // The header is exactly as tall as its two texts together, so even the gap that would part
        // them from the actions is gone.
        QCOMPARE(bare->header()->height(),
                 at(bare->header(), bareTitle).united(at(bare->header(), bareSubtitle)).height());
    }

    // A long value shrinks onto its one line, a long label is cut; the delta
    // pill is green with an up arrow whatever it says; no delta, no pill.
    void statCardParts() {
        TestScope scope;
        auto* card = new AdminStatCard({QStringLiteral("groups_rounded"), QColor(0xFF2D4FFF),
                                        QStringLiteral("Total users across every school and district of the platform"),
                                        QStringLiteral("123,456,789,012,345,678"), QStringLiteral("-12%"), std::nullopt,
                                        std::nullopt});
        // The fixed size makes both texts too wide for the card, whatever room the window has; the
        // shrinking and the cut checked below depend on it.
        card->setFixedSize(270, 108);
        Window w(card, 300);
        ScreenDriver d(&w.window);
        // The two checks belong together: the factor below 1 shows that the text was made smaller,
        // and the single shown line shows that nothing was cut or wrapped to make it fit.
        QVERIFY(card->valueLabel()->shrinkFactor() < 1.0);
        QCOMPARE(card->valueLabel()->shownLines(), QStringList{QStringLiteral("123,456,789,012,345,678")});
        auto* label = qobject_cast<ui::Label*>(
            d.find(QAccessible::StaticText, QStringLiteral("Total users across every school and district of the platform")));
        QVERIFY2(label, d.why());
        // U+2026 is the ellipsis, the mark that the label lost its end.
        QVERIFY(label->shownLines().first().endsWith(QChar(0x2026)));
        auto* delta = card->findChild<DashTrendChip*>();
        QVERIFY(delta);
        // The delta reads "-12%" and the chip is still green, so its colour does not come from the
        // sign of the text.
        QCOMPARE(delta->color(), QColor(0xFF00C853));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("-12%")));
        QVERIFY(delta->geometry().right() < card->width());
        QVERIFY(!card->findChild<DashPill*>());

        // An empty delta keeps its pill, with no text.
        AdminStatCard empty({QStringLiteral("hub_rounded"), QColor(0xFF2D4FFF), QStringLiteral("Total Users"),
                             QStringLiteral("0"), QString(), QStringLiteral("OK"), std::nullopt});
        QVERIFY(empty.findChild<DashTrendChip*>());
        // This card is never shown, so isVisible() would be false for any child. isVisibleTo()
        // asks whether the label would show if the card did, which is what tells a hidden label
        // apart.
        QVERIFY(!empty.findChild<DashTrendChip*>()->label()->isVisibleTo(&empty));
        // The badge has a text but no colour of its own, and the card falls back to green. The
        // next card gives a colour and gets that one.
        QCOMPARE(empty.badgeColor(), QColor(0xFF00C853));

        AdminStatCard plain({QStringLiteral("hub_rounded"), QColor(0xFF2D4FFF), QStringLiteral("Integrations"),
                             QStringLiteral("47"), std::nullopt, QStringLiteral("ACTION"), QColor(0xFFFFB300)});
        QVERIFY(!plain.findChild<DashTrendChip*>());
        QCOMPARE(plain.badgeColor(), QColor(0xFFFFB300));
        QVERIFY(plain.findChild<DashPill*>());
    }

    // Both styles run their handler; without one they neither react nor look disabled.
    void headerButtons_data() {
        QTest::addColumn<bool>("outlined");
        QTest::addColumn<bool>("withAction");
        QTest::newRow("outlined, handler") << true << true;
        QTest::newRow("outlined, none") << true << false;
        QTest::newRow("gradient, handler") << false << true;
        QTest::newRow("gradient, none") << false << false;
    }
    void headerButtons() {
        QFETCH(bool, outlined);
        QFETCH(bool, withAction);
        TestScope scope;
        int taps = 0;
        auto* b = new AdminActionButton(QStringLiteral("bolt_rounded"), QStringLiteral("Live"), outlined,
                                        withAction ? ui::Tappable::Action([&] { ++taps; }) : ui::Tappable::Action());
        Window w(b, 300);
        // The gradient style is built on a DashActionButton and the outlined one is not, so the
        // cast tells which kind was made.
        QCOMPARE(bool(qobject_cast<DashActionButton*>(b->button())), !outlined);
        ScreenDriver screen(&w.window);
        QWidget* control = screen.find(QAccessible::Button, QStringLiteral("Live"));
        QVERIFY2(control, screen.why());
        // Taken before the click, to be compared with a picture taken after it. Any change in the
        // drawing counts, so nothing else may alter the button in between.
        const QImage before = control->grab().toImage();
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Live")), screen.why());
        QCOMPARE(taps, withAction ? 1 : 0);
        // A button without a handler still reports itself enabled; isReactive() is what tells the
        // two cases apart. Code that needs to know whether a tap does something must not ask
        // isEnabled().
        QVERIFY(b->button()->isEnabled());
        QCOMPARE(b->button()->isReactive(), withAction);
        // The ripple shows on a live button; an inert one looks the same.
        QCOMPARE(control->grab().toImage() != before, withAction);
    }
};

QUORVIN_TEST(TestAdminKit)
#include "test_admin_kit.moc"
