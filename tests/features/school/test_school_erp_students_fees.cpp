/*
 * Drives the Students and Fees tabs of the school page and checks the rows they show and the
 * writes made from their dialogs: enrolling a student, issuing an invoice and recording a payment.
 * Each test scripts the backend, opens the page, lets it settle, opens a tab, fills a dialog by
 * its field labels and then compares the request body, the snack message and the number of loads.
 * That number is 1 after opening and 2 once an accepted write has reloaded the page. Tests that
 * pass no data rely on the harness's own, which has to hold the student Kofi Boateng with id 42
 * and the open invoice 7 of Abena Sarpong.
 */
#include "features/school/presentation/pages/school_erp_page.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"
#include "core/ui/tappable.h"
#include "school_erp_fixture.h"
#include "support/test_registry.h"

#include <QLineEdit>
#include <QtTest>

using namespace quorvin::test;

// Lets a whole scripted reply be a table cell in acceptedWriteOfAnyShape; QTest stores cells as
// QVariant.
Q_DECLARE_METATYPE(quorvin::test::Reply)

namespace {

// Gives each visible pill as "label=#aarrggbb", such as "enrolled=#ff00c853", in the order
// findChildren meets them, so one list comparison covers text, colour, opacity, order and number.
QStringList pillTexts(QWidget* root) {
    QStringList out;
    // An ErpDisc can turn up among the pills too and is left out, since it carries the initial and
    // not a status.
    for (DashPill* p : root->findChildren<DashPill*>())
        if (p->isVisible() && !qobject_cast<ErpDisc*>(p)) out << p->label() + '=' + p->color().name(QColor::HexArgb);
    return out;
}

// The dialog's field of that label is cleared and `text` typed into it.
bool retype(ScreenDriver& screen, const QString& label, const QString& text) {
    // Gives false when no line edit has that label. It does not wait, so the dialog must be open
    // already.
    auto* field = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, label));
    if (!field) return false;
    // Some fields start filled, such as the title with "Term Fees" or a payment with its balance,
    // so the old text has to go before typing.
    field->clear();
    // With an empty text the cleared field is already the result, and nothing is typed.
    return text.isEmpty() || screen.type(QAccessible::EditableText, label, text);
}

}  // namespace

// Each test builds its own harness and backend replies and keeps nothing in the class, so the
// tests can run alone or in any order.
class TestSchoolErpStudentsFees : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Student rows: the initial or "?", the muted line with its dash, the
    // status as received on a green pill whatever it says.
    void studentRows() {
        SchoolData data;
        // The first student has no status and must show as "enrolled", and the small k must give
        // the disc "K". The second has an empty name, no admission number and no class: the disc
        // falls back to "?", and the muted line keeps an empty first part and puts a dash for the
        // class.
        data.students = {{{"id", 1}, {"name", "kofi Boateng"}, {"admission_no", "QV-0001"}, {"grade", "B4"}},
                         {{"id", 2}, {"name", ""}, {"status", "suspended"}}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "2 students"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "QV-0001 · B4"));
        QVERIFY(h.screen->has(QAccessible::StaticText, " · \u2014"));
        QStringList discs;
        // Discs are gathered without asking whether they are visible, so these two must be the
        // only ones on the whole page.
        for (ErpDisc* d : h.page->findChildren<ErpDisc*>()) discs << d->label();
        QCOMPARE(discs, QStringList({"K", "?"}));
        QCOMPARE(pillTexts(h.page), QStringList({"enrolled=#ff00c853", "suspended=#ff00c853"}));
    }

    // Only the trimmed name and the optional fields left after trimming go.
    void enrollSendsWhatWasGiven_data() {
        // The texts follow the order of the labels in enrollSendsWhatWasGiven(): name, class,
        // guardian name, guardian phone. An empty body marks a row where nothing may be sent.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("name only") << QStringList{"  Yaw Darko ", "", "", ""} << QByteArray(R"({"name":"Yaw Darko"})");
        // Three spaces trim to nothing, so "grade" is missing from the body instead of being sent
        // as an empty text.
        QTest::newRow("blank class left out") << QStringList{"Yaw", "   ", "", ""} << QByteArray(R"({"name":"Yaw"})");
        QTest::newRow("everything") << QStringList{"Yaw", " B5 ", "Akua Darko", "+233 24"}
                                    << QByteArray(R"({"name":"Yaw","grade":"B5","guardian_name":"Akua Darko","guardian_phone":"+233 24"})");
        QTest::newRow("blank name") << QStringList{"   ", "B5", "", ""} << QByteArray();
    }
    void enrollSendsWhatWasGiven() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, body);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // The reply calls the student "Yaw" while the data served afterwards says "Yaw Darko", so
        // the name looked for at the end has to come from the reload and not from this reply.
        h.backend.reply("POST", "/school/students", Reply::json({{"student", {{"id", 60}, {"name", "Yaw"}}}}, 201));
        SchoolData after = SchoolData::sample();
        after.students.push_back({{"id", 60}, {"name", "Yaw Darko"}});
        QVERIFY(h.openTab("Students"));
        // Swapped in after the first load has settled. The page still shows the old two students,
        // and "3 students" proves that it fetched the list again.
        serveSchool(h.backend, after);
        QVERIFY(h.screen->click(QAccessible::Button, "Enroll"));
        const QStringList labels = {"Full name", "Class (e.g. B4)", "Guardian name", "Guardian phone"};
        for (int i = 0; i < labels.size(); ++i)
            if (!typed.at(i).isEmpty()) QVERIFY2(h.screen->type(QAccessible::EditableText, labels.at(i), typed.at(i)), h.screen->why());
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        // A blank name is refused without a snack message. The wait is a fixed one, as there is no
        // event to wait for when nothing happens.
        if (body.isEmpty()) {
            QTest::qWait(100);  // checks that nothing is sent
            QVERIFY(h.backend.requestsTo("POST", "/school/students").isEmpty());
            QCOMPARE(h.snack(), QString());
            return;
        }
        const auto sent = h.screen->waitForRequest("POST", "/school/students");
        QVERIFY(sent);
        QCOMPARE(sent->body, body);
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Student enrolled."; }));
        QVERIFY(h.settled());
        QVERIFY(h.screen->has(QAccessible::StaticText, "Yaw Darko"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "3 students"));
    }

    // A write the server accepted ends in its message and a reload whatever
    // the reply holds, so nobody is led to send it again; a refusal reloads nothing.
    void acceptedWriteOfAnyShape_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        // Counts the load from opening the page as well: 2 is one reload, 1 is none.
        QTest::addColumn<int>("loads");
        QTest::newRow("enrol without student") << "Enroll" << QByteArray("/school/students") << Reply::json({{"id", 60}}, 201)
                                               << "Student enrolled." << 2;
        QTest::newRow("enrol, student without id")
            << "Enroll" << QByteArray("/school/students") << Reply::json({{"student", {{"name", "Yaw"}}}}, 200) << "Student enrolled." << 2;
        // A 204 with an empty object is the barest success; the page must not need anything from
        // the reply to call it one.
        QTest::newRow("enrol, empty reply") << "Enroll" << QByteArray("/school/students") << Reply::json(BackendJson::object(), 204)
                                            << "Student enrolled." << 2;
        // The one row where the server says no: its own message is shown and the load count stays
        // at 1.
        QTest::newRow("enrol refused") << "Enroll" << QByteArray("/school/students") << Reply::message(422, "Name taken.")
                                       << "Name taken." << 1;
        QTest::newRow("invoice without id") << "Invoice Kofi Boateng" << QByteArray("/school/fees")
                                            << Reply::json({{"ok", true}}, 201) << "Invoice issued." << 2;
        // The id comes as text where a number is usual, which must not turn an accepted invoice
        // into an error.
        QTest::newRow("invoice id as text") << "Invoice Kofi Boateng" << QByteArray("/school/fees")
                                            << Reply::json({{"invoice_id", "99"}}, 201) << "Invoice issued." << 2;
    }
    void acceptedWriteOfAnyShape() {
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        QFETCH(int, loads);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", path, reply);
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, button));
        // Each dialog gets just the one field it cannot be saved without: the name for a student,
        // the amount for an invoice, whose title is filled in already.
        if (button == "Enroll") QVERIFY(h.screen->type(QAccessible::EditableText, "Full name", "Yaw Darko"));
        else QVERIFY(h.screen->type(QAccessible::EditableText, "Amount (USD)", "120"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        QVERIFY(h.screen->waitForRequest("POST", path));
        QVERIFY2(h.screen->waitFor([&] { return h.snack() == message; }), qPrintable(h.snack()));
        QVERIFY(h.settled());
        // The page has settled already; the extra time lets a late second load or a repeated
        // request show up in the two counts that follow.
        QTest::qWait(50);  // checks that nothing more loads or is sent
        QCOMPARE(h.loads(), loads);
        QCOMPARE(h.backend.requestsTo("POST", path).size(), 1);
    }

    // The control of a running change shows busy until its answer, and a
    // second tap opens no second dialog.
    void guardedControlsShowBusy_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("enrol") << "Students" << "Enroll" << QByteArray("/school/students");
        QTest::newRow("invoice") << "Students" << "Invoice Kofi Boateng" << QByteArray("/school/fees");
    }
    void guardedControlsShowBusy() {
        QFETCH(QString, tab);
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // Held until release(), so the busy state lasts long enough to be seen. Being a refusal,
        // it also shows that the control comes free again after a failure.
        h.backend.reply("POST", path, Reply::message(422, "Not now.").hold());
        QVERIFY(h.openTab(tab));
        // Finds the control afresh on each call, and gives null when there is none or it is not a
        // Tappable, which is why the checks before and during the request test it first.
        const auto control = [&] { return qobject_cast<ui::Tappable*>(h.screen->find(QAccessible::Button, button)); };
        QVERIFY(control() && !control()->isBusy());
        QVERIFY(h.screen->click(QAccessible::Button, button));
        if (button == "Enroll") QVERIFY(h.screen->type(QAccessible::EditableText, "Full name", "Yaw Darko"));
        else QVERIFY(h.screen->type(QAccessible::EditableText, "Amount (USD)", "120"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        QVERIFY(h.screen->waitForRequest("POST", path));
        QVERIFY(h.screen->waitFor([&] { return control() && control()->isBusy(); }));
        // Without this, release() could come before the request has arrived and find nothing to
        // let go.
        QVERIFY(h.backend.waitForHeld(1));
        QVERIFY(h.backend.release());
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Not now."; }));
        QVERIFY(!control()->isBusy());
        QCOMPARE(h.backend.requestsTo("POST", path).size(), 1);
    }

    // The amount must be a finite number above 0; cents are rounded from
    // the double product, halves away from zero.
    void invoiceAmount_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("cents");  // -1: nothing sent
        QTest::newRow("120") << "120" << qint64(12000);
        // 0.125 * 100 is exactly 12.5 in binary, so 13 shows that halves go away from zero;
        // rounding to even would give 12. The spaces around it are trimmed.
        QTest::newRow("0.125") << " 0.125 " << qint64(13);
        // The nearest double to 1.005 lies slightly below it, so the product is about
        // 100.49999999999999 and rounds to 100. Decimal arithmetic would give 101, so a change to
        // it would fail here.
        QTest::newRow("1.005") << "1.005" << qint64(100);
        QTest::newRow("0") << "0" << qint64(-1);
        QTest::newRow("-5") << "-5" << qint64(-1);
        // The comma is neither a decimal sign nor a group separator here: reading it as 12.50 or
        // as 1250 would both be wrong.
        QTest::newRow("comma") << "12,50" << qint64(-1);
        QTest::newRow("letters") << "ten" << qint64(-1);
        QTest::newRow("blank") << "" << qint64(-1);
    }
    void invoiceAmount() {
        QFETCH(QString, amount);
        QFETCH(qint64, cents);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/fees", Reply::json({{"invoice_id", 99}}, 201));
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Invoice Kofi Boateng"));
        // The row's button has the very same name; asking for static text is what tells the title
        // from it.
        QVERIFY(h.screen->waitFor(QAccessible::StaticText, "Invoice Kofi Boateng"));  // the dialog's title
        // The title is left as it is, so the suggested "Term Fees" must go out in the body below.
        auto* title = qobject_cast<QLineEdit*>(h.screen->find(QAccessible::EditableText, "Title"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Term Fees"));
        if (!amount.isEmpty()) QVERIFY(h.screen->type(QAccessible::EditableText, "Amount (USD)", amount));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        if (cents < 0) {
            QTest::qWait(100);  // checks that nothing is sent
            QVERIFY(h.backend.requestsTo("POST", "/school/fees").isEmpty());
            QCOMPARE(h.snack(), QString());
            QCOMPARE(h.loads(), 1);
            return;
        }
        const auto sent = h.screen->waitForRequest("POST", "/school/fees");
        QVERIFY(sent);
        // The amount goes as whole cents and not as dollars, so " 0.125 " ends the body with 13.
        // The id 42 is that of the tapped student, and the order of the keys counts.
        QCOMPARE(sent->body, QByteArray(R"({"student_id":42,"title":"Term Fees","amount_cents":)") +
                                 QByteArray::number(cents) + '}');
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Invoice issued."; }));
        QVERIFY(h.settled());
        QCOMPARE(h.loads(), 2);
    }

    // Every amount that would not be sent is refused in the dialog, which
    // stays with what was typed and says why; nothing is sent until the
    // amount is at least a cent.
    void refusedAmountsKeepTheDialogOpen_data() {
        // The invoice and the payment dialog go through the same eight amounts, which makes
        // sixteen rows.
        QTest::addColumn<bool>("payment");  // else an invoice
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString belowACent = "Enter an amount of at least $0.01.";
        const QString notANumber = "Enter the amount as a number, such as 12.50.";
        const QString notAbove0 = "Enter an amount above $0.";
        const QString tooLarge = "That amount is too large.";
        for (const bool payment : {false, true}) {
            const char* kind = payment ? "payment " : "invoice ";
            // Puts the kind before the name, as in "payment 0.004", so that a failing row tells
            // which dialog it was.
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(kind + QString(name))); };
            // Above 0 but only 0.4 of a cent, which rounds to 0 cents. It gets a message of its
            // own, because "above $0" would be no help to someone who typed just that.
            row("0.004") << payment << "0.004" << belowACent;
            // The same value with an exponent: it is read as a number and refused for its size,
            // not for how it is written.
            row("4e-3") << payment << "4e-3" << belowACent;
            row("-1") << payment << "-1" << notAbove0;
            row("0") << payment << "0" << notAbove0;
            row("12,50") << payment << "12,50" << notANumber;
            row("letters") << payment << "ten" << notANumber;
            row("blank") << payment << "" << notANumber;
            // This would be 99999999999999900 cents, which a 64-bit integer still holds, so the
            // dialog's limit lies below the end of that type.
            row("999999999999999") << payment << "999999999999999" << tooLarge;
        }
    }
    void refusedAmountsKeepTheDialogOpen() {
        QFETCH(bool, payment);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // Both writes have an accepting reply ready, so an amount let through by mistake would
        // succeed and be caught by the request count, not be hidden by an error.
        h.backend.reply("POST", "/school/fees", Reply::json({{"invoice_id", 99}}, 201));
        h.backend.reply("POST", "/school/fees/7/pay", Reply::json({{"ok", true}}));
        const QByteArray path = payment ? "/school/fees/7/pay" : "/school/fees";
        if (payment) {
            QVERIFY(h.openTab("Fees"));
            QVERIFY(h.screen->click(QAccessible::Button, "Pay Term Fees · Abena Sarpong"));
        } else {
            QVERIFY(h.openTab("Students"));
            QVERIFY(h.screen->click(QAccessible::Button, "Invoice Kofi Boateng"));
        }
        // retype() looks for the field only once, so the dialog has to be there first.
        QVERIFY(h.screen->waitFor(QAccessible::EditableText, "Amount (USD)"));
        // Clearing matters for payments, whose field starts at the balance: without it the blank
        // row would send that balance.
        QVERIFY(retype(*h.screen, "Amount (USD)", amount));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        // A message that appears: screen readers speak it.
        QVERIFY2(h.screen->waitFor(QAccessible::AlertMessage, message), h.screen->why());
        // Enter in the field is refused the same way.
        QVERIFY(h.screen->press(Qt::Key_Return));
        // One wait covers both attempts, the tap on "Save" and the key press.
        QTest::qWait(100);  // checks that nothing is sent
        QVERIFY(h.backend.requestsTo("POST", path).isEmpty());
        auto* field = qobject_cast<QLineEdit*>(h.screen->find(QAccessible::EditableText, "Amount (USD)"));
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), amount);

        // 0.005 * 100 is 0.5, which rounds up to 1 cent: the smallest kind of amount that passes,
        // against 0.4 for 0.004. It is typed into the same dialog, so a refusal must leave it
        // working.
        QVERIFY(retype(*h.screen, "Amount (USD)", "0.005"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        const auto sent = h.screen->waitForRequest("POST", path);
        QVERIFY(sent);
        // Only the end is compared, because an invoice also sends the student and the title while
        // a payment sends the amount alone. The closing brace keeps 1 from matching 10 or 100.
        QVERIFY(sent->body.endsWith(R"("amount_cents":1})"));
        QVERIFY(h.screen->waitFor([&] { return !h.screen->has(QAccessible::EditableText, "Amount (USD)"); }));
    }

    // A title cleared to nothing goes as an empty title; while the request
    // runs, the row's "Invoice" takes no second tap.
    void clearedTitleAndNoSecondInvoiceWhileSending() {
        ErpHarness h;
        h.open();
        QVERIFY(h.settled());
        // Held, so that the second tap below falls while the first request is still running.
        h.backend.reply("POST", "/school/fees", Reply::json({{"invoice_id", 99}}, 201).hold());
        QVERIFY(h.openTab("Students"));
        QVERIFY(h.screen->click(QAccessible::Button, "Invoice Kofi Boateng"));
        QVERIFY(retype(*h.screen, "Title", ""));
        QVERIFY(h.screen->type(QAccessible::EditableText, "Amount (USD)", "45"));
        // The keypad's Enter, a different key code from Key_Return, must save the dialog too.
        QVERIFY(h.screen->press(Qt::Key_Enter));
        const auto sent = h.screen->waitForRequest("POST", "/school/fees");
        QVERIFY(sent);
        // The key has to be present with an empty text, unlike the blank optional fields of a new
        // student, which are left out.
        QCOMPARE(sent->json()->at("title"), "");
        QVERIFY(h.screen->click(QAccessible::Button, "Invoice Kofi Boateng"));
        QTest::qWait(50);  // checks that no second dialog opens
        // Shows two things at once: the first dialog has closed although its answer is still held,
        // and the tap has opened no other.
        QVERIFY(!h.screen->has(QAccessible::EditableText, "Amount (USD)"));
        QVERIFY(h.backend.waitForHeld(1));
        QVERIFY(h.backend.release());
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Invoice issued."; }));
        QVERIFY(h.settled());
        QCOMPARE(h.backend.requestsTo("POST", "/school/fees").size(), 1);
    }

    // Invoice rows: the status picks the pill's colour and whether "Pay"
    // shows; missing student and class keep both separators.
    void invoiceRows() {
        SchoolData data;
        // The first invoice is complete. The second lacks the class and the balance, and the third
        // also lacks the student and the paid amount, which must read as $0.00.
        data.invoices = {
            {{"id", 1}, {"title", "Term Fees"}, {"student", "Abena"}, {"grade", "B5"}, {"amount_cents", 45000},
             {"paid_cents", 20000}, {"balance_cents", 25000}, {"status", "partial"}},
            {{"id", 2}, {"title", "Excursion"}, {"student", "Kofi"}, {"amount_cents", 2500}, {"paid_cents", 2500},
             {"status", "paid"}},
            {{"id", 3}, {"title", "Uniform"}, {"amount_cents", 12345}, {"status", "overdue"}}};
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        QVERIFY(h.openTab("Fees"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "3 invoices"));
        // Paid comes before the full amount: 20000 of 45000 cents. The balance is not shown in the
        // row.
        QVERIFY(h.screen->has(QAccessible::StaticText, "Abena · B5 · $200.00/$450.00"));
        QVERIFY(h.screen->has(QAccessible::StaticText, "Kofi ·  · $25.00/$25.00"));
        QVERIFY(h.screen->has(QAccessible::StaticText, " ·  · $0.00/$123.45"));
        QCOMPARE(pillTexts(h.page), QStringList({"partial=#ffffb300", "paid=#ff00c853", "overdue=#fff44336"}));
        // The paid invoice has no button, the partial and the overdue one do. A button is named
        // after title and student so that rows with the same title can be told apart; without a
        // student the separator stays.
        QCOMPARE(h.screen->names(QAccessible::Button).filter(QRegularExpression("^Pay ")),
                 QStringList({"Pay Term Fees · Abena", "Pay Uniform · "}));
    }

    // The payment dialog starts at the balance; what is typed is sent as it
    // is, the server decides; a zero balance left as it is sends nothing.
    void recordPayment() {
        SchoolData data = SchoolData::sample();
        // Nothing is left to pay, yet the status is "unpaid": "Pay" must show, as it goes by the
        // status and not by the balance.
        data.invoices.push_back({{"id", 8}, {"title", "Books"}, {"student", "Kofi Boateng"}, {"amount_cents", 500},
                                 {"paid_cents", 500}, {"balance_cents", 0}, {"status", "unpaid"}});
        ErpHarness h(data);
        h.open();
        QVERIFY(h.settled());
        h.backend.reply("POST", "/school/fees/7/pay", Reply::json({{"ok", true}}));
        QVERIFY(h.openTab("Fees"));

        QVERIFY(h.screen->click(QAccessible::Button, "Pay Books · Kofi Boateng"));
        QVERIFY(h.screen->waitFor(QAccessible::StaticText, "Record payment"));
        auto* amount = qobject_cast<QLineEdit*>(h.screen->find(QAccessible::EditableText, "Amount (USD)"));
        QVERIFY(amount);
        // The balance of 0 is written out with two decimals, not left blank.
        QCOMPARE(amount->text(), QStringLiteral("0.00"));
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        // Nothing to pay: the dialog stays and says why, and nothing is sent.
        QVERIFY2(h.screen->waitFor(QAccessible::AlertMessage, "Enter an amount above $0."), h.screen->why());
        QTest::qWait(100);  // checks that nothing is sent
        QVERIFY(h.backend.requestsTo("POST", "/school/fees/8/pay").isEmpty());
        // The refused dialog is still open and has to be closed first; otherwise the search for
        // "Amount (USD)" further down could find its field instead of the next dialog's.
        QVERIFY(h.screen->press(Qt::Key_Escape));
        QVERIFY(h.screen->waitFor([&] { return !h.screen->has(QAccessible::EditableText, "Amount (USD)"); }));

        QVERIFY(h.screen->click(QAccessible::Button, "Pay Term Fees · Abena Sarpong"));
        // Looked up again, since the earlier pointer belongs to the dialog that was closed.
        amount = qobject_cast<QLineEdit*>(h.screen->find(QAccessible::EditableText, "Amount (USD)"));
        QVERIFY(amount);
        // 25000 cents of balance, written in dollars without a currency sign so that it can be
        // edited and read back as a number.
        QCOMPARE(amount->text(), QStringLiteral("250.00"));
        QVERIFY(retype(*h.screen, "Amount (USD)", "300"));  // above the balance: sent all the same
        QVERIFY(h.screen->click(QAccessible::Button, "Save"));
        const auto sent = h.screen->waitForRequest("POST", "/school/fees/7/pay");
        QVERIFY(sent);
        // The amount is the whole body: the invoice is named by the path alone.
        QCOMPARE(sent->body, QByteArray(R"({"amount_cents":30000})"));
        QVERIFY(h.screen->waitFor([&] { return h.snack() == "Payment recorded."; }));
        QVERIFY(h.settled());
        // The opening and one reload after the payment; the cancelled dialog has caused none.
        QCOMPARE(h.loads(), 2);
    }
};

QUORVIN_TEST(TestSchoolErpStudentsFees)
#include "test_school_erp_students_fees.moc"
