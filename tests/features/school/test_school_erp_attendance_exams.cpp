/*
 * Checks the "Attendance" and "Exams" tabs of the school ERP page, from what the rows show to the
 * exact bytes that are sent. Each test opens the page in an ErpHarness, waits for the first load
 * to settle and works through the tabs by accessible name. Replies to a POST are registered after
 * that load but before the tap that sends it. The number of loads tells whether an action
 * refreshed the page: saving attendance does not, while enrolling a student or recording a result
 * does.
 */
#include "features/school/presentation/pages/school_erp_page.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "school_erp_fixture.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QtTest>

using namespace quorvin::test;

namespace {

// "P", "A", "L" of the row, each with "*" when it is the selected one.
QString chipsOf(ScreenDriver& screen, const QString& student) {
    // Chips are found by names such as "Kofi Boateng late" and read in a fixed order, so "PAL*"
    // means that late is selected. One chip not found turns the whole result into "missing".
    QString out;
    for (const char* status : {"present", "absent", "late"}) {
        auto* chip = qobject_cast<ErpMarkChip*>(screen.find(QAccessible::RadioButton, student + ' ' + status));
        if (!chip) return "missing";
        out += chip->text() + (chip->isOn() ? "*" : "");
    }
    return out;
}

}  // namespace

class TestSchoolErpAttendanceExams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Stored marks show selected; "Save" sends every mark in the order made,
    // the id as text, for the day the page was opened.
    void marksAreShownAndSentInOrder() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/attendance", Reply::json({{"ok", true}}));
        // The page was opened at 23:59 on 9 March. Moving the clock after the load shows that the
        // heading and the saved date stay with that day.
        h.clock->set(QDateTime(QDate(2024, 3, 10), QTime(0, 5)));  // past midnight now
        QVERIFY(h.openTab("Attendance"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Today · 2024-03-09"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Kofi Boateng · B4"));
        // Kofi's "late" comes from the sample data, and Abena has no stored mark, so none of her
        // chips is on.
        QCOMPARE(chipsOf(*h.screen, "Kofi Boateng"), QStringLiteral("PAL*"));
        QCOMPARE(chipsOf(*h.screen, "Abena Sarpong"), QStringLiteral("PAL"));

        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        auto sent = h.screen->waitForRequest("POST", "/school/attendance");
        QVERIFY(sent);
        // The stored mark is sent although nobody touched it, and the unmarked Abena is left out.
        // The id 42 arrives as a number and goes back as the text "42".
        QCOMPARE(sent->body, QByteArray(R"({"date":"2024-03-09","marks":[{"student_id":"42","status":"late"}]})"));
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Attendance saved."; }));

        QVERIFY(h.screen->click(QAccessible::RadioButton, "Abena Sarpong present"));
        QVERIFY(h.screen->click(QAccessible::RadioButton, "Abena Sarpong present"));  // again: no change
        QCOMPARE(chipsOf(*h.screen, "Abena Sarpong"), QStringLiteral("P*AL"));
        QVERIFY(h.screen->click(QAccessible::RadioButton, "Kofi Boateng absent"));
        QCOMPARE(chipsOf(*h.screen, "Kofi Boateng"), QStringLiteral("PA*L"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        sent = h.screen->waitForRequest("POST", "/school/attendance");
        QVERIFY(sent);
        // Kofi was changed after Abena was marked but still comes first. His mark has been there
        // since the load, and changing it keeps its place.
        QCOMPARE(sent->body, QByteArray(R"({"date":"2024-03-09","marks":[{"student_id":"42","status":"absent"},)"
                                        R"({"student_id":"43","status":"present"}]})"));
        QVERIFY(!h.page->isLoading());
        QCOMPARE(h.loads(), 1);  // saving reloads nothing
    }

    // A mark changed but not saved gives way to the server's when another
    // change reloads; a failed save keeps every mark for another try.
    void unsavedMarksFallBackOnReload() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // Refuses the save, which must leave the chosen "present" in place on the page.
        h.backend.reply("POST", "/school/attendance", Reply::message(422, "The date is closed."));
        QVERIFY(h.openTab("Attendance"));
        QVERIFY(h.screen->click(QAccessible::RadioButton, "Kofi Boateng present"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "The date is closed."; }));
        QCOMPARE(chipsOf(*h.screen, "Kofi Boateng"), QStringLiteral("P*AL"));
        QCOMPARE(h.page->marks().size(), 1);

        // Enrolling a student is the other change that makes the page load again.
        h.backend.reply("POST", "/school/students", Reply::json({{"student", {{"id", 60}, {"name", "Yaw"}}}}, 201));
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Enroll"));
        QVERIFY(h.screen->type(QAccessible::EditableText, "Full name", "Yaw"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        // Waits for the second load to reach the server first. Before it starts, settled() could
        // return at once on the strength of the first load.
        QVERIFY(h.screen->waitFor([&] { return h.loads() == 2; }));
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Attendance"));
        // The refused "present" is gone, and the "late" served by the backend shows again.
        QCOMPARE(chipsOf(*h.screen, "Kofi Boateng"), QStringLiteral("PAL*"));
    }

    void saveWithoutMarksSendsNothing() {
        SchoolData data;
        // Neither a class nor a mark: the row reads "Yaw · " with nothing behind the dot, and
        // there is nothing to save.
        data.attendance = {{{"id", 1}, {"name", "Yaw"}}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Attendance"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Yaw · "));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        QCOMPARE(h.snack(), QStringLiteral("Mark at least one student."));
        QTest::qWait(50);  // checks that nothing is sent
        QVERIFY(h.backend.requestsTo("POST", "/school/attendance").isEmpty());
    }

    // Result rows: student and subject over term and class; the score and
    // the letter in its circle, "-" without one.
    void resultRows() {
        SchoolData data;
        // The second result has no class and no letter, which gives the line "Term 2 · " and a "-"
        // in its circle.
        data.exams = {{{"student", "Kofi"}, {"subject", "Science"}, {"term", "Term 2"}, {"grade", "B4"}, {"score", 86},
                       {"grade_letter", "A"}},
                      {{"student", "Abena"}, {"subject", "English"}, {"term", "Term 2"}, {"score", 40}}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Exams"));
        for (const char* text : {"2 results", "Kofi · Science", "Term 2 · B4", "86", "Abena · English", "Term 2 · ", "40"})
            QVERIFY2(h.screen->has(QAccessible::StaticText, text), text);
        QStringList letters;
        for (ErpDisc* d : h.page->findChildren<ErpDisc*>()) letters << d->label();
        QCOMPARE(letters, QStringList({"A", "-"}));
    }

    void addResultNeedsAStudent() {
        // SchoolData{} is the empty school, not the sample, so there is no student to choose.
        ErpHarness h(SchoolData{});
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Exams"));
        QVERIFY(h.screen->click(QAccessible::Button, "Add result"));
        QCOMPARE(h.snack(), QStringLiteral("Enroll a student first."));
        // The form does not open at all, so its score field must be missing.
        QVERIFY(!h.screen->has(QAccessible::EditableText, "Score (0-100)"));
    }

    // Only whole scores from 0 to 100 are sent; term and subject keep their
    // starting texts unless changed, for the first student unless another
    // is chosen.
    void addResultScore_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("student");   // index chosen in the drop-down
        QTest::addColumn<QByteArray>("body");  // empty: nothing sent
        // Both ends of the range are accepted, 0 and 100, and the rows with 101 and -1 lie just
        // outside it.
        QTest::newRow("0") << "0" << 0 << QByteArray(R"({"student_id":42,"term":"Term 3","subject":"Mathematics","score":0})");
        // The spaces around 100 are dropped, and index 1 selects the second student, id 43. Here
        // the id is sent as a number, unlike in the attendance marks.
        QTest::newRow("100, second student") << " 100 " << 1
                                             << QByteArray(R"({"student_id":43,"term":"Term 3","subject":"Mathematics","score":100})");
        QTest::newRow("101") << "101" << 0 << QByteArray();
        QTest::newRow("-1") << "-1" << 0 << QByteArray();
        QTest::newRow("85.5") << "85.5" << 0 << QByteArray();
        QTest::newRow("blank") << "" << 0 << QByteArray();
        QTest::newRow("letters") << "A+" << 0 << QByteArray();
    }
    void addResultScore() {
        QFETCH(QString, score);
        QFETCH(int, student);
        QFETCH(QByteArray, body);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/exams", Reply::json({{"ok", true}}, 201));
        QVERIFY(h.openTab("Exams"));
        QVERIFY(h.screen->click(QAccessible::Button, "Add result"));
        // The drop-down reads as the student it shows.
        auto* combo = qobject_cast<QComboBox*>(h.screen->find(QAccessible::ComboBox, "Kofi Boateng"));
        QVERIFY2(combo, h.screen->why());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Kofi Boateng"));
        // Index 0 is already selected, so those rows test the starting choice.
        combo->setCurrentIndex(student);
        // The blank row leaves the field untouched.
        if (!score.isEmpty()) QVERIFY(h.screen->type(QAccessible::EditableText, "Score (0-100)", score));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        if (body.isEmpty()) {
            QTest::qWait(100);  // checks that nothing is sent
            QVERIFY(h.backend.requestsTo("POST", "/school/exams").isEmpty());
            // A refused score also shows no snack text.
            QCOMPARE(h.snack(), QString());
            return;
        }
        const auto sent = h.screen->waitForRequest("POST", "/school/exams");
        QVERIFY(sent);
        QCOMPARE(sent->body, body);
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Result recorded."; }));
        QVERIFY(h.settled());
        // The first load plus the one that follows a recorded result.
        QCOMPARE(h.loads(), 2);
    }
};

QUORVIN_TEST(TestSchoolErpAttendanceExams)
#include "test_school_erp_attendance_exams.moc"
