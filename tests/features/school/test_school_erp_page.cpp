#include "features/school/presentation/pages/school_erp_page.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "school_erp_fixture.h"
#include "support/test_registry.h"

#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

namespace {

QStringList paths(const TestBackend& backend) {
    QStringList out;
    for (const RecordedRequest& r : backend.requests()) out << QString::fromLatin1(r.method + ' ' + r.path);
    return out;
}

const QStringList kOneLoad = {"GET /school/dashboard", "GET /school/students", "GET /school/fees",
                              "GET /school/attendance", "GET /school/exams", "GET /school/staff",
                              "GET /school/payroll"};

}  // namespace

class TestSchoolErpPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One pass of seven reads, each after the one before has answered, for
    // the day and month the page was opened; then the Overview's figures.
    void loadsEverythingInOnePassForTheDayItOpened() {
        SchoolData data = SchoolData::sample();
        data.dashboard["by_grade"] = {{"B4", 12}, {"B5", 3}};
        ErpHarness h(data);
        h.backend.reply("GET", "/school/dashboard", Reply::json(data.dashboard).after(400));
        SchoolErpPage* page = h.open();
        QVERIFY(page->isLoading());
        QVERIFY2(h.screen->has(QAccessible::ProgressBar, "Loading"), h.screen->why());
        QTest::qWait(80);
        QCOMPARE(h.backend.requests().size(), 1);  // the students wait for the figures
        QVERIFY(h.settled());
        QCOMPARE(paths(h.backend), kOneLoad);
        QCOMPARE(h.backend.requests().at(3).queryValue("date"), QStringLiteral("2024-03-09"));
        QCOMPARE(h.backend.requests().at(6).queryValue("period"), QStringLiteral("2024-03"));

        QCOMPARE(page->tab(), int(SchoolErpPage::Tab::overview));
        QVERIFY(!h.screen->has(QAccessible::ProgressBar, "Loading"));
        for (const char* text : {"Students", "Enrolled", "Collected", "Outstanding", "$200.00", "$250.00",
                                 "Students by class"})
            QVERIFY2(h.screen->has(QAccessible::StaticText, text), text);
        const QStringList texts = h.screen->names(QAccessible::StaticText);
        QVERIFY(texts.indexOf("B4 · 12") >= 0);
        QVERIFY(texts.indexOf("B4 · 12") < texts.indexOf("B5 · 3"));
        QVERIFY(!texts.contains("No students yet."));

        // Past midnight the page still works on the day it was opened.
        h.clock->set(QDateTime(QDate(2024, 3, 10), QTime(0, 30)));
        h.backend.clearRequests();
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"ok", true}}));
        QVERIFY(h.openTab("HR"));
        QVERIFY2(h.screen->click(QAccessible::Button, "Run"), h.screen->why());
        QVERIFY(h.screen->waitForRequest("GET", "/school/payroll"));
        QCOMPARE(h.backend.requestsTo("POST", "/school/payroll/run").at(0).json()->at("period"), "2024-03");
        QCOMPARE(h.backend.requestsTo("GET", "/school/attendance").at(0).queryValue("date"), QStringLiteral("2024-03-09"));
        QCOMPARE(h.backend.requestsTo("GET", "/school/payroll").at(0).queryValue("period"), QStringLiteral("2024-03"));
    }

    // A first load that fails leaves the starting values: zero figures and
    // every record tab empty, with no message and no further read.
    void failedFirstLoadShowsTheStartingValues() {
        ErpHarness h;
        h.backend.reply("GET", "/school/dashboard", Reply::message(500, "boom"));
        h.open();
        QVERIFY(h.settled());
        QCOMPARE(h.backend.requests().size(), 1);
        QCOMPARE(h.snack(), QString());
        const QStringList texts = h.screen->names(QAccessible::StaticText);
        QCOMPARE(texts.count("0"), 2);
        QCOMPARE(texts.count("$0.00"), 2);
        QVERIFY(texts.contains("No students yet."));

        const struct {
            const char* tab;
            QStringList shown;
        } tabs[] = {{"Students", {"0 students", "No students", "Enroll your first student to get started."}},
                    {"Fees", {"0 invoices", "No invoices", "Issue an invoice from a student in the Students tab."}},
                    {"Attendance", {"Today · 2024-03-09", "No students", "Enroll students to take attendance."}},
                    {"Exams", {"0 results", "No results", "Record exam scores; letter grades are auto-assigned."}},
                    {"HR", {"Staff (0)", "No staff", "Add staff to run payroll.", "Payroll · 2024-03", "No payslips",
                            "Run payroll to generate payslips for this month."}}};
        for (const auto& t : tabs) {
            QVERIFY2(h.openTab(t.tab), h.screen->why());
            for (const QString& text : t.shown) QVERIFY2(h.screen->has(QAccessible::StaticText, text), qPrintable(text));
        }
    }

    // A read that fails mid-way drops the whole load: what was shown stays,
    // the reads after it are not made.
    void failedReloadKeepsWhatWasShown() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        SchoolData more = SchoolData::sample();
        more.students.push_back({{"id", 44}, {"name", "Yaw Darko"}});
        more.dashboard["students_total"] = 3;
        serveSchool(h.backend, more);
        h.backend.reply("GET", "/school/staff", Reply::message(500, "down"));
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"ok", true}}));
        h.backend.clearRequests();
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.screen->waitForRequest("GET", "/school/staff"));
        QVERIFY(h.settled());
        QTest::qWait(50);
        QVERIFY(h.backend.requestsTo("GET", "/school/payroll").isEmpty());
        QCOMPARE(h.snack(), QStringLiteral("Payroll generated."));  // the load itself says nothing
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "2 students"));
        QVERIFY(!h.screen->has(QAccessible::StaticText, "Yaw Darko"));
    }

    // The tab row works during a load; the chosen tab shows once it ends.
    void tabChosenDuringALoadStays() {
        ErpHarness h;
        h.backend.reply("GET", "/school/dashboard", Reply::json(SchoolData::sample().dashboard).after(200));
        SchoolErpPage* page = h.open();
        QVERIFY(h.openTab("Fees"));
        QCOMPARE(page->tab(), int(SchoolErpPage::Tab::fees));
        QVERIFY(page->isLoading());
        QVERIFY(h.screen->has(QAccessible::ProgressBar, "Loading"));
        QVERIFY(h.settled());
        QVERIFY(h.screen->has(QAccessible::StaticText, "1 invoices"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Term Fees"));

        // The keyboard reaches the tabs in order and opens one.
        QVERIFY2(h.screen->tabTo(QAccessible::PageTab, "HR"), h.screen->why());
        QVERIFY(h.screen->press(Qt::Key_Space));
        QCOMPARE(page->tab(), int(SchoolErpPage::Tab::hr));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Staff (1)"));
    }

    void aNarrowTabRowShowsWhichWayItScrolls() {
        ErpHarness h;
        h.open(420);
        QVERIFY(h.settled());
        auto* row = h.page->findChild<ErpTabRow*>();
        QVERIFY(row);
        QScrollBar* bar = row->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(row->moreAfter() && !row->moreBefore());
        // Opening the last tab scrolls the row to it.
        QVERIFY(h.openTab("HR"));
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(!row->moreAfter() && row->moreBefore());
        bar->setValue(bar->maximum() / 2);
        QVERIFY(row->moreAfter() && row->moreBefore());
        // Wide enough for every pill: nothing fades.
        h.window.resize(1400, h.window.height());
        QTRY_COMPARE(bar->maximum(), 0);
        QVERIFY(!row->moreAfter() && !row->moreBefore());
    }

    // Two loads overlap: the answers of the newer one are shown, the older
    // one's are dropped whenever they arrive.
    void newerOfTwoOverlappingLoadsWins() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        int reads = 0;
        h.backend.on("GET", "/school/dashboard", [&reads](const RecordedRequest&, const PathArgs&) {
            SchoolData d = SchoolData::sample();
            d.dashboard["students_total"] = ++reads == 1 ? 111 : 222;
            return reads == 1 ? Reply::json(d.dashboard).after(400) : Reply::json(d.dashboard);
        });
        // "Run" answers late, after the payment's reload has begun.
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"ok", true}}).after(200));
        h.backend.reply("POST", "/school/payroll/91/pay", Reply::json({{"ok", true}}));
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Ama Mensah"));
        QVERIFY(h.screen->waitFor([&] { return reads == 2; }));
        QVERIFY(h.screen->waitForRequest("GET", "/school/payroll"));
        QVERIFY(h.settled());
        QTest::qWait(500);  // the older answer arrives now
        QVERIFY(!h.page->isLoading());
        QVERIFY(h.openTab("Overview"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "222"));
        QVERIFY(!h.screen->has(QAccessible::StaticText, "111"));
    }

    // A dialog closed any other way than "Save" sends nothing and says nothing.
    void dismissedDialogSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("outside") << "outside";
    }
    void dismissedDialogSendsNothing() {
        QFETCH(QString, how);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Enroll"));
        QVERIFY2(h.screen->type(QAccessible::EditableText, "Full name", "Yaw Darko"), h.screen->why());
        if (how == "Cancel") QVERIFY(h.screen->click(QAccessible::Button, "Cancel"));
        if (how == "Escape") QVERIFY(h.screen->press(Qt::Key_Escape));
        if (how == "outside") QVERIFY(h.screen->clickAt(QPoint(5, 5)));
        QVERIFY(h.screen->waitFor([&] { return !h.screen->has(QAccessible::EditableText, "Full name"); }));
        QTest::qWait(50);
        QVERIFY(h.backend.requestsTo("POST", "/school/students").isEmpty());
        QCOMPARE(h.loads(), 1);
        QCOMPARE(h.snack(), QString());
    }

    // The course of every change: success shows its text and reloads (the
    // progress indicator shows until the new data is in, on the same tab);
    // a server error shows its message and reloads nothing; a success whose
    // reply has the wrong shape is a success all the same.
    void changeShowsItsOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("success") << 201 << QByteArray(R"({"student":{"id":50,"name":"Yaw Darko"}})")
                                 << "Student enrolled." << true;
        QTest::newRow("refused") << 422 << QByteArray(R"({"message":"The name has already been taken."})")
                                 << "The name has already been taken." << false;
        QTest::newRow("server fault") << 500 << QByteArray("{}")
                                      << "Something went wrong on our end. Please try again shortly." << false;
        QTest::newRow("no student in the reply") << 201 << QByteArray("{}") << "Student enrolled." << true;
    }
    void changeShowsItsOutcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(bool, reloads);
        ErpHarness h;
        SchoolErpPage* page = h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/students", Reply::raw(status, "application/json", body).after(100));
        h.backend.reply("GET", "/school/dashboard", Reply::json(SchoolData::sample().dashboard).after(150));
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Enroll"));
        QCOMPARE(h.screen->focused(), QStringLiteral("text field \"Full name\""));  // typing starts at once
        QVERIFY(h.screen->type(QAccessible::EditableText, "Full name", "Yaw Darko"));
        QVERIFY(h.screen->press(Qt::Key_Return));  // Enter saves
        QVERIFY(h.screen->waitForRequest("POST", "/school/students"));
        if (reloads) {
            QVERIFY(h.screen->waitFor([&] { return page->isLoading(); }));
            QCOMPARE(h.snack(), snack);
            QVERIFY(h.screen->has(QAccessible::ProgressBar, "Loading"));
            QVERIFY(h.settled());
            QCOMPARE(page->tab(), int(SchoolErpPage::Tab::students));
            QCOMPARE(h.loads(), 2);
        } else {
            if (!snack.isEmpty()) QVERIFY(h.screen->waitFor([&] { return h.snack() == snack; }));
            QTest::qWait(250);
            QCOMPARE(h.snack(), snack);
            QVERIFY(!page->isLoading());
            QCOMPARE(h.loads(), 1);
        }
    }

    // Closing the screen with a change under way: its answer shows nothing.
    void answerAfterTheScreenClosedDoesNothing() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"ok", true}}).after(150));
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.screen->waitForRequest("POST", "/school/payroll/run"));
        delete h.page;
        QTest::qWait(300);
        QCOMPARE(h.snack(), QString());
        QCOMPARE(h.loads(), 1);
    }
};

QUORVIN_TEST(TestSchoolErpPage)
#include "test_school_erp_page.moc"
