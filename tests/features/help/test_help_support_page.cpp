/*
 * Checks the help page at several widths and through its accessibility tree: how many columns the
 * channel cards take, how the questions open and close, where the dividers sit, and that the
 * channels and search field start nothing. HelpScreen shows the page in a window of a given width,
 * and a ScreenDriver on that window does the clicking, typing and looking up. An answer counts as
 * shown only when its text is present in the tree, so the tests compare whole answer strings.
 */
#include "core/router/router.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/help/presentation/pages/help_support_page.h"
#include "support/grid_columns.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace quorvin::test;

namespace {

struct HelpScreen {
    // First member, so it exists before the page is built and outlives both the window and the
    // page.
    TestScope scope;
    QWidget window;
    HelpSupportPage* page = new HelpSupportPage;
    explicit HelpScreen(int width) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        // Hands the page to the window, which deletes it; the page member is only a pointer for
        // lookups.
        box->addWidget(page);
        window.resize(width, 3000);  // tall enough for no scroll bar
        window.show();
        QCoreApplication::processEvents();
    }
};

// An open question reports itself as a checked button. A question that can't be found gives false
// too, so a negative result is best paired with a lookup or click that succeeded.
bool isOpen(ScreenDriver& screen, const QString& question) {
    QWidget* w = screen.find(QAccessible::Button, question);
    return w && QAccessible::queryAccessibleInterface(w)->state().checked;
}

const QString kQ3 = QStringLiteral("How do I withdraw my earnings?");
const QString kQ5 = QStringLiteral("How do I enable two-factor authentication?");
const QString kA3 = QStringLiteral("Open Wallet, add a payout method, then tap Withdraw. Payouts are processed to your "
                                   "default method on the scheduled date.");
const QString kA5 = QStringLiteral("Go to Profile \u2192 Account & Security \u2192 Two-Factor Authentication and follow "
                                   "the prompts to secure your account.");

}  // namespace

class TestHelpSupportPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the window width, the grid width left after the page's side padding, and the
    // expected columns. The padding takes 56 in the widest row (1176 - 1120) and 32 in the others
    // (592 - 560). The last two rows stand one pixel either side of the switch from two columns to
    // one.
    void channelColumnsFollowTheContentWidth_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("1120: four") << 1176 << 1120 << 4;
        QTest::newRow("600: two") << 632 << 600 << 2;
        QTest::newRow("560: two") << 592 << 560 << 2;
        QTest::newRow("559: one") << 591 << 559 << 1;
    }
    void channelColumnsFollowTheContentWidth() {
        QFETCH(int, pageWidth);
        QFETCH(int, contentWidth);
        QFETCH(int, columns);
        HelpScreen s(pageWidth);
        ScreenDriver screen(&s.window);
        // Checked before the columns, so a change in page padding fails here with its own numbers
        // instead of looking like a wrong column count.
        QCOMPARE(s.page->findChild<DashAutoGrid*>()->width(), contentWidth);
        const GridColumns c = gridColumnsOf(screen, {QStringLiteral("Live Chat"), QStringLiteral("Email Support"),
                                             QStringLiteral("Documentation"), QStringLiteral("Community")});
        QCOMPARE(c.used, columns);
        QCOMPARE(c.fitting, columns);
    }

    // Questions open and close on their own, several at a time.
    void answersOpenAndCloseInPlace() {
        HelpScreen s(1200);
        ScreenDriver screen(&s.window);
        // One button for each question and no others; the channels and the search field add none.
        QCOMPARE(screen.names(QAccessible::Button).size(), 5);
        QVERIFY(!screen.has(QAccessible::StaticText, kA3));
        QVERIFY2(screen.click(QAccessible::Button, kQ3), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, kQ5), screen.why());
        QVERIFY(isOpen(screen, kQ3) && isOpen(screen, kQ5));
        QVERIFY(screen.has(QAccessible::StaticText, kA3));
        QVERIFY(screen.has(QAccessible::StaticText, kA5));
        // Closing the third question must leave the fifth open, which would fail if the questions
        // shared one open state.
        QVERIFY(screen.click(QAccessible::Button, kQ3));
        QVERIFY(!isOpen(screen, kQ3));
        QVERIFY(!screen.has(QAccessible::StaticText, kA3));
        QVERIFY(screen.has(QAccessible::StaticText, kA5));
        // By keyboard too.
        QVERIFY(screen.tabTo(QAccessible::Button, kQ3));
        // The key goes to whatever has focus, so tabTo has to come first. The question was closed
        // just above, so Return opens it again.
        QVERIFY(screen.press(Qt::Key_Return));
        QVERIFY(isOpen(screen, kQ3));
    }

    // Five questions have four visible dividers, and each lies lower than the top of the first
    // question, so none stands above the list. Hidden dividers are left out of the count, since
    // the page may hold them without showing them.
    void firstQuestionHasNoDividerAbove() {
        HelpScreen s(1200);
        ScreenDriver screen(&s.window);
        QList<QWidget*> dividers;
        for (QWidget* w : s.page->findChildren<QWidget*>(QStringLiteral("faqDivider")))
            if (w->isVisible()) dividers << w;
        QCOMPARE(dividers.size(), 4);
        const int firstHeader =
            screen.find(QAccessible::Button, QStringLiteral("How do I generate a lesson plan with AI?"))->mapTo(s.page, QPoint()).y();
        // Both positions are mapped to the page, because y() alone is relative to each widget's
        // own parent and could not be compared.
        for (QWidget* d : dividers) QVERIFY(d->mapTo(s.page, QPoint()).y() > firstHeader);
    }

    // Fixed content: the answers' quotes, arrows and dash; the channels and
    // the search field lead nowhere.
    void fixedContentLeadsNowhere() {
        HelpScreen s(1200);
        ScreenDriver screen(&s.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("How do I generate a lesson plan with AI?")));
        QVERIFY(screen.has(QAccessible::StaticText,
                           QStringLiteral("Open AI Studio or Lesson Planner, choose your subject and grade, then tap "
                                          "\"AI Lesson\". You can refine the result and publish it to a class.")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Can I switch curricula or countries?")));
        QVERIFY(screen.has(QAccessible::StaticText,
                           QStringLiteral("Yes \u2014 visit Curriculum Hub to browse and map standards across countries "
                                          "and curricula, with AI translation available.")));
        QVERIFY(screen.has(QAccessible::StaticText, HelpSupportPage::supportEmail));
        for (const char* c : {"Live Chat", "Email Support", "Documentation", "Community"}) {
            // The text is looked up first, so that a renamed channel fails here rather than
            // passing the "not a button" check by being absent.
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(c)), c);
            QVERIFY2(!screen.has(QAccessible::Button, QString::fromLatin1(c)), c);
        }
        QVERIFY2(screen.type(QAccessible::EditableText, QStringLiteral("Search help articles..."), QStringLiteral("wallet")),
                 screen.why());
        // Typing "wallet" neither filters the questions nor adds a button: the count is still
        // five.
        QCOMPARE(screen.names(QAccessible::Button).size(), 5);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included below, after the
// full class definition.
QUORVIN_TEST(TestHelpSupportPage)
#include "test_help_support_page.moc"
