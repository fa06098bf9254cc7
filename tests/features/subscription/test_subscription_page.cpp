/*
 * Drives the subscription page through its accessible controls and checks the prices, the plan
 * buttons and how many columns the plan cards take. Each test builds its own PlansScreen, which
 * sets up the backend and shows a page in a window. A ScreenDriver then finds and clicks things by
 * role and name in that window, so it goes on working when open() swaps the page.
 */
#include "core/ui/overlay_host.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/subscription/presentation/pages/subscription_page.h"
#include "support/backend_client.h"
#include "support/grid_columns.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace quorvin::test;

namespace {

// Members are destroyed in reverse order: the window goes first and takes the page with it, then
// the backend, then the scope.
struct PlansScreen {
    TestScope scope;
    TestBackend backend;
    QWidget window;
    SubscriptionPage* page = nullptr;
    explicit PlansScreen(int width = 1300) {
        useBackend(scope, backend);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 2400);
        open();
    }
    // Replaces the page with a fresh one. The first call deletes a null pointer, which does
    // nothing. Adding the page to the layout makes the window its parent, and processing events
    // lets the layout settle before a test looks.
    void open() {
        delete page;
        page = new SubscriptionPage;
        window.layout()->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
    }
};

// False for a segment that is missing as well as for one that is not checked.
bool selected(ScreenDriver& screen, const QString& segment) {
    QWidget* w = screen.find(QAccessible::RadioButton, segment);
    return w && QAccessible::queryAccessibleInterface(w)->state().checked;
}

const QString kYearly = QStringLiteral("Yearly  \u00B7 Save 20%");

}  // namespace

class TestSubscriptionPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void billingSwitchChangesThePaidPrices() {
        PlansScreen s;
        ScreenDriver screen(&s.window);
        auto shows = [&](std::initializer_list<const char*> texts) {
            for (const char* t : texts)
                if (!screen.has(QAccessible::StaticText, QString::fromUtf8(t))) return false;
            return true;
        };
        QVERIFY(selected(screen, kYearly) && !selected(screen, QStringLiteral("Monthly")));
        // Yearly is the monthly price less 20%: 15 becomes 12 and 10 becomes 8. The free plan
        // stays at $0 either way.
        QVERIFY(shows({"$12", "per month, billed yearly", "$8", "per teacher / month", "$0", "forever"}));
        QVERIFY2(screen.click(QAccessible::RadioButton, QStringLiteral("Monthly")), screen.why());
        QVERIFY(selected(screen, QStringLiteral("Monthly")) && !selected(screen, kYearly));
        QVERIFY(shows({"$15", "per month", "$10", "per teacher / month", "$0", "forever"}));
        // The old price must be gone, not just joined by the new one.
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("$12")));
        // The selected segment again: nothing changes.
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("Monthly")));
        QVERIFY(shows({"$15", "per month", "$10"}));
        QVERIFY(screen.click(QAccessible::RadioButton, kYearly));
        QVERIFY(shows({"$12", "per month, billed yearly", "$8"}));
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("Monthly")));
        // Monthly is selected when the page is replaced, so finding yearly again shows that a new
        // page does not take over the choice.
        s.open();
        QVERIFY(selected(screen, kYearly));
        QVERIFY(shows({"$12", "per month, billed yearly"}));
    }

    // Free is always the current plan; the other buttons ripple and nothing more.
    void planButtonsLeadNowhere() {
        PlansScreen s;
        ScreenDriver screen(&s.window, &s.backend);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Current Plan")));
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Current Plan")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Up to 2 classes")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("POPULAR")));
        for (const char* b : {"Upgrade to Pro", "Choose School"})
            QVERIFY2(screen.click(QAccessible::Button, QString::fromLatin1(b)), screen.why());
        QVERIFY(!shownSnack(&s.window));
        QTest::qWait(50);  // checks that nothing is sent
        QVERIFY(s.backend.requests().isEmpty());
        QVERIFY(selected(screen, kYearly));
    }

    void planColumnsFollowTheContentWidth_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("columns");
        // Page width is content width plus 32 in the two narrow rows and plus 56 in the wide ones.
        // The steps are multiples of 340: 680 fits two columns, 1020 three and 1360 four, while
        // 679 falls one pixel short of two.
        QTest::newRow("679 content: one") << 679 + 32 << 1;
        QTest::newRow("680 content: two") << 680 + 32 << 2;
        QTest::newRow("1020 content: three") << 1020 + 56 << 3;
        QTest::newRow("1360 content: four, three cards at the left") << 1360 + 56 << 4;
    }
    void planColumnsFollowTheContentWidth() {
        QFETCH(int, pageWidth);
        QFETCH(int, columns);
        PlansScreen s(pageWidth);
        s.window.resize(pageWidth, 5000);  // one column is tall: no scroll bar
        QCoreApplication::processEvents();
        ScreenDriver screen(&s.window);
        const GridColumns c = gridColumnsOf(screen, {QStringLiteral("Free"), QStringLiteral("Pro"), QStringLiteral("School")});
        // Three cards cannot fill more than three columns: at 1360 four fit and three are used.
        QCOMPARE(c.used, std::min(columns, 3));
        QCOMPARE(c.fitting, columns);
    }
};

QUORVIN_TEST(TestSubscriptionPage)
#include "test_subscription_page.moc"
