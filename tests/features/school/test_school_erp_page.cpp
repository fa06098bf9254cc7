#include "core/network/api_client.h"
#include "features/school/presentation/pages/school_erp_page.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "school_erp_fixture.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"
#include "support/test_registry.h"

#include <QScrollBar>
#include <QtTest>

#include <algorithm>

using namespace quorvin::test;

Q_DECLARE_METATYPE(quorvin::test::Reply)

namespace {

QStringList paths(const TestBackend& backend) {
    QStringList out;
    for (const RecordedRequest& r : backend.requests()) out << QString::fromLatin1(r.method + ' ' + r.path);
    return out;
}

const QStringList kOneLoad = {"GET /school/dashboard", "GET /school/students", "GET /school/fees",
                              "GET /school/attendance", "GET /school/exams", "GET /school/staff",
                              "GET /school/payroll"};

enum End { Before, After };

// Whether the tab row fades out at that end, showing that more pills lie
// beyond it: there its picture differs from the pills' own.
bool fades(ErpTabRow* row, End end) {
    QWidget* view = row->viewport();
    const QImage pills = view->grab().toImage();
    const QImage shown = row->grab(view->geometry()).toImage();
    const int strip = 20;  // the chevron's width
    const QRect edge(end == After ? pills.width() - strip : 0, 0, strip, pills.height());
    return pills.copy(edge) != shown.copy(edge);
}

// Whether every ripple in `w` has ended (within 20 s, for a loaded machine).
bool feedbackEnds(QWidget* w) {
    return QTest::qWaitFor(
        [w] {
            const QList<ui::Ripple*> ripples = w->findChildren<ui::Ripple*>();
            return std::none_of(ripples.begin(), ripples.end(), [](const ui::Ripple* r) { return r->isActive(); });
        },
        20000);
}

}  // namespace

class TestSchoolErpPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Seven reads at once, for the day and month the page was opened; the
    // page shows the Overview's figures once the last has answered.
    void loadsEverythingAtOnceForTheDayItOpened() {
        SchoolData data = SchoolData::sample();
        data.dashboard["by_grade"] = {{"B4", 12}, {"B5", 3}};
        ErpHarness h(data);
        h.backend.reply("GET", "/school/dashboard", Reply::json(data.dashboard).hold());
        SchoolErpPage* page = h.open();
        QVERIFY(page->isLoading());
        QVERIFY2(h.screen->has(QAccessible::ProgressBar, "Loading"), h.screen->why());
        // The other six do not wait for the figures.
        QVERIFY(h.screen->waitFor([&] { return h.backend.requests().size() == kOneLoad.size(); }));
        QVERIFY(page->isLoading());
        QVERIFY(h.screen->has(QAccessible::ProgressBar, "Loading"));
        QVERIFY(h.backend.release());
        QVERIFY(h.settled());
        QStringList sent = paths(h.backend);
        QStringList expected = kOneLoad;
        sent.sort();
        expected.sort();
        QCOMPARE(sent, expected);
        QCOMPARE(h.backend.requestsTo("GET", "/school/attendance").at(0).queryValue("date"), QStringLiteral("2024-03-09"));
        QCOMPARE(h.backend.requestsTo("GET", "/school/payroll").at(0).queryValue("period"), QStringLiteral("2024-03"));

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

    // A first load that fails says so, with its message and "Retry", on
    // every tab: no zero figures or empty states the server never sent (the
    // other answers are dropped), and no further read. "Retry" loads again.
    void failedFirstLoadSaysSoWithRetry() {
        ErpHarness h;
        h.backend.reply("GET", "/school/dashboard", Reply::message(500, "boom"));
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.page->hasFailed());
        QVERIFY(h.screen->waitFor([&] { return h.backend.requests().size() == kOneLoad.size(); }));
        QTest::qWait(50);  // checks that nothing is read again
        QCOMPARE(h.backend.requests().size(), kOneLoad.size());
        QCOMPARE(h.snack(), QString());
        const QStringList notSent = {"0", "$0.00", "No students yet.", "0 students", "No students", "0 invoices",
                                     "No invoices", "0 results", "No results", "Staff (0)", "No staff", "No payslips"};
        const auto showsNothingMadeUp = [&] {
            const QStringList texts = h.screen->names(QAccessible::StaticText);
            for (const QString& t : notSent)
                if (texts.contains(t)) return false;
            return texts.contains("boom") && h.screen->has(QAccessible::Button, "Retry");
        };
        QVERIFY2(showsNothingMadeUp(), qPrintable(h.screen->names(QAccessible::StaticText).join('|')));
        for (const char* tab : {"Students", "Fees", "Attendance", "Exams", "HR"}) {
            QVERIFY2(h.openTab(tab), h.screen->why());
            QVERIFY2(showsNothingMadeUp(), tab);
        }

        serveSchool(h.backend, SchoolData::sample());
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Retry"));
        QVERIFY(h.screen->waitFor(QAccessible::StaticText, "2 students"));
        QVERIFY(!h.page->hasFailed());
        QCOMPARE(h.loads(), 2);
        QVERIFY(!h.screen->has(QAccessible::StaticText, "boom"));
    }

    // A read that fails drops the whole load, the other six answers too: the
    // page says the load failed instead of showing the records of before as
    // if they were current. "Retry" shows the new ones.
    void failedReloadSaysSo() {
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
        QVERIFY(h.screen->waitFor([&] { return h.backend.requestsTo("GET", "/school/payroll").size() == 1; }));
        QVERIFY(h.backend.waitForIdle());
        QVERIFY(h.settled());
        QVERIFY2(h.screen->waitFor(QAccessible::StaticText, "down"), h.screen->why());
        QVERIFY(h.page->hasFailed());
        QCOMPARE(h.snack(), QStringLiteral("Payroll generated."));  // the load itself says nothing
        QVERIFY(h.openTab("Students"));
        QVERIFY(!h.screen->has(QAccessible::StaticText, "2 students"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "down"));

        h.backend.reply("GET", "/school/staff", Reply::json({{"staff", more.staff}}));
        QVERIFY(h.screen->click(QAccessible::Button, "Retry"));
        QVERIFY(h.screen->waitFor(QAccessible::StaticText, "3 students"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Yaw Darko"));
    }

    // The tab row works during a load; the chosen tab shows once it ends.
    void tabChosenDuringALoadStays() {
        ErpHarness h;
        h.backend.reply("GET", "/school/dashboard", Reply::json(SchoolData::sample().dashboard).hold());
        SchoolErpPage* page = h.open();
        QVERIFY(h.openTab("Fees"));
        QCOMPARE(page->tab(), int(SchoolErpPage::Tab::fees));
        QVERIFY(page->isLoading());
        QVERIFY(h.screen->has(QAccessible::ProgressBar, "Loading"));
        QVERIFY(h.backend.waitForHeld(1));
        QVERIFY(h.backend.release());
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
        QVERIFY(fades(row, After) && !fades(row, Before));
        // Opening the last tab scrolls the row to it.
        QVERIFY(h.openTab("HR"));
        QTRY_COMPARE(bar->value(), bar->maximum());
        // The tapped pill's ripple paints by the clock: two grabs taken while
        // it runs differ, so its end is awaited before the look is read.
        QVERIFY(feedbackEnds(row));
        QVERIFY(!fades(row, After) && fades(row, Before));
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(fades(row, After) && fades(row, Before));
        // Wide enough for every pill: nothing fades.
        h.window.resize(1400, h.window.height());
        QTRY_COMPARE(bar->maximum(), 0);
        QTRY_VERIFY(!fades(row, After) && !fades(row, Before));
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
            Reply reply = Reply::json(d.dashboard);
            return reads == 1 ? reply.hold() : reply;
        });
        // "Run" answers late, after the payment's reload has begun.
        h.backend.reply("POST", "/school/payroll/run", Reply::json({{"ok", true}}).hold());
        h.backend.reply("POST", "/school/payroll/91/pay", Reply::json({{"ok", true}}));
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Ama Mensah"));
        QVERIFY(h.backend.waitForHeld(2));  // "Run" and the payment's first read
        QVERIFY(h.backend.release("POST", "/school/payroll/run"));
        QVERIFY(h.screen->waitFor([&] { return reads == 2; }));
        QVERIFY(h.screen->waitForRequest("GET", "/school/payroll"));
        QVERIFY(h.settled());
        // The older answer arrives now.
        QVERIFY(h.backend.release("GET", "/school/dashboard"));
        QVERIFY(h.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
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
        QTest::qWait(50);  // checks that nothing is sent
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
        h.backend.reply("POST", "/school/students", Reply::raw(status, "application/json", body).hold());
        h.backend.reply("GET", "/school/dashboard", Reply::json(SchoolData::sample().dashboard).hold());
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Enroll"));
        QCOMPARE(h.screen->focused(), QStringLiteral("text field \"Full name\""));  // typing starts at once
        QVERIFY(h.screen->type(QAccessible::EditableText, "Full name", "Yaw Darko"));
        QVERIFY(h.screen->press(Qt::Key_Return));  // Enter saves
        QVERIFY(h.backend.waitForHeld(1));
        QVERIFY(h.backend.release());
        if (reloads) {
            QVERIFY(h.screen->waitFor([&] { return page->isLoading(); }));
            QCOMPARE(h.snack(), snack);
            QVERIFY(h.screen->has(QAccessible::ProgressBar, "Loading"));
            QVERIFY(h.backend.waitForHeld(1));
            QVERIFY(page->isLoading());
            QVERIFY(h.backend.release());
            QVERIFY(h.settled());
            QCOMPARE(page->tab(), int(SchoolErpPage::Tab::students));
            QCOMPARE(h.loads(), 2);
        } else {
            if (!snack.isEmpty()) QVERIFY(h.screen->waitFor([&] { return h.snack() == snack; }));
            QTest::qWait(250);  // checks that nothing is read again
            QCOMPARE(h.snack(), snack);
            QVERIFY(!page->isLoading());
            QCOMPARE(h.loads(), 1);
        }
    }

    // Closing the page with a change under way: its answer still shows in
    // the window, and a school page opened meanwhile reads the records again
    // once it has come. The control stays busy on the new page until then.
    void answerAfterThePageClosedStillShows_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("done") << Reply::json({{"ok", true}}).hold() << "Payroll generated." << true;
        QTest::newRow("refused") << Reply::message(422, "Payroll already ran.").hold() << "Payroll already ran."
                                 << false;
        // No answer: the server may have made it, so the records are read again.
        QTest::newRow("no answer") << Reply::hangUpAfter().hold() << "Cannot reach the server. Is the API running?"
                                   << true;
    }
    void answerAfterThePageClosedStillShows() {
        QFETCH(Reply, reply);
        QFETCH(QString, snack);
        QFETCH(bool, reloads);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/payroll/run", reply);
        QVERIFY(h.openTab("HR"));
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.backend.waitForHeld(1));
        delete h.page;
        // Back on the page before the answer: "Run" waits for the change.
        h.open();
        QVERIFY(h.settled());
        QCOMPARE(h.loads(), 2);
        QVERIFY(h.openTab("HR"));
        auto* run = qobject_cast<ui::Tappable*>(h.screen->find(QAccessible::Button, "Run"));
        QVERIFY(run && run->isBusy());
        QVERIFY(h.screen->click(QAccessible::Button, "Run"));
        QVERIFY(h.backend.release());
        QVERIFY(h.screen->waitFor([&] { return h.snack() == snack; }, 3000));
        QVERIFY(h.settled());
        QCOMPARE(h.loads(), reloads ? 3 : 2);
        QCOMPARE(h.backend.requestsTo("POST", "/school/payroll/run").size(), 1);
        QVERIFY(h.screen->waitFor([&] {
            auto* button = qobject_cast<ui::Tappable*>(h.screen->find(QAccessible::Button, "Run"));
            return button && !button->isBusy();
        }));
    }

    // With no page at all the answer still says what became of the change.
    void answerWithNoPageLeftStillShows() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/fees/7/pay", Reply::json({{"ok", true}}).hold());
        QVERIFY(h.openTab("Fees"));
        QVERIFY(h.screen->click(QAccessible::Button, "Pay Term Fees · Abena Sarpong"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        QVERIFY(h.backend.waitForHeld(1));
        delete h.page;
        QVERIFY(h.backend.release());
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Payment recorded."; }, 3000));
        QCOMPARE(h.loads(), 1);
    }
};

QUORVIN_TEST(TestSchoolErpPage)
#include "test_school_erp_page.moc"
