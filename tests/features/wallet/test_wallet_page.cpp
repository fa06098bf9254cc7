/*
 * Checks the wallet page by itself in a window: its wide and narrow layouts, the colours of its
 * amounts and status chips, and which of its buttons respond. WalletScreen shows the page at a
 * given width, and its helpers look labels up by text and give their positions. The button test
 * works through a ScreenDriver instead, with timers it moves by hand.
 */
#include "core/ui/label.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/wallet/presentation/pages/wallet_page.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

struct WalletScreen {
    TestScope scope;
    QWidget window;
    // Built after the scope and the window, in order of declaration. The window owns it once the
    // constructor has added it to the layout.
    WalletPage* page = new WalletPage;
    explicit WalletScreen(int width) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(page);
        window.resize(width, 2400);
        window.show();
        QCoreApplication::processEvents();
    }
    // Hidden labels are passed over, so null means the text is not on show, even if a label
    // holding it exists. This relies on the constructor having shown the window.
    ui::Label* label(const QString& text) const {
        for (auto* l : page->findChildren<ui::Label*>())
            if (l->isVisible() && l->text() == text) return l;
        return nullptr;
    }
    // Top left corner of the label in page coordinates, so labels in different cards can be
    // compared. The text must be on show: label() must not give null here.
    QPoint at(const QString& text) const { return label(text)->mapTo(page, QPoint()); }
};

}  // namespace

class TestWalletPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsItsOwnWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1000 is wide") << 1000 << true;
        QTest::newRow("999 is narrow") << 999 << false;
    }
    void layoutFollowsItsOwnWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        WalletScreen s(width);
        QCOMPARE(s.page->isWide(), wide);
        QVERIFY(s.label(QStringLiteral("Transactions")) && s.label(QStringLiteral("Payout Methods")));
        QCOMPARE(s.label(QStringLiteral("Next Payout")) != nullptr, wide);
        const QPoint tx = s.at(QStringLiteral("Transactions")), methods = s.at(QStringLiteral("Payout Methods"));
        // Wide sets the two cards side by side with their titles level. Narrow stacks them in one
        // column, payout methods first.
        if (wide) {
            QVERIFY(tx.x() < methods.x());
            QCOMPARE(tx.y(), methods.y());
            QVERIFY(s.at(QStringLiteral("Next Payout")).y() > methods.y());
        } else {
            QCOMPARE(tx.x(), methods.x());
            QVERIFY(methods.y() < tx.y());
        }
        QCOMPARE(s.label(QStringLiteral("Available Balance"))->mapTo(s.page, QPoint()).y() <
                     s.at(QStringLiteral("Total Earnings")).y(),
                 true);
    }

    void transactionAmountsAndStatuses() {
        WalletScreen s(1200);
        const std::pair<const char*, QColor> amounts[] = {{"+$45", dash::green}, {"+$30", dash::green},
                                                          {"-$200", dash::red},  {"+$60", dash::green},
                                                          {"+$25", dash::green}, {"-$150", dash::red}};
        for (const auto& [text, color] : amounts) {
            ui::Label* l = s.label(QString::fromLatin1(text));
            QVERIFY2(l, text);
            // In the status colour made to read on the card.
            QCOMPARE(l->resolvedStyle().color, dash::readableColor(color).resolve());
            // The compare above ties the colour to readableColor(); this holds the result itself
            // to a contrast of at least 4.5 on the card.
            QVERIFY(ui::contrastRatio(l->resolvedStyle().color, dash::surface(currentTheme())) >= 4.5);
        }
        QHash<QString, QColor> chips;
        // Chips with the same label overwrite one another, so the last one found is compared. A
        // label with no chip gives an invalid colour, which fails the compare.
        for (auto* c : s.page->findChildren<DashStatusChip*>()) chips.insert(c->label(), c->color());
        QCOMPARE(chips.value(QStringLiteral("Completed")), dash::green);
        QCOMPARE(chips.value(QStringLiteral("Processing")), dash::blue);
        QCOMPARE(chips.value(QStringLiteral("Pending")), dash::amber);
        QCOMPARE(chips.value(QStringLiteral("Default")), dash::green);
    }

    // Only "Withdraw" reacts: a second tap replaces its snack bar.
    void onlyWithdrawReacts() {
        WalletScreen s(1200);
        auto timers = std::make_shared<ManualTimers>();
        // Provided before the first click, so that the test can pass the snack bar's four seconds
        // at once.
        s.scope.provide<Timers>(timers);
        ScreenDriver screen(&s.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Add Method")), screen.why());
        QVERIFY(!shownSnack(&s.window));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Withdraw")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Withdraw")));
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("Withdrawal request started"));
        // One note: none follows once it is gone.
        timers->advance(4000);
        QVERIFY(!shownSnack(&s.window));
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Withdraw", "Add Method"}));
    }
};

QUORVIN_TEST(TestWalletPage)
#include "test_wallet_page.moc"
