/*
 * Builds dashboard widgets one at a time and checks what a user would get from them: text and
 * roles in the accessibility tree, the effect of clicks and typing, measured geometry and painted
 * pixels. A test that makes a widget opens a TestScope first; if it needs real layout, it hands
 * the widget to Window, which shows it and runs the event loop, and then looks inside through a
 * ScreenDriver. Functions ending in _data supply rows to the test of the same name. The plotting,
 * percentage and box painting checks call static or free functions and need no widget at all.
 */
#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "features/dashboard/presentation/widgets/dash_style.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

using quorvin::test::findUnder;
using quorvin::test::walkAccessible;
using quorvin::test::ScreenDriver;
using quorvin::test::TestScope;
using ui::Tappable;

namespace {

// Shows `w` alone in a window of `width`.
struct Window {
    // Declared as a value, so it dies with the struct. The widget under test becomes its child
    // through the layout and is deleted with it, which is why the tests call new and keep plain
    // pointers without deleting them.
    QWidget window;
    // Leaves spare height to the stretch, so the widget is not pulled to the full 700 pixels just
    // to fill the window. Events are processed after show() so that sizes and positions are
    // already laid out when the constructor returns; a test that resizes later has to process
    // events or wait again.
    explicit Window(QWidget* w, int width = 480) {
        auto* box = new QVBoxLayout(&window);
        box->addWidget(w);
        box->addStretch(1);
        window.resize(width, 700);
        window.show();
        QCoreApplication::processEvents();
    }
};

using Make = std::function<QWidget*(Tappable::Action)>;

}  // namespace

// Lets a std::function travel through a QTest data column and come back with QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, after the unnamed namespace has
// closed.
Q_DECLARE_METATYPE(Make)

class TestDashWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each control: given an action it ripples and runs it; given none it
    // neither ripples nor reacts and is left out of the tab chain.
    void reactiveAndInertControls_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withAction");
        // Turns one control into two rows sharing the same factory, so "quick action" becomes
        // "quick action with action" and "quick action without". The factory runs later, inside
        // the test, because a widget must not be built while the table is being filled.
        auto both = [](const char* row, const QString& name, Make make) {
            QTest::newRow((QByteArray(row) + " with action").constData()) << make << name << true;
            QTest::newRow((QByteArray(row) + " without").constData()) << make << name << false;
        };
        both("gradient button", QStringLiteral("View Details"), [](Tappable::Action a) {
            return new DashActionButton(QStringLiteral("visibility_rounded"), QStringLiteral("View Details"), a);
        });
        // The button is reached through the banner that contains it. The two nullopt values leave
        // out quotation and author, and the last value selects the compact form.
        both("schedule button", QStringLiteral("View My Schedule"), [](Tappable::Action a) {
            return new DashHeroBanner({QStringLiteral("Hi"), QStringLiteral("Line"), std::nullopt, std::nullopt, a, true});
        });
        both("quick action", QStringLiteral("Create Class"), [](Tappable::Action a) {
            return new QuickActionTile(QStringLiteral("add_box_rounded"), QStringLiteral("Create Class"), dash::accent,
                                       a);
        });
        both("assistant prompt", QStringLiteral("Create Quiz"),
             [](Tappable::Action a) { return new AiAssistantCard(a); });
        // Builds the same card as the row above but looks for another button, so the prompt and
        // the send button are each proved to follow the presence of the action by themselves.
        both("assistant send", QStringLiteral("Send"), [](Tappable::Action a) { return new AiAssistantCard(a); });
    }
    void reactiveAndInertControls() {
        QFETCH(Make, make);
        QFETCH(QString, name);
        QFETCH(bool, withAction);
        TestScope scope;
        // Declared before the window because the callback holds a reference to it: locals are
        // destroyed in reverse order, so the counter outlives the widget that could still call it.
        int taps = 0;
        // A default constructed Action stands for "no action given"; the factory passes it on
        // unchanged, and the control has to notice by itself that there is nothing to run.
        Window w(make(withAction ? Tappable::Action([&taps] { ++taps; }) : Tappable::Action()));
        ScreenDriver screen(&w.window);
        // The lookup goes by role and name, so an inert control must still be exposed as a button.
        // The cast gives null if nothing is found or if the widget is not a Tappable, and the
        // check below stops the test before the pointer is used.
        auto* control = qobject_cast<Tappable*>(screen.find(QAccessible::Button, name));
        QVERIFY2(control, screen.why());
        QCOMPARE(control->isReactive(), withAction);
        // The resting look has to be captured before the click, since the comparison further down
        // sets the picture after the click against it.
        const QImage before = control->grab().toImage();
        // The click itself must succeed in both rows, because an inert button can still be found
        // and pressed. The difference shows in the tap count: 1 with an action, 0 without.
        QVERIFY(screen.click(QAccessible::Button, name));
        QCOMPARE(taps, withAction ? 1 : 0);
        // The ripple and tint show on the control; an inert one looks the same.
        QCOMPARE(control->grab().toImage() != before, withAction);
        // Qt::NoFocus takes a widget out of both tabbing and focus by click, so a control without
        // an action must have exactly that policy and a reactive one must have some other.
        QCOMPARE(control->focusPolicy() != Qt::NoFocus, withAction);
    }

    // The assistant card: its four prompts and the send button call the same
    // callback; the hint text and the rest of the input do not react.
    void assistantCardPartsShareOneCallback() {
        TestScope scope;
        int opened = 0;
        auto* card = new AiAssistantCard([&opened] { ++opened; });
        Window w(card);
        ScreenDriver screen(&w.window);
        // Send is a button too, so it is taken out of the list before counting; what remains must
        // be the four prompts clicked below.
        QStringList buttons = screen.names(QAccessible::Button);
        buttons.removeAll(QStringLiteral("Send"));
        QCOMPARE(buttons.size(), 4);
        for (const QString& prompt : {QStringLiteral("Generate Lesson Plan"), QStringLiteral("Create Quiz"),
                                      QStringLiteral("Explain a Topic"), QStringLiteral("Generate Worksheet")})
            QVERIFY2(screen.click(QAccessible::Button, prompt), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Send")));
        // Four prompts and one send make five calls. A prompt wired twice or not at all would
        // change the sum.
        QCOMPARE(opened, 5);
        // The click is sent straight to the input widget, 30 pixels from its left edge at mid
        // height, so it lands in the text area. The counter staying at 5 shows that the field does
        // not pass the click on to the callback.
        QTest::mouseClick(card->input(), Qt::LeftButton, {}, QPoint(30, card->input()->height() / 2));
        QCOMPARE(opened, 5);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Hi Ama! \U0001F44B  How can I help you today?")));
    }

    // "View all" is drawn like a link and takes no taps, on every header.
    void sectionHeaderActionIsInert() {
        TestScope scope;
        int called = 0;
        // A real callback is handed over on purpose: the zero checked at the end means something
        // only if there was a function that could have been called.
        auto* header = new DashSectionHeader(QStringLiteral("Today's Schedule"), QStringLiteral("View all"),
                                             [&called] { ++called; });
        Window w(header);
        ScreenDriver screen(&w.window);
        // Looking for static text instead of a button is part of the check. The two checks after
        // it rule out a button in the accessibility tree as well as a Tappable hidden among the
        // children.
        QWidget* action = screen.find(QAccessible::StaticText, QStringLiteral("View all"));
        QVERIFY2(action, screen.why());
        QVERIFY(screen.names(QAccessible::Button).isEmpty());
        QVERIFY(header->findChildren<Tappable*>().isEmpty());
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(called, 0);
        Window bare(new DashSectionHeader(QStringLiteral("Top Performing Classes")));
        ScreenDriver bareScreen(&bare.window);
        QVERIFY(bareScreen.has(QAccessible::StaticText, QStringLiteral("Top Performing Classes")));
        // Without an action text the title must be the sole static text; an empty label left
        // behind for the missing action would make this 2.
        QCOMPARE(bareScreen.names(QAccessible::StaticText).size(), 1);
    }

    void filterChipsKeepTheirOwnChoice() {
        TestScope scope;
        // The ampersand in the second name matters because many Qt widgets read it as a shortcut
        // mark and drop it from view. The chip has to be found under its full, unchanged text.
        auto* chips = new DashFilterChips({QStringLiteral("All"), QStringLiteral("Active & late"), QStringLiteral("Draft")});
        Window w(chips);
        ScreenDriver screen(&w.window);
        QCOMPARE(chips->selected(), 0);
        // checked() returns an optional because a control may have no checked state at all.
        // Comparing with an optional holding true or false demands that the chip has a state and
        // that it is the right one.
        QCOMPARE(chips->chips().at(0)->checked(), std::optional<bool>(true));
        QVERIFY2(screen.click(QAccessible::RadioButton, QStringLiteral("Active & late")), screen.why());
        QCOMPARE(chips->selected(), 1);
        QCOMPARE(chips->chips().at(0)->checked(), std::optional<bool>(false));
        // A second click on the chosen chip must not clear it: the chips behave as radio buttons,
        // so index 1 stays selected and there is no way back to "nothing chosen" by clicking.
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("Active & late")));
        QCOMPARE(chips->selected(), 1);
        // An empty list is valid and gives no chips. This one is never put in a window, so no
        // parent owns it and it is deleted by hand.
        auto* none = new DashFilterChips({});
        QCOMPARE(none->chips().size(), 0);
        delete none;
    }

    // Points are spread evenly over the width: seven values leave six gaps of 10 pixels, three
    // values two gaps of 30. Heights count down from the top, so in the rising row value 1 lies at
    // 40 - 1 * 5 = 35 and value 7 at 40 - 7 * 5 = 5.
    void sparklineGeometry_data() {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QList<QPointF>>("plotted");
        // An area 60 × 40.
        QTest::newRow("seven zeros lie halfway up")
            << QList<double>{0, 0, 0, 0, 0, 0, 0}
            << QList<QPointF>{{0, 20}, {10, 20}, {20, 20}, {30, 20}, {40, 20}, {50, 20}, {60, 20}};
        // Range 0..8: one unit is 5 pixels.
        QTest::newRow("rising climbs from one unit above the bottom to one below the top")
            << QList<double>{1, 2, 3, 4, 5, 6, 7}
            << QList<QPointF>{{0, 35}, {10, 30}, {20, 25}, {30, 20}, {40, 15}, {50, 10}, {60, 5}};
        // Equal values have no range of their own to divide by. With one unit of margin on either
        // side the range is 3..5, a unit is 20 pixels, and 4 lands at 40 - 20 = 20, the middle.
        QTest::newRow("flat fours, as the fees balance") << QList<double>{4, 4, 4} << QList<QPointF>{{0, 20}, {30, 20}, {60, 20}};
        // A single value has no gap to the next one, so it is expected twice, at both ends of the
        // width, which still gives a line to draw.
        QTest::newRow("one value is a flat line") << QList<double>{3} << QList<QPointF>{{0, 20}, {60, 20}};
        QTest::newRow("empty draws nothing") << QList<double>{} << QList<QPointF>{};
    }
    void sparklineGeometry() {
        QFETCH(QList<double>, points);
        QFETCH(QList<QPointF>, plotted);
        // The result is copied into a QList so that it can be compared with the column as a whole,
        // including its length. Points are compared with QPointF's own equality, which tolerates
        // tiny rounding differences.
        const std::vector<QPointF> got = Sparkline::plot(std::vector<double>(points.begin(), points.end()), QSizeF(60, 40));
        QCOMPARE(QList<QPointF>(got.begin(), got.end()), plotted);
    }

    void emptySparklinePaintsNothing() {
        TestScope scope;
        Sparkline line({}, dash::accent);
        line.resize(80, 30);
        QImage image(80, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background that render() paints by
        // default. The image starts transparent, so a pixel with alpha above 0 could come only
        // from the sparkline's own painting.
        line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        // The line must let the mouse through, so that it does not swallow clicks or hovering
        // meant for what lies under it.
        QVERIFY(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Halves go away from zero: 0.125 is 12.5 percent and becomes 13, and -0.125 becomes -13. Both
    // 0.125 and 0.375 are exact in binary, so these are true ties; 0.85 and 0.36 are not exact,
    // and must still come out as 85 and 36.
    void percentageRounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.75") << 0.75 << QStringLiteral("75%");
        QTest::newRow("0.125 rounds half up") << 0.125 << QStringLiteral("13%");
        QTest::newRow("0.375") << 0.375 << QStringLiteral("38%");
        QTest::newRow("0.85") << 0.85 << QStringLiteral("85%");
        QTest::newRow("0.36") << 0.36 << QStringLiteral("36%");
        QTest::newRow("1") << 1.0 << QStringLiteral("100%");
        QTest::newRow("0") << 0.0 << QStringLiteral("0%");
        QTest::newRow("-0.125 away from zero") << -0.125 << QStringLiteral("-13%");
    }
    void percentageRounding() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(dash::percentText(value), text);
    }

    void progressRowShowsItsPercentAndBar() {
        TestScope scope;
        // The two ends of the range are used, 1.0 and 0.0. The row takes a fraction, which the bar
        // keeps as it is while the text turns it into a percentage.
        auto* full = new ClassProgressRow(QStringLiteral("JHS 1 English"), QStringLiteral("22 Students"), 1.0, dash::blue);
        auto* none = new ClassProgressRow(QStringLiteral("JHS 2"), QStringLiteral("0 Students"), 0.0, dash::blue);
        Window w(dashColumn({full, none}));
        ScreenDriver screen(&w.window);
        QCOMPARE(full->percentText(), QStringLiteral("100%"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("100%")));
        QCOMPARE(full->bar()->value(), 1.0);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("0%")));
        QCOMPARE(none->bar()->value(), 0.0);
    }

    // The direction comes from the flag alone, not from the text: the first row has an empty delta
    // and must still show its chip, with the arrow in it and no words.
    void statCardTrendChip_data() {
        QTest::addColumn<bool>("positive");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("bad, empty: red down arrow only") << false << QString() << QColor(0xFFF44336)
                                                         << QStringLiteral("arrow_downward_rounded");
        QTest::newRow("good: green up arrow") << true << QStringLiteral("14%") << QColor(0xFF00C853)
                                              << QStringLiteral("arrow_upward_rounded");
    }
    void statCardTrendChip() {
        QFETCH(bool, positive);
        QFETCH(QString, delta);
        QFETCH(QColor, color);
        QFETCH(QString, icon);
        TestScope scope;
        auto* card = new DashStatCard({QStringLiteral("groups_rounded"), dash::accent, QStringLiteral("Total Students"),
                                       QStringLiteral("0"), delta, positive, QString(), std::vector<double>(7, 0.0)});
        Window w(card, 260);
        QCOMPARE(card->trendColor(), color);
        QCOMPARE(card->trendIcon(), icon);
        ScreenDriver screen(&w.window);
        auto* chip = card->findChild<DashTrendChip*>();
        QVERIFY(chip && chip->isVisible());
        // An empty delta has no text to look for, so this check is skipped for that row and the
        // arrow checks below carry it.
        if (!delta.isEmpty()) QVERIFY2(screen.has(QAccessible::StaticText, delta), screen.why());
        auto* arrow = chip->findChild<ui::Icon*>();
        QVERIFY(arrow);
        QCOMPARE(arrow->icon(), icon);
        // The trend's colour, or the nearest one that reads as an icon on its tint.
        QCOMPARE(arrow->resolvedColor(), dash::readableColor(color, 0.12, 3.0).resolve());
        // Rebuilds the surface behind the arrow by mixing 12 percent of the trend colour into the
        // card's colour. The share has to equal the 0.12 given to readableColor above, or the
        // contrast would be measured against a background the arrow does not stand on.
        const QColor cardColour = currentTheme().card.color;
        QVERIFY(ui::contrastRatio(arrow->resolvedColor(), dash::mix(cardColour, color, 0.12)) >= 3.0);
    }

    // A value too long for its space shrinks as a whole on one line; a long
    // label is cut after two lines.
    void statCardValueShrinksInsteadOfBeingCut() {
        TestScope scope;
        const QString value = QStringLiteral("$1,234,567,890.12");
        auto* card = new DashStatCard({QStringLiteral("payments_rounded"), dash::violet,
                                       QStringLiteral("Revenue from every school of the district this year"), value,
                                       QStringLiteral("2%"), true, QStringLiteral("vs last month"),
                                       {1, 2, 3, 4, 5, 6, 7}});
        // One column in a window 200 wide gives the card a tight space, so value and label both
        // have too little room at their normal size.
        auto* grid = new DashColumnsGrid({card}, 1, 1.4);
        Window w(grid, 200);
        QVERIFY(card->valueLabel()->shrinkFactor() < 1.0);
        // The list of shown lines must be the whole value as a single entry. That excludes a line
        // break as well as an ellipsis, either of which would hide or split digits of an amount.
        QCOMPARE(card->valueLabel()->shownLines(), QStringList{value});
        ScreenDriver screen(&w.window);
        auto* labelText = qobject_cast<ui::Label*>(
            screen.find(QAccessible::StaticText, QStringLiteral("Revenue from every school of the district this year")));
        QVERIFY2(labelText, screen.why());
        const QStringList label = labelText->shownLines();
        QCOMPARE(label.size(), 2);
        QVERIFY(label.last().endsWith(QChar(0x2026)));
        // The long texts must not take the sparkline's room away completely; it still has to keep
        // some height.
        QVERIFY(card->findChild<Sparkline*>()->height() > 0);
    }

    void heroBannerForms() {
        TestScope scope;
        // A quotation and an author are supplied although the form is compact, so their absence
        // further down is due to the form and not to missing data.
        auto* compact = new DashHeroBanner({QStringLiteral("Hi"), QStringLiteral("Sub"), QStringLiteral("A quote"),
                                            QStringLiteral("\u2014 Someone"), {}, true});
        auto* bare = new DashHeroBanner({QStringLiteral("Hi"), QStringLiteral("Sub"), std::nullopt, std::nullopt, {}, false});
        auto* noAuthor = new DashHeroBanner({QStringLiteral("Hi"), QStringLiteral("Sub"), QStringLiteral("A quote"),
                                             std::nullopt, {}, false});
        Window w(dashColumn({compact, bare, noAuthor}), 1000);
        // The banner's lines, the button's own label left out.
        auto texts = [](QWidget* banner) {
            QStringList out;
            // Returning false at a button stops the walk from going into it, and returning true
            // lets it continue below the node. The texts are collected in the order of the walk,
            // which the comparisons below rely on.
            walkAccessible(QAccessible::queryAccessibleInterface(banner), [&](QAccessibleInterface* i) {
                if (i->role() == QAccessible::Button) return false;
                if (i->role() == QAccessible::StaticText) out << i->text(QAccessible::Name);
                return true;
            });
            return out;
        };
        auto text = [](QWidget* banner, const QString& shown) {
            return qobject_cast<ui::Label*>(findUnder(banner, QAccessible::StaticText, shown));
        };
        // A compact banner never shows the quotation.
        QVERIFY(!texts(compact).contains(QStringLiteral("A quote")));
        QVERIFY(!texts(compact).contains(QStringLiteral("\u2014 Someone")));
        // A full one without a quotation has no column: the greeting takes the width.
        QCOMPARE(texts(bare), (QStringList{QStringLiteral("Hi"), QStringLiteral("Sub")}));
        // The quotation column is 220 wide, as checked further down, so in a window of 1000 a
        // greeting beside it could have at most 780. More than 800 is possible only when no column
        // is reserved.
        QVERIFY(text(bare, QStringLiteral("Hi"))->width() > 800);
        // A quotation without an author shows an empty author line under it.
        const QStringList shown = texts(noAuthor);
        // Takes the list from the quotation to the end, so it proves both that the author entry
        // follows directly and that nothing comes after it.
        QCOMPARE(shown.mid(shown.indexOf(QStringLiteral("A quote"))), (QStringList{QStringLiteral("A quote"), QString()}));
        ui::Label* quote = text(noAuthor, QStringLiteral("A quote"));
        ui::Label* author = text(noAuthor, QString());
        QVERIFY(author->y() > quote->y() + quote->height());
        QCOMPARE(quote->parentWidget()->width(), 220);  // not narrowed, so the quote wraps as usual
        QVERIFY(quote->resolvedFont().italic());
        // The other form on the same banner.
        noAuthor->setCompact(true);
        // The banner is switched in place, so the new form has to be laid out before its texts and
        // sizes are read.
        QCoreApplication::processEvents();
        QVERIFY(!texts(noAuthor).contains(QStringLiteral("A quote")));
        QCOMPARE(text(noAuthor, QStringLiteral("Hi"))->resolvedStyle().size, 22.0);
        // The compact banner was built with an empty action: its schedule button must remain
        // visible in the tree but be reported as disabled.
        QWidget* schedule = findUnder(compact, QAccessible::Button, QStringLiteral("View My Schedule"));
        QVERIFY(schedule);
        QVERIFY(QAccessible::queryAccessibleInterface(schedule)->state().disabled);
    }

    // Initials are the capitalised first letters of at most two words. The double blank in the
    // last row must not count as an empty word, and the third word is ignored, so the result is
    // KA.
    void avatarInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        QTest::newRow("one word") << QStringLiteral("ama") << QStringLiteral("A");
        QTest::newRow("three words") << QStringLiteral("kwame  asante boateng") << QStringLiteral("KA");
    }
    void avatarInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        TestScope scope;
        DashPersonAvatar avatar(name, 40, dash::accent);
        QCOMPARE(avatar.initials(), initials);
    }

    void searchBarTypingGoesNowhere() {
        TestScope scope;
        auto* bar = new DashSearchBar(QStringLiteral("Search students"));
        Window w(bar);
        ScreenDriver screen(&w.window);
        // The field is found by the hint text given to the constructor, which therefore has to
        // serve as its accessible name. The typed characters include markup signs to show that
        // they are kept literally.
        QVERIFY2(screen.type(QAccessible::EditableText, QStringLiteral("Search students"), QStringLiteral("a&<b>")),
                 screen.why());
        QCOMPARE(bar->field()->text(), QStringLiteral("a&<b>"));
    }

    // Colours are read when painting: a theme change is a repaint of the same widgets.
    void themeChangeRepaintsFromTheLiveTheme() {
        TestScope scope;
        // The theme belongs to a shared instance, so the starting mode is set explicitly instead
        // of relying on whatever is current.
        ThemeCubit::instance().setLightMode();
        auto* card = new DashCard(new QWidget);
        card->setFixedSize(200, 120);
        Window w(card);
        // The centre of the fixed 200 by 120 card, far from the hairline and the rounded corners,
        // where the plain fill alone decides the pixel. The content is an empty widget for the
        // same reason.
        const QPoint mid(100, 60);
        const QColor light = card->grab().toImage().pixelColor(mid);
        QCOMPARE(light, dashCardDecoration().color);
        ThemeCubit::instance().setDarkMode();
        QCoreApplication::processEvents();
        const QColor dark = card->grab().toImage().pixelColor(mid);
        QVERIFY(dark != light);
        QCOMPARE(dark, dashCardDecoration().color);
        const DashCardDecoration d = dashCardDecoration();
        QCOMPARE(d.radius, 20.0);
        // In Qt 6 alphaF() returns a float, and QCOMPARE wants both sides of the same type, hence
        // the f suffix here while the radius above is compared as a double.
        QCOMPARE(d.borderColor.alphaF(), 0.6f);
        QCOMPARE(d.shadow, (ui::BoxShadow{QColor::fromRgbF(0, 0, 0, 0.03f), QPointF(0, 8), 20, 0}));
    }

    // The status travels as an int, so the enum needs no registration for the data table; the test
    // casts it back. The colours use QColor's QRgb constructor, which ignores the leading alpha
    // byte and gives an opaque colour.
    void scheduleStatusPills_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("in progress") << int(ScheduleStatus::inProgress) << QStringLiteral("In Progress") << QColor(0xFF00C853);
        QTest::newRow("upcoming") << int(ScheduleStatus::upcoming) << QStringLiteral("Upcoming") << QColor(0xFF3A7BFF);
        QTest::newRow("meeting") << int(ScheduleStatus::meeting) << QStringLiteral("Meeting") << QColor(0xFFFFB300);
    }
    void scheduleStatusPills() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        TestScope scope;
        // The tile is never shown: its pill already exists after construction, so the label and
        // colour can be read without a window or layout.
        ScheduleTile tile(QStringLiteral("08:00 AM"), QStringLiteral("Staff Meeting"), QStringLiteral("General"),
                          QStringLiteral("groups_rounded"), dash::violet, ScheduleStatus(status));
        auto* pill = tile.findChild<DashPill*>();
        QVERIFY(pill);
        QCOMPARE(pill->label(), text);
        QCOMPARE(pill->color(), color);
        QVERIFY(tile.findChildren<Tappable*>().isEmpty());
    }

    // In a band's narrow column the pill goes under the title, which keeps
    // to one or two lines; given the room it goes back beside it.
    void scheduleTileStacksItsPillWhenNarrow() {
        TestScope scope;
        auto* tile = new ScheduleTile(QStringLiteral("08:00 AM"), QStringLiteral("Mathematics \u2014 Algebra Basics"),
                                      QStringLiteral("JHS 2 \u00b7 Room 4"), QStringLiteral("calculate_rounded"),
                                      dash::accent, ScheduleStatus::inProgress);
        Window w(tile, 300);
        // Picks the second label by position. value() yields null instead of failing when there
        // are fewer, and the text comparison after it confirms that this label really is the
        // title; a new label placed before it would need another index here.
        auto* title = tile->findChildren<ui::Label*>().value(1);
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Mathematics \u2014 Algebra Basics"));
        auto* pill = tile->findChild<DashPill*>();
        // Under the title, or beside it, as it stands on the screen.
        auto pillUnderTitle = [&] {
            // Both corners are mapped to the tile because the two widgets need not share a parent.
            // A title at y 10 with height 20 covers 10 to 29, so a pill starting at 30 counts as
            // under it and one starting at 29 does not.
            return pill->mapTo(tile, QPoint(0, 0)).y() > title->mapTo(tile, QPoint(0, 0)).y() + title->height() - 1;
        };
        // Moving the pill can take more than one layout pass, so the position is polled; the same
        // holds after the window is widened.
        QTRY_VERIFY(pillUnderTitle());
        QVERIFY2(title->shownLines().size() <= 2, qPrintable(title->shownLines().join('|')));
        w.window.resize(720, w.window.height());
        QTRY_VERIFY(!pillUnderTitle());
        QCOMPARE(title->shownLines().size(), 1);
    }

    // A large box is put together from small pieces; it must show what the
    // one antialiased fill and hairline of its outline show, wherever it
    // falls within a pixel and whatever its colours.
    void largeBoxMatchesItsShape_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QPointF>("offset");
        const QColor card(0xFF, 0xFF, 0xFF), border(0, 0, 0, 60);
        QTest::newRow("whole pixels") << QRectF(0, 0, 300, 180) << 20.0 << card << border << QPointF(0, 0);
        QTest::newRow("half pixels inside") << QRectF(0.5, 0.5, 299, 179) << 12.0 << card << border << QPointF(0, 0);
        QTest::newRow("odd fractions") << QRectF(3.3, 7.75, 251.2, 120.4) << 14.0 << card << border << QPointF(0, 0);
        QTest::newRow("translucent fill") << QRectF(10, 10, 280, 150) << 16.0 << QColor(40, 90, 200, 128) << border
                                          << QPointF(0, 0);
        // An invalid QColor means no hairline at all. It differs from the transparent fill in the
        // next row, which is a valid colour with alpha 0 and is turned into an empty brush.
        QTest::newRow("no border") << QRectF(10, 10, 280, 150) << 20.0 << card << QColor() << QPointF(0, 0);
        QTest::newRow("border only") << QRectF(10.5, 10.5, 280, 150) << 14.0 << QColor(Qt::transparent)
                                     << QColor(20, 20, 20) << QPointF(0, 0);
        // The radius is larger than the box allows. It has to be limited to half the shorter side,
        // here 100 / 2 = 50, which turns the short ends into half circles.
        QTest::newRow("radius past half") << QRectF(8, 8, 280, 100) << 400.0 << card << border << QPointF(0, 0);
        QTest::newRow("translated painter") << QRectF(0.5, 0.5, 240, 140) << 20.0 << card << border
                                            << QPointF(17.25, 3.5);
    }
    void largeBoxMatchesItsShape() {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QPointF, offset);
        // Draws the same box by one of two routes: through paintBox, or directly as one rounded
        // fill plus one stroke, which serves as the reference. Image size, background and offset
        // are shared, so a difference can come only from the drawing itself.
        auto render = [&](bool asShape) {
            QImage image(340, 220, QImage::Format_ARGB32_Premultiplied);
            // An opaque, uneven green under the box makes translucent edges and fills mix with
            // something visible, so overlaps or gaps between pieces would show up in the colour
            // channels.
            image.fill(QColor(0x30, 0x60, 0x30));
            QPainter p(&image);
            p.translate(offset);
            const QBrush brush = fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush);
            if (!asShape) {
                dash::paintBox(p, rect, radius, brush, border);
                return image;
            }
            // The reference limits the radius itself: 400 on a box of 280 by 100 becomes 50, and
            // an ordinary 20 stays 20.
            const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawRoundedRect(rect, r, r);
            if (border.isValid()) {
                QPen pen(border, 1);
                pen.setCosmetic(true);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                // A stroke is centred on its path, so the path moves in by half a pixel to keep
                // the one pixel line inside the box. The radius shrinks by the same half, 20 to
                // 19.5, so that both curves share their centre.
                p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
            }
            return image;
        };
        const QImage drawn = render(false), shape = render(true);
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = shape.pixel(x, y);
                // Keeps the largest difference found in a single channel of a single pixel. An
                // average would let a thin seam between two pieces disappear among thousands of
                // equal pixels.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // Allows 2 steps out of 255 for rounding when antialiased parts are blended separately; a
        // visible seam or a doubled edge would go well past that.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
        // Painted twice, the second from what the first left behind, the same.
        QCOMPARE(render(false), drawn);
    }

    // Hovering the chart shows the values of the day under the pointer.
    void chartTooltipShowsTheDayUnderThePointer() {
        TestScope scope;
        auto* chart = new PerformanceChart;
        Window w(chart, 640);
        PerformanceChartView* view = chart->view();
        // Indexes count from zero: series 0, day 3, which the tooltip names Thu. Taking the
        // position from the view itself keeps the test independent of how the plot is scaled.
        const QPointF thu = view->pointAt(0, 3);
        QTest::mouseMove(view, thu.toPoint());
        QCOMPARE(view->tooltipLines(), (QStringList{QStringLiteral("Thu"), QStringLiteral("Excellent: 78"),
                                                     QStringLiteral("Good: 60"), QStringLiteral("Average: 42"),
                                                     QStringLiteral("Needs Improvement: 19")}));
        // The plot must leave at least 30 pixels free on its left and end no lower than 220 - 28 =
        // 192.
        QVERIFY(view->plotRect().left() >= 30);
        QVERIFY(view->plotRect().bottom() <= 220 - 28);
    }
};

QUORVIN_TEST(TestDashWidgets)
#include "test_dash_widgets.moc"
