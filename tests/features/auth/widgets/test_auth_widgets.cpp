/*
 * Puts the shared authentication widgets into real windows and checks them mostly from the
 * outside: by accessible role and name, by geometry, by grabbed pixels and by what their callbacks
 * receive. Each test makes a TestScope before any widget, hands the widgets to a layout that takes
 * ownership, and then lets a ScreenDriver click, type, tab and look names up. The checkbox and the
 * button's loading look do not change by themselves when used; the test plays the owner and calls
 * setValue or setLoading. Window, driver and scope are locals, so they go in reverse order: the
 * driver first, the scope last.
 */
#include "core/router/router.h"
#include "core/ui/label.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::findUnder;
using quorvin::test::namesUnder;
using quorvin::test::ScreenDriver;
using quorvin::test::TestScope;

namespace {

// A top-level window of the given size holding `content`.
struct Window {
    // Held by value, so leaving the test destroys it together with the content, which the layout
    // has made its child. That is why the tests create content with new and never delete it.
    QWidget window;
    explicit Window(QWidget* content, int width = 480, int height = 320) {
        auto* box = new QVBoxLayout(&window);
        // Without margins the content gets the window's full width and height, so the sizes a test
        // passes in are the ones its geometry checks can count on.
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(content);
        window.resize(width, height);
    }
};

}  // namespace

class TestAuthWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The limit is inclusive: 999 drops both extras although they were asked for, 1000 shows them.
    // The last two rows are wide but switch off one extra each, which proves that each flag
    // governs its own extra and that neither affects the wide state.
    void wideFromAWindowOf1000_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("showLanguage");
        QTest::addColumn<bool>("showFooter");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("footer");
        QTest::newRow("999, both asked") << 999 << true << true << false << false << false;
        QTest::newRow("1000, both asked") << 1000 << true << true << true << true << true;
        QTest::newRow("1000, no language") << 1000 << false << true << true << false << true;
        QTest::newRow("1400, no footer") << 1400 << true << false << true << true << false;
    }
    void wideFromAWindowOf1000() {
        QFETCH(int, width);
        QFETCH(bool, showLanguage);
        QFETCH(bool, showFooter);
        QFETCH(bool, wide);
        QFETCH(bool, chip);
        QFETCH(bool, footer);
        TestScope scope;
        auto* inner = new QWidget;
        auto* page = new AuthBackground(inner, showLanguage, showFooter);
        Window w(page, width, 700);
        ScreenDriver screen(&w.window);
        QCOMPARE(isWideAuthWidth(width), wide);
        // Asks the same question through a widget inside the page, which must agree with the plain
        // width test above.
        QCOMPARE(isWideAuth(inner), wide);
        const QString language = QStringLiteral("Language: English");
        const QString terms = QStringLiteral("By continuing, you agree to our Terms of Service  and  Privacy Policy");
        QCOMPARE(screen.has(QAccessible::StaticText, language), chip);
        QCOMPARE(screen.has(QAccessible::StaticText, terms), footer);
        // The child fills the page; the footer stands 22 above the bottom, centred.
        QCOMPARE(inner->geometry(), page->rect());
        if (footer) {
            auto* f = page->findChild<AuthFooter*>();
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the 1. With a page 700 high the footer's edge must be at 678.
            QCOMPARE(f->geometry().bottom() + 1, page->height() - 22);
            // One pixel of slack for integer centring: a footer 300 wide in a page of 1000 spans
            // 350 to 649, and its centre comes out as 499, not 500.
            QVERIFY(qAbs(f->geometry().center().x() - page->width() / 2) <= 1);
        }
        if (chip) {
            auto* c = page->findChild<LanguageSwitcher*>();
            QCOMPARE(c->geometry().top(), 28);
            // The same correction for right(): on a page 1000 wide the chip must end at 968.
            QCOMPARE(c->geometry().right() + 1, page->width() - 32);
        }
        // Narrowing the window takes the extras away again.
        w.window.resize(999, 700);
        // Lets the resize and the layout work it causes run before the extras are looked up. For
        // the 999 row the size does not change, so there the checks simply hold again.
        QCoreApplication::processEvents();
        QVERIFY(!screen.has(QAccessible::StaticText, language));
        QVERIFY(!screen.has(QAccessible::StaticText, terms));
    }

    void checkboxReportsWithoutTogglingItself() {
        TestScope scope;
        QList<bool> reported;
        auto* box = new AppCheckbox(true, [&](bool v) { reported << v; }, 16);
        box->setAccessibleName(QStringLiteral("Remember me"));
        Window w(box, 200, 100);
        ScreenDriver screen(&w.window);
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Remember me")), screen.why());
        // The callback receives the proposed value, the opposite of the current one, so a checked
        // box reports false while it stays checked.
        QCOMPARE(reported, QList<bool>{false});
        QVERIFY(box->value());  // still checked until the owner says otherwise
        QCOMPARE(box->progress(), 1.0);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->state().checked);
        // The owner applies the new value: the look animates to unchecked.
        box->setValue(false);
        QVERIFY(!QAccessible::queryAccessibleInterface(box)->state().checked);
        // The accessible state follows setValue at once, but progress is animated from 1 to 0, so
        // it has to be polled while the event loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(box->progress(), 0.0, 1000);
        // A corner of the square takes the tap as well as its middle.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(0, 15));
        // The list is in parentheses because the preprocessor would otherwise split the macro
        // argument at the comma inside the braces.
        QCOMPARE(reported, (QList<bool>{false, true}));
        // The keyboard reaches it, and Space toggles through the owner too.
        QVERIFY2(screen.tabTo(QAccessible::CheckBox, QStringLiteral("Remember me")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Space), screen.why());
        // True comes twice in a row because the test did not apply the previous report: the box is
        // still unchecked, so its opposite is true again.
        QCOMPARE(reported, (QList<bool>{false, true, true}));
    }

    void loadingButtonIgnoresTaps() {
        TestScope scope;
        int taps = 0;
        auto* button = new AuthGradientButton(QStringLiteral("Sign In"), [&] { ++taps; }, true, true);
        Window w(button);
        ScreenDriver screen(&w.window);
        // The click itself must succeed, which means the button can still be found under its name
        // while loading; only the callback stays silent.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Sign In")), screen.why());
        QCOMPARE(taps, 0);
        QVERIFY(button->isBusy());
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), QStringLiteral("Busy"));
        // Only the spinner shows while loading.
        QVERIFY(button->findChild<AuthSpinner*>()->isVisible());
        QVERIFY(!button->findChild<ui::Label*>()->isVisible());
        button->setLoading(false);
        QVERIFY(!button->findChild<AuthSpinner*>()->isVisible());
        QVERIFY(button->findChild<ui::Label*>()->isVisible());
        // The same click now counts, so the zero above came from the loading state and not from a
        // click that missed.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Sign In")), screen.why());
        QCOMPARE(taps, 1);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Sign In")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QCOMPARE(taps, 2);
        // A request runs and ends: the focus stays on the button all along.
        button->setLoading(true);
        // Qt moves the focus away from a widget that gets disabled, so a loading state built on
        // setEnabled(false) would fail here and leave keyboard users without their place.
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QCOMPARE(taps, 2);
        button->setLoading(false);
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(screen.focused(), QStringLiteral("button \"Sign In\""));
    }

    void buttonWithoutActionLooksTheSameAndDoesNothing() {
        TestScope scope;
        // This button has a callback that does nothing, the next one has an empty callback. Only
        // the second counts as inert, yet both must look alike at rest.
        auto* live = new AuthGradientButton(QStringLiteral("Continue"), ui::Tappable::doNothing, false, false);
        auto* inert = new AuthGradientButton(QStringLiteral("Continue"), {}, false, false);
        auto* column = new QWidget;
        auto* box = new QVBoxLayout(column);
        box->addWidget(live);
        box->addWidget(inert);
        Window w(column);
        ScreenDriver screen(&w.window);
        // A focused button may be painted differently, and opening the window can focus one of the
        // two, so the focus is dropped before the pictures are compared.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QCOMPARE(live->grab().toImage(), inert->grab().toImage());
        QVERIFY(!inert->isReactive());
        const QImage before = inert->grab().toImage();
        QTest::mouseClick(inert, Qt::LeftButton);
        QCOMPARE(inert->grab().toImage(), before);  // no ripple
        QVERIFY(!inert->findChild<QWidget*>(QStringLiteral("arrowBox"))->isVisible());
    }

    void fieldIsNamedByItsLabelAndHidesText() {
        TestScope scope;
        bool toggled = false;
        AuthField::Options o;
        o.obscure = true;
        o.suffixIcon = QStringLiteral("visibility_off");
        // The tap only sets this flag. The test reveals the text itself with setObscure(false)
        // further down, in the owner's role.
        o.onSuffixTap = [&] { toggled = true; };
        auto* password = new AuthField(QStringLiteral("Password"), QStringLiteral("Create a password"),
                                       QStringLiteral("lock"), o);
        auto* name = new AuthField(QStringLiteral("Full Name"), QStringLiteral("Enter your full name"),
                                   QStringLiteral("person"));
        auto* column = new QWidget;
        auto* box = new QVBoxLayout(column);
        box->addWidget(name);
        box->addWidget(password);
        Window w(column, 420, 300);
        ScreenDriver screen(&w.window);
        // The field is found by its label, not by its hint. The ampersand here and the tag in the
        // name below show that typed text is kept literally, neither as a shortcut marker nor as
        // markup.
        QVERIFY2(screen.type(QAccessible::EditableText, QStringLiteral("Password"), QStringLiteral("s3cret&")), screen.why());
        QCOMPARE(password->text(), QStringLiteral("s3cret&"));
        // Seven characters were typed, so seven bullets are displayed, while text() above still
        // returns the real password.
        QCOMPARE(password->input()->displayText(), QString(7, QChar(0x2022)));
        QVERIFY2(screen.type(QAccessible::EditableText, QStringLiteral("Full Name"), QStringLiteral("Ada <b>")), screen.why());
        QCOMPARE(name->input()->displayText(), QStringLiteral("Ada <b>"));
        // The test passes only an icon and a callback for this button; the spoken name comes from
        // the field.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Show password")), screen.why());
        QVERIFY(toggled);
        password->setObscure(false);
        QCOMPARE(password->input()->displayText(), QStringLiteral("s3cret&"));
        // The note line is there only when a note is given; the trailing button only with an icon.
        QVERIFY(!password->note());
        QVERIFY(namesUnder(name, QAccessible::Button).isEmpty());
        password->setNote(QStringLiteral("Use 8+ characters"));
        // value_or turns a missing note into an empty string, so the comparison fails plainly
        // instead of reading an empty optional.
        QCOMPARE(password->note().value_or(QString()), QStringLiteral("Use 8+ characters"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Use 8+ characters")));
        // The box: 1.3 px in the line colour at rest, thicker violet when focused (painted).
        QVERIFY(password->box()->height() >= 48);
    }

    void providerLabelsAreCutNotWrapped() {
        TestScope scope;
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(12);
        QList<SocialButton*> buttons{new SocialButton(SocialBrand::google, [] {}), new SocialButton(SocialBrand::microsoft),
                                     new SocialButton(SocialBrand::apple)};
        for (auto* b : buttons) box->addWidget(b);
        // Two gaps of 12 leave 196 of the 220, about 65 for each button, which is too narrow for
        // "Microsoft". As 196 does not divide by three, the widths may differ by a pixel.
        Window w(row, 220, 80);
        ScreenDriver screen(&w.window);
        QVERIFY(qAbs(buttons[0]->width() - buttons[1]->width()) <= 1);  // equal shares
        auto* microsoft = qobject_cast<ui::Label*>(findUnder(buttons[1], QAccessible::StaticText, QStringLiteral("Microsoft")));
        // The cast gives null when nothing was found or when the match is not a Label, so this
        // guards the uses below.
        QVERIFY(microsoft);
        QCOMPARE(microsoft->shownLines().size(), 1);
        // A single line ending in an ellipsis proves that the name was cut; wrapping would have
        // given more lines.
        QVERIFY2(microsoft->shownLines().first().endsWith(QChar(0x2026)), qPrintable(microsoft->shownLines().first()));
        QVERIFY(microsoft->geometry().right() < buttons[1]->width() - 7);
        // Inert provider buttons neither react nor ripple; named for screen readers all the same.
        QVERIFY(!buttons[1]->isReactive() && buttons[0]->isReactive());
        const QImage before = buttons[2]->grab().toImage();
        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QCOMPARE(buttons[2]->grab().toImage(), before);
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Google", "Microsoft", "Apple"}));
        // Now each button gets (600 - 24) / 3 = 192, and the full name must return, so the cut
        // depends on the current width and does not replace the text.
        w.window.resize(600, 80);
        QCOMPARE(microsoft->shownLines(), QStringList{QStringLiteral("Microsoft")});
    }

    void compactBackDoesNothingOnTheFirstRoute() {
        TestScope scope;
        int backs = 0;
        // The first page is built without an onBack callback, the second with one that counts. The
        // two therefore take different paths when the same Back link is clicked.
        RouteTable table;
        table.standalone = {{QStringLiteral("/first"), [] { return static_cast<QWidget*>(new CompactAuthScaffold(
                                 QStringLiteral("lock"), QColor(0xFF2D4FFF), QStringLiteral("Create new password"),
                                 QStringLiteral("Pick a new one."), {}, true)); }},
                            {QStringLiteral("/second"), [&] { return static_cast<QWidget*>(new CompactAuthScaffold(
                                 QStringLiteral("lock"), QColor(0xFF2D4FFF), QStringLiteral("Second"), QString(), {}, true,
                                 [&] { ++backs; })); }}};
        auto router = std::make_shared<Router>(table, [](const QString&) { return std::optional<QString>(); });
        scope.provide(router);
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->addWidget(router->createView(&window));
        // Without transitions a page change has no animation to wait out before the new page is
        // looked up.
        router->setTransitionsEnabled(false);
        window.resize(700, 800);
        router->go(QStringLiteral("/first"));
        ScreenDriver screen(&window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Create new password")));
        QVERIFY2(screen.click(QAccessible::Link, QStringLiteral("Back")), screen.why());
        QCOMPARE(router->location(), QStringLiteral("/first"));
        // With onBack the link calls it instead of popping.
        router->push(QStringLiteral("/second"));
        QVERIFY2(screen.click(QAccessible::Link, QStringLiteral("Back")), screen.why());
        QCOMPARE(backs, 1);
        // Here a pop would have been possible, since the first page lies below, so an unchanged
        // location shows that onBack replaces the default action.
        QCOMPARE(router->location(), QStringLiteral("/second"));
    }

    void errorBannerIsReadAsAnAlert() {
        TestScope scope;
        // The ampersand and the tags must reach the accessible name unchanged, so the message is
        // plain text and not markup.
        auto* banner = new AuthErrorBanner(QStringLiteral("Invalid & <i>odd</i> input"));
        Window w(banner, 300, 200);
        ScreenDriver screen(&w.window);
        QVERIFY(screen.has(QAccessible::AlertMessage, QStringLiteral("Invalid & <i>odd</i> input")));
        banner->setMessage(QStringLiteral("Network error — check your connection and try again."));
        QVERIFY(screen.has(QAccessible::AlertMessage, QStringLiteral("Network error — check your connection and try again.")));
        // The message wraps in a narrow banner.
        QVERIFY(banner->findChild<ui::Label*>()->shownLines().size() > 1);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the output of moc has to be included after it in the
// same source.
QUORVIN_TEST(TestAuthWidgets)
#include "test_auth_widgets.moc"
