/*
 * Drives the HR tab of the school page against a scripted backend and checks what it shows and
 * what its three writes send: running the payroll, paying a payslip and adding staff. Each test
 * fills a SchoolData or takes the harness's own, opens the page, waits until it has settled, then
 * opens the tab and reads or taps by accessible role and name. The reply to a write is scripted
 * before the tap that sends it. h.loads() tells a reload from none: it stands at 1 after opening
 * and at 2 after an accepted write.
 */
#include "features/school/presentation/pages/school_erp_page.h"
#include "core/ui/icons.h"
#include "core/ui/tappable.h"
#include "school_erp_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cstdint>
#include <limits>

using namespace quorvin::test;

// QTest keeps table cells as QVariant, so the type must be declared before addColumn and QFETCH
// use it, and at global scope.
Q_DECLARE_METATYPE(quorvin::test::BackendJson)

class TestSchoolErpStaffPayroll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Staff salaries in whole dollars (halves away from zero), payslips in
    // dollars and cents, the server's net total, a check for a paid one.
    void staffAndPayslipRows() {
        SchoolData data;
        // 150050 cents is 1500.50 dollars, an exact half: $1501 tells rounding away from zero from
        // cutting off or rounding to even, which both give $1500. Kwame has no department and
        // keeps the separator, "Head · ". The last row has a number for a name and nothing else,
        // and must still show as "7", " · " and "$0/mo".
        data.staff = {{{"name", "Ama"}, {"position", "Teacher"}, {"department", "Primary"}, {"salary_cents", 150000}},
                      {{"name", "Kwame"}, {"position", "Head"}, {"salary_cents", 150050}},
                      {{"name", 7}}};
        // The two nets add up to 250090 cents while the total says 250000, so "Net $2500.00" can
        // only be the server's figure; a sum made by the page would read $2500.90.
        data.payroll = {{"payslips", {{{"id", 1}, {"staff", "Ama"}, {"gross_cents", 300000}, {"net_cents", 250000},
                                       {"status", "pending"}},
                                      {{"id", 2}, {"staff", "Kwame"}, {"gross_cents", 100}, {"net_cents", 90}, {"status", "paid"}}}},
                        {"total_net_cents", 250000}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("HR"));
        // No date is given here, so the month in the payroll heading relies on the harness's
        // default clock standing in March 2024.
        for (const char* text : {"Staff (3)", "Teacher · Primary", "$1500/mo", "Head · ", "$1501/mo", "7", " · ", "$0/mo",
                                 "Payroll · 2024-03", "Net $2500.00", "gross $3000.00 · net $2500.00",
                                 "gross $1.00 · net $0.90"})
            QVERIFY2(h.screen->has(QAccessible::StaticText, text), text);
        QVERIFY(h.screen->has(QAccessible::Button, "Pay Ama"));
        QVERIFY(!h.screen->has(QAccessible::Button, "Pay Kwame"));
        int checks = 0;
        // The search covers the whole page, hidden widgets too, so only visible icons count. The
        // count after the loop is needed because a loop that finds no icon would check nothing and
        // pass.
        for (ui::Icon* icon : h.page->findChildren<ui::Icon*>())
            if (icon->isVisible() && icon->icon() == "check_circle_rounded") {
                QCOMPARE(icon->resolvedColor(), QColor(0xFF00C853));
                QCOMPARE(icon->iconSize(), 22.0);
                ++checks;
            }
        QCOMPARE(checks, 1);
    }

    // Amounts at and past the ends of the 64-bit range saturate there instead
    // of overflowing; a value that is not a number reads as 0.
    void extremeAmounts_data() {
        // The cell is JSON and not an integer, so that a row can hold an unsigned number, a real
        // or text, as a server might send it.
        QTest::addColumn<BackendJson>("cents");
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QString>("money");
        const QString top = QStringLiteral("92233720368547758");
        // One more than a signed 64-bit integer holds, so it becomes 9223372036854775807 cents:
        // 92233720368547758 dollars and 7 cents, and the 7 cents round down in the salary.
        QTest::newRow("2^63") << BackendJson(std::uint64_t(1) << 63) << "$" + top + "/mo" << "$" + top + ".07";
        QTest::newRow("2^63 - 1") << BackendJson(std::numeric_limits<std::int64_t>::max()) << "$" + top + "/mo"
                                  << "$" + top + ".07";
        // This end is one further from zero, hence .08 and not .07. Its magnitude does not fit the
        // signed type, so plain negation before formatting would overflow.
        QTest::newRow("-2^63") << BackendJson(std::numeric_limits<std::int64_t>::min()) << "$-" + top + "/mo"
                               << "$-" + top + ".08";
        QTest::newRow("1e300") << BackendJson(1e300) << "$" + top + "/mo" << "$" + top + ".07";
        QTest::newRow("-1e300") << BackendJson(-1e300) << "$-" + top + "/mo" << "$-" + top + ".08";
        QTest::newRow("9.3e18") << BackendJson(9.3e18) << "$" + top + "/mo" << "$" + top + ".07";
        // Large but still inside the range, so it must come through exact; together with 9.3e18 it
        // brackets the point where saturation starts.
        QTest::newRow("9.2e18") << BackendJson(9.2e18) << "$92000000000000000/mo" << "$92000000000000000.00";
        QTest::newRow("2^53 as a real") << BackendJson(9007199254740992.0) << "$90071992547410/mo" << "$90071992547409.92";
        // Less than half a dollar rounds to 0, and the salary must not show "-0". With cents the
        // sign has to stay although the dollar part is 0.
        QTest::newRow("-49 cents") << BackendJson(-49) << "$0/mo" << "$-0.49";
        QTest::newRow("NaN as text") << BackendJson("NaN") << "$0/mo" << "$0.00";
        // Text is not parsed even where it would read as a number.
        QTest::newRow("12.5 as text") << BackendJson("12.5") << "$0/mo" << "$0.00";
    }
    void extremeAmounts() {
        QFETCH(BackendJson, cents);
        QFETCH(QString, salary);
        QFETCH(QString, money);
        SchoolData data;
        // The same value goes into the salary, gross, net and total, so one row covers both the
        // whole-dollar and the cents format.
        data.staff = {{{"name", "Ama"}, {"position", "Teacher"}, {"salary_cents", cents}}};
        data.payroll = {{"payslips", {{{"id", 1}, {"staff", "Ama"}, {"gross_cents", cents}, {"net_cents", cents}}}},
                        {"total_net_cents", cents}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("HR"));
        QVERIFY2(h.screen->has(QAccessible::StaticText, salary), qPrintable(salary));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Net " + money));
        const QString sub = "gross " + money + " · net " + money;
        QVERIFY2(h.screen->has(QAccessible::StaticText, sub), qPrintable(sub));
    }

    // Without payslips there is no net total; "Run" is there all the same
    // and runs for the month the page was opened, also after it ended.
    void runPayrollForTheMonthOpened() {
        SchoolData data;
        // Ten minutes before the month ends, so that the clock can pass into April while the page
        // stays open.
        ErpHarness h(data, QDateTime(QDate(2024, 3, 31), QTime(23, 50)));
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "No payslips"));
        // The pattern is anchored and case-sensitive, so it finds the heading's total whatever its
        // amount and not the "net" inside a payslip line.
        QVERIFY(h.screen->names(QAccessible::StaticText).filter(QRegularExpression("^Net ")).isEmpty());
        h.clock->set(QDateTime(QDate(2024, 4, 1), QTime(0, 10)));
        data.payroll = {{"payslips", {{{"id", 5}, {"staff", "Ama"}, {"gross_cents", 1000}, {"net_cents", 900}}}},
                        {"total_net_cents", 900}};
        // Served only after the page has loaded the empty payroll, so "Net $9.00" at the end can
        // come only from the reload after the run.
        serveSchool(h.backend, data);
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"generated", 1}}));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        const auto sent = h.screen->waitForRequest("POST", "/school/payroll/run");
        QVERIFY(sent);
        QCOMPARE(sent->body, QByteArray(R"({"period":"2024-03"})"));
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Payroll generated."; }));
        QVERIFY(h.settled());
        QVERIFY(h.screen->has(QAccessible::StaticText, "Net $9.00"));
    }

    // "Pay" pays at once, with no body; a second tap while it runs is not
    // taken; a refusal shows the server's message and reloads nothing.
    void payAPayslip() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // hold() keeps the answer back until release(), which leaves time to look at the busy
        // button and tap it again.
        h.backend.reply("POST", "/school/payroll/91/pay", Reply::message(409, "Already paid.").hold());
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Ama Mensah"));
        // Looks the button up anew on each call, so no pointer is kept that a rebuilt list could
        // leave dangling.
        const auto pay = [&] { return qobject_cast<ui::Tappable*>(h.screen->find(QAccessible::Button, "Pay Ama Mensah")); };
        QVERIFY(pay() && pay()->isBusy());
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Ama Mensah"));
        const auto sent = h.screen->waitForRequest("POST", "/school/payroll/91/pay");
        QVERIFY(sent);
        QVERIFY(sent->body.isEmpty());
        // The request must have reached the backend before release(), or there would be no held
        // answer to let go.
        QVERIFY(h.backend.waitForHeld(1));
        QVERIFY(pay()->isBusy());
        QVERIFY(h.backend.release());
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Already paid."; }));
        QVERIFY(!pay()->isBusy());
        // Both taps together made one request, and the only load is the one from opening the page.
        QCOMPARE(h.backend.requestsTo("POST", "/school/payroll/91/pay").size(), 1);
        QCOMPARE(h.loads(), 1);

        // The refusal must leave the button usable: the same payslip is paid again, now with an
        // accepting reply.
        h.backend.reply("POST", "/school/payroll/91/pay", Reply::json({{"ok", true}}));
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Ama Mensah"));
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Paid."; }));
        QVERIFY(h.settled());
        QCOMPARE(h.loads(), 2);
    }

    // The salary goes in dollars as a real number; the name must be given
    // and the salary must read as a number, nothing else is checked.
    void addStaff_data() {
        // One text for each label in addStaff(), in the same order; an empty one leaves its field
        // untouched.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("body");  // empty: nothing sent
        QTest::newRow("full") << QStringList{" Ama ", " Bursar ", "Finance", "1500.50"}
                              << QByteArray(R"({"name":"Ama","position":"Bursar","department":"Finance","salary":1500.5})");
        // A position of one space is trimmed to nothing and its key left out, not sent empty. The
        // whole number still goes as a real, 1500.0.
        QTest::newRow("name and salary") << QStringList{"Ama", " ", "", "1500"}
                                         << QByteArray(R"({"name":"Ama","salary":1500.0})");
        QTest::newRow("zero") << QStringList{"Ama", "", "", "0"} << QByteArray(R"({"name":"Ama","salary":0.0})");
        QTest::newRow("below zero") << QStringList{"Ama", "", "", "-100"} << QByteArray(R"({"name":"Ama","salary":-100.0})");
        QTest::newRow("letters") << QStringList{"Ama", "", "", "lots"} << QByteArray();
        QTest::newRow("blank salary") << QStringList{"Ama", "", "", ""} << QByteArray();
        QTest::newRow("blank name") << QStringList{"  ", "", "", "10"} << QByteArray();
    }
    void addStaff() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, body);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/staff", Reply::json({{"ok", true}}, 201));
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Add staff"));
        const QStringList labels = {"Full name", "Position", "Department", "Monthly salary (USD)"};
        for (int i = 0; i < labels.size(); ++i)
            if (!typed.at(i).isEmpty()) QVERIFY2(h.screen->type(QAccessible::EditableText, labels.at(i), typed.at(i)), h.screen->why());
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        if (body.isEmpty()) {
            // A missing request cannot be waited for, so a fixed time is given for one to turn up.
            // The form refuses without a snack message.
            QTest::qWait(100);  // checks that nothing is sent
            QVERIFY(h.backend.requestsTo("POST", "/school/staff").isEmpty());
            QCOMPARE(h.snack(), QString());
            return;
        }
        const auto sent = h.screen->waitForRequest("POST", "/school/staff");
        QVERIFY(sent);
        // Compared byte for byte, so the order of the keys and the way the number is written are
        // fixed too.
        QCOMPARE(sent->body, body);
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Staff added."; }));
        QVERIFY(h.settled());
        QCOMPARE(h.loads(), 2);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// meta-object code would be missing at link time.
QUORVIN_TEST(TestSchoolErpStaffPayroll)
#include "test_school_erp_staff_payroll.moc"
