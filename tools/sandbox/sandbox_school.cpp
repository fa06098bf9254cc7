/*
 * Serves the school administration endpoints of the sandbox from one in-memory School, filled with
 * sample data when the routes are added. The route handlers share that School, so a student,
 * invoice, mark or payslip written by a POST shows up in the next GET. A POST handler checks its
 * input first and changes the School only once the checks have passed; the JSON helpers then shape
 * the reply. Money is held in whole cents, and dates and periods are held as ISO text. Invoice
 * status and exam letters are not stored but worked out from the numbers when a reply is built.
 */
#include "sandbox/sandbox.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// The status is free text here: enroll() sets "enrolled", and the sample data changes one student
// to "suspended". The attendance list and the enrolled count compare against the exact word
// "enrolled".
struct Student {
    qint64 id;
    QString name;
    QString admissionNo;
    QString grade;   // empty: none
    QString status;
    QString gender;  // empty: none
    QString guardianName;
    QString guardianPhone;
};

// The paid sum runs from 0 up to the amount, since the pay route refuses anything above the
// balance. The balance and the status are derived from these two fields, so a payment has to
// change paidCents only.
struct Invoice {
    qint64 id;
    qint64 studentId;
    QString title;
    qint64 amountCents;
    qint64 paidCents;
    QString dueDate;
};

struct ExamResult {
    qint64 id;
    qint64 studentId;
    QString term;
    QString subject;
    qint64 score;
};

struct Staff {
    qint64 id;
    QString name;
    QString position;    // empty: none
    QString department;  // empty: none
    qint64 salaryCents;
};

// A snapshot taken when payroll is run: name and salary are copied from the staff member, so a
// later change to Staff would leave existing payslips as they were. At most one exists per staff
// member and period, which generate() ensures.
struct Payslip {
    qint64 id;
    qint64 staffId;
    QString staffName;
    QString period;
    qint64 grossCents;
    qint64 netCents;
    bool paid;
};

struct School {
    std::vector<Student> students;
    std::vector<Invoice> invoices;
    std::map<QString, std::vector<std::pair<qint64, QString>>> attendance;  // date -> marks in the order first made
    std::vector<ExamResult> results;
    std::vector<Staff> staff;
    std::vector<Payslip> payslips;
    qint64 nextId = 1;  // one counter for every kind: ids stay unique within the school

    // Like the other two lookups, this returns a pointer into the vector, or nullptr for an
    // unknown id. The pointer holds only until the vector next grows, so use it before adding
    // another student.
    Student* student(qint64 id) {
        for (Student& st : students)
            if (st.id == id) return &st;
        return nullptr;
    }
    Invoice* invoice(qint64 id) {
        for (Invoice& inv : invoices)
            if (inv.id == id) return &inv;
        return nullptr;
    }
    Payslip* payslip(qint64 id) {
        for (Payslip& p : payslips)
            if (p.id == id) return &p;
        return nullptr;
    }
    // Takes the next id and builds the admission number from it, padded to four digits: id 7 gives
    // "QV-0007", while id 12345 keeps its five digits. The returned reference is into the vector
    // and may dangle after the next enrolment.
    Student& enroll(QString name, QString grade, QString gender, QString guardian, QString phone) {
        const qint64 id = nextId++;
        students.push_back({id, std::move(name), QStringLiteral("QV-%1").arg(id, 4, 10, QLatin1Char('0')),
                            std::move(grade), QStringLiteral("enrolled"), std::move(gender), std::move(guardian),
                            std::move(phone)});
        return students.back();
    }
    // Keeps one mark per student and day. Marking again overwrites the status in place, so the
    // student keeps the position of the first mark; a date not seen before gets its list from
    // operator[].
    void mark(const QString& date, qint64 studentId, const QString& status) {
        auto& marks = attendance[date];
        for (auto& [id, s] : marks)
            if (id == studentId) {
                s = status;
                return;
            }
        marks.push_back({studentId, status});
    }
    // Adds a pending payslip for each staff member who has none for the period. Running it twice
    // is therefore harmless, and a second run after a hire adds just the new person. The deduction
    // is an integer division that drops the fraction of a cent: a salary of 210055 loses 21005 and
    // leaves 189050 net.
    void generate(const QString& period) {
        for (const Staff& member : staff) {
            const bool has = std::any_of(payslips.begin(), payslips.end(), [&](const Payslip& p) {
                return p.staffId == member.id && p.period == period;
            });
            if (has) continue;
            // A flat 10 % deduction stands in for tax and pension.
            const qint64 net = member.salaryCents - member.salaryCents / 10;
            payslips.push_back({nextId++, member.id, member.name, period, member.salaryCents, net, false});
        }
    }
};

// The ids follow from the order of the calls, as one counter serves all kinds: students get 1 to
// 6, invoices 7 to 11, exam results 12 to 15, staff 16 to 18 and payslips 19 to 21. Inserting a
// record in the middle shifts the ids after it.
School seeded() {
    School sc;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    sc.enroll("Kofi Boateng", "B4", "male", "Efua Owusu", "+233200000003");
    sc.enroll("Abena Sarpong", "B4", "female", "Kwesi Sarpong", "+233244000101");
    sc.enroll("Yaw Darko", "B5", "male", "Akua Darko", "+233244000102");
    sc.enroll("Adjoa Nyarko", "JHS 1", "female", "Kojo Nyarko", "+233244000103");
    sc.enroll("Kwabena Ofori", "B4", "male", "Ama Ofori", "+233244000104");
    sc.enroll("Esi Mensah", "KG 2", "female", "Paul Mensah", "+233244000105");
    // One student who is not enrolled lets the difference show: the dashboard counts six students
    // but five enrolled, and the attendance list leaves this one out.
    sc.students.back().status = QStringLiteral("suspended");

    const QString due = QDate::currentDate().addDays(14).toString(Qt::ISODate);
    // Reads ids from sc.students, so the students must be enrolled before the first bill. All
    // sample invoices share the one due date, two weeks from today.
    auto bill = [&](qint64 student, const char* title, qint64 amount, qint64 paid) {
        sc.invoices.push_back({sc.nextId++, student, QString::fromLatin1(title), amount, paid, due});
    };
    // Together these cover the three invoice states: the first is paid, the second partial with
    // 25000 cents open, and the rest unpaid.
    bill(sc.students[0].id, "Term Fees", 45000, 45000);
    bill(sc.students[1].id, "Term Fees", 45000, 20000);
    bill(sc.students[2].id, "Term Fees", 45000, 0);
    bill(sc.students[3].id, "Term Fees", 60000, 0);
    bill(sc.students[0].id, "Excursion", 2500, 0);

    sc.mark(today, sc.students[0].id, QStringLiteral("present"));
    sc.mark(today, sc.students[1].id, QStringLiteral("late"));

    auto result = [&](qint64 student, const char* subject, qint64 score) {
        sc.results.push_back({sc.nextId++, student, QStringLiteral("Term 2"), QString::fromLatin1(subject), score});
    };
    result(sc.students[0].id, "Mathematics", 86);
    result(sc.students[1].id, "Mathematics", 72);
    result(sc.students[2].id, "Science", 58);
    result(sc.students[3].id, "English Language", 91);

    auto hire = [&](const char* name, const char* position, const char* department, qint64 cents) {
        sc.staff.push_back({sc.nextId++, QString::fromUtf8(name), QString::fromUtf8(position),
                            QString::fromUtf8(department), cents});
    };
    hire("Ama Mensah", "Class Teacher", "Primary", 150000);
    hire("Kwame Asare", "Head of Science", "JHS", 210050);
    hire("Grace Tetteh", "Bursar", "", 180000);

    // Last month's payroll has been run and paid; this month's is still to run.
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    // Needs the staff hired above, since generate() walks the staff list. On the last days of a
    // long month addMonths falls back to the last valid day, so 31 March still gives February.
    sc.generate(lastMonth);
    // Can mark the whole list because it holds last month's payslips and no others at this point.
    for (Payslip& p : sc.payslips) p.paid = true;
    return sc;
}

// The limits are inclusive and tested from the top down, so the first match wins: 72 fails the
// test for 80 and passes 70, giving B, while 39 falls through to F.
QString letterFor(qint64 score) {
    if (score >= 80) return QStringLiteral("A");
    if (score >= 70) return QStringLiteral("B");
    if (score >= 60) return QStringLiteral("C");
    if (score >= 50) return QStringLiteral("D");
    if (score >= 40) return QStringLiteral("E");
    return QStringLiteral("F");
}

// Keeps the member in the reply with a null value, where putIf() drops the member altogether.
Json orNull(const QString& text) { return text.isEmpty() ? Json() : Json(s(text)); }

// Members that may be absent are left out when there is nothing to say.
void putIf(Json& j, const char* key, const QString& text) {
    if (!text.isEmpty()) j[key] = s(text);
}

Json studentJson(const Student& st) {
    return {{"id", st.id},
            {"name", s(st.name)},
            {"admission_no", s(st.admissionNo)},
            {"grade", orNull(st.grade)},
            {"status", s(st.status)},
            {"gender", orNull(st.gender)},
            {"guardian_name", orNull(st.guardianName)},
            {"guardian_phone", orNull(st.guardianPhone)}};
}

// Compares with >= so that an invoice with nothing left to pay counts as paid. With an amount of
// 45000, a paid sum of 20000 gives "partial" and 0 gives "unpaid".
QString invoiceStatus(const Invoice& inv) {
    if (inv.paidCents >= inv.amountCents) return QStringLiteral("paid");
    return inv.paidCents > 0 ? QStringLiteral("partial") : QStringLiteral("unpaid");
}

// Looks the student up on each call, so the reply carries the current name and grade; without a
// match both become null. The School is not const because student() hands out a mutable pointer.
Json invoiceJson(School& sc, const Invoice& inv) {
    const Student* st = sc.student(inv.studentId);
    return {{"id", inv.id},
            {"title", s(inv.title)},
            {"student", st ? Json(s(st->name)) : Json()},
            {"grade", st ? orNull(st->grade) : Json()},
            {"amount_cents", inv.amountCents},
            {"paid_cents", inv.paidCents},
            {"balance_cents", inv.amountCents - inv.paidCents},
            {"status", s(invoiceStatus(inv))},
            {"due_date", s(inv.dueDate)}};
}

// The pattern fixes the spelling and QDate checks the calendar: "2024-02-30" has the right shape
// but is refused as no real day. The fixed spelling matters because the text itself is the key of
// the attendance map, where "2024-2-3" would be a different day from "2024-02-03".
bool isDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

// The pattern alone is enough here, as it limits the month to 01 to 12: "2024-13" and "2024-7" are
// both refused. Payslips are matched by comparing this text, so one month must have one spelling.
bool isPeriod(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    return shape.match(text).hasMatch();
}

// A whole number in the body: a JSON integer, or a decimal text (as the
// attendance marks send the student id).
std::optional<qint64> wholeNumber(const Json& body, const char* key) {
    // Yields no value for a missing key, a fraction such as 5.0, or text that is not wholly a
    // number, such as "12.5". The callers turn that into their own validation message.
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        if (ok) return v;
    }
    return std::nullopt;
}

// Ids start at 1, so the -1 for an unreadable id matches no record and the caller answers 404 as
// for an unknown one.
qint64 idArg(const Call& c) {
    bool ok = false;
    const qint64 id = c.args.value(QStringLiteral("id")).toLongLong(&ok);
    return ok ? id : -1;
}

const QStringList kSchoolAdmin = {QStringLiteral("school_admin")};

}  // namespace

// Each handler captures the shared pointer by value, which keeps the School alive for as long as a
// handler exists. A further call to this function would seed a separate School.
void addSchoolRoutes(Sandbox& sb) {
    auto sc = std::make_shared<School>(seeded());

    sb.roleRoute("GET", "/school/dashboard", kSchoolAdmin, [sc](Call&) {
        qint64 enrolled = 0;
        Json byGrade = Json::object();  // classes in the order their first student was enrolled
        for (const Student& st : sc->students) {
            if (st.status == QLatin1String("enrolled")) ++enrolled;
            const std::string grade = st.grade.isEmpty() ? "Unassigned" : s(st.grade);
            // Counts students of any status, so the class figures add up to students_total and not
            // to students_enrolled. The sample data gives 3 for "B4", the suspended student's "KG
            // 2" included with 1.
            byGrade[grade] = byGrade.value(grade, 0) + 1;
        }
        // A partly paid invoice adds to both sums and also counts as unpaid. The sample data gives
        // 65000 collected, 132500 outstanding and 4 unpaid invoices.
        qint64 collected = 0, outstanding = 0, unpaid = 0;
        for (const Invoice& inv : sc->invoices) {
            collected += inv.paidCents;
            outstanding += inv.amountCents - inv.paidCents;
            if (invoiceStatus(inv) != QLatin1String("paid")) ++unpaid;
        }
        return ok({{"students_total", sc->students.size()},
                   {"students_enrolled", enrolled},
                   {"fees_collected_cents", collected},
                   {"fees_outstanding_cents", outstanding},
                   {"invoices_unpaid", unpaid},
                   {"by_grade", byGrade}});
    });

    sb.roleRoute("GET", "/school/students", kSchoolAdmin, [sc](Call&) {
        // Starts as an explicit array so that an empty list is sent as [] and not as null.
        Json out = Json::array();
        for (const Student& st : sc->students) out.push_back(studentJson(st));
        return ok({{"students", out}});
    });

    sb.roleRoute("POST", "/school/students", kSchoolAdmin, [sc](Call& c) {
        const QString name = c.text("name").trimmed();
        if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
        // Gender is not read from the request, so it stays empty and is sent as null. The
        // reference is used up before anything else can be added to the vector.
        Student& st = sc->enroll(name, c.text("grade").trimmed(), QString(), c.text("guardian_name").trimmed(),
                                 c.text("guardian_phone").trimmed());
        return Reply::json({{"student", studentJson(st)}}, 201);
    });

    sb.roleRoute("GET", "/school/fees", kSchoolAdmin, [sc](Call&) {
        Json out = Json::array();
        for (const Invoice& inv : sc->invoices) out.push_back(invoiceJson(*sc, inv));
        return ok({{"invoices", out}});
    });

    sb.roleRoute("POST", "/school/fees", kSchoolAdmin, [sc](Call& c) {
        const auto studentId = wholeNumber(c.body, "student_id");
        // The test for a value comes first, as the optional may be dereferenced only when it holds
        // one.
        if (!studentId || !sc->student(*studentId))
            return invalid("student_id", QStringLiteral("The selected student is invalid."));
        const auto amount = wholeNumber(c.body, "amount_cents");
        if (!amount || *amount <= 0) return invalid("amount_cents", QStringLiteral("The amount must be more than 0."));
        // The id is taken after the checks, so a refused request uses up no number. It is kept in
        // a variable because the reply needs it too.
        const qint64 id = sc->nextId++;
        sc->invoices.push_back({id, *studentId, c.text("title").trimmed(), *amount, 0,
                                QDate::currentDate().addDays(30).toString(Qt::ISODate)});
        return Reply::json({{"invoice_id", id}}, 201);
    });

    sb.roleRoute("POST", "/school/fees/{id}/pay", kSchoolAdmin, [sc](Call& c) {
        Invoice* inv = sc->invoice(idArg(c));
        if (!inv) return fail(404, QStringLiteral("There is no such invoice."));
        const auto amount = wholeNumber(c.body, "amount_cents");
        if (!amount || *amount <= 0) return invalid("amount_cents", QStringLiteral("The amount must be more than 0."));
        // The full and the excess payment are told apart so that each gets its own message. Paying
        // exactly the balance is allowed and turns the invoice to "paid".
        const qint64 balance = inv->amountCents - inv->paidCents;
        if (balance <= 0) return invalid("amount_cents", QStringLiteral("This invoice is already paid."));
        // The balance is split into dollars and two-digit cents for the message: 2505 cents reads
        // as $25.05, which without the padding would be $25.5.
        if (*amount > balance)
            return invalid("amount_cents", QStringLiteral("The payment is more than the balance of $%1.%2.")
                                               .arg(balance / 100)
                                               .arg(balance % 100, 2, 10, QLatin1Char('0')));
        inv->paidCents += *amount;
        return ok({{"invoice", invoiceJson(*sc, *inv)}});
    });

    sb.roleRoute("GET", "/school/attendance", kSchoolAdmin, [sc](Call& c) {
        const QString date = c.request.queryValue(QStringLiteral("date")).value_or(QString());
        if (!isDate(date)) return invalid("date", QStringLiteral("The date must be a date in the form YYYY-MM-DD."));
        // A day without marks yields an empty list, so the reply still names the enrolled
        // students, just without a status.
        const auto& marks = sc->attendance[date];
        Json out = Json::array();
        for (const Student& st : sc->students) {
            if (st.status != QLatin1String("enrolled")) continue;
            Json row = {{"id", st.id}, {"name", s(st.name)}};
            putIf(row, "grade", st.grade);
            // A student not yet marked gets no "status" member, which tells "not marked" apart
            // from "absent".
            for (const auto& [id, status] : marks)
                if (id == st.id) row["status"] = s(status);
            out.push_back(row);
        }
        return ok({{"date", s(date)}, {"students", out}});
    });

    sb.roleRoute("POST", "/school/attendance", kSchoolAdmin, [sc](Call& c) {
        const QString date = c.text("date");
        if (!isDate(date)) return invalid("date", QStringLiteral("The date must be a date in the form YYYY-MM-DD."));
        const Json marks = c.body.contains("marks") ? c.body["marks"] : Json();
        if (!marks.is_array() || marks.empty()) return invalid("marks", QStringLiteral("Mark at least one student."));
        static const QStringList statuses = {QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("late")};
        // Marks are collected here first and written only after the whole list has passed, so one
        // bad entry leaves the day's attendance unchanged.
        std::vector<std::pair<qint64, QString>> checked;
        for (const Json& m : marks) {
            // An entry that is not an object yields no id and is refused on the next line, so the
            // status lookup below works on an object.
            const auto id = m.is_object() ? wholeNumber(m, "student_id") : std::nullopt;
            if (!id || !sc->student(*id)) return invalid("marks", QStringLiteral("A marked student is not in this school."));
            const QString status = m.contains("status") && m["status"].is_string()
                                       ? QString::fromStdString(m["status"].get<std::string>())
                                       : QString();
            // A missing status, or one that is not text, has become an empty string by now and is
            // refused here with the unknown words.
            if (!statuses.contains(status)) return invalid("marks", QStringLiteral("A mark must be present, absent or late."));
            checked.push_back({*id, status});
        }
        for (const auto& [id, status] : checked) sc->mark(date, id, status);
        // Counts the entries sent, not the students changed: "present" and then "late" for the
        // same student answers 2, while the one stored mark is "late".
        return ok({{"saved", checked.size()}});
    });

    sb.roleRoute("GET", "/school/exams", kSchoolAdmin, [sc](Call&) {
        Json out = Json::array();
        // Results are appended as they are entered, so walking backwards lists the newest first.
        for (auto it = sc->results.rbegin(); it != sc->results.rend(); ++it) {
            const Student* st = sc->student(it->studentId);
            Json row = {{"id", it->id},
                        {"student", st ? s(st->name) : std::string("Former student")},
                        {"subject", s(it->subject)},
                        {"term", s(it->term)}};
            if (st) putIf(row, "grade", st->grade);
            row["score"] = it->score;
            row["grade_letter"] = s(letterFor(it->score));
            out.push_back(row);
        }
        return ok({{"results", out}});
    });

    sb.roleRoute("POST", "/school/exams", kSchoolAdmin, [sc](Call& c) {
        const auto studentId = wholeNumber(c.body, "student_id");
        if (!studentId || !sc->student(*studentId))
            return invalid("student_id", QStringLiteral("The selected student is invalid."));
        const auto score = wholeNumber(c.body, "score");
        // Both ends are allowed. The letter is derived from this number, so the limits keep it
        // within the scale of letterFor().
        if (!score || *score < 0 || *score > 100)
            return invalid("score", QStringLiteral("The score must be a whole number from 0 to 100."));
        const QString subject = c.text("subject").trimmed();
        if (subject.isEmpty()) return invalid("subject", QStringLiteral("The subject field is required."));
        const QString term = c.text("term").trimmed();
        if (term.isEmpty()) return invalid("term", QStringLiteral("The term field is required."));
        // The values follow the field order of ExamResult, where the term stands before the
        // subject; both are strings, so swapping them would still compile.
        sc->results.push_back({sc->nextId++, *studentId, term, subject, *score});
        return Reply::json({{"result", {{"id", sc->results.back().id}, {"grade_letter", s(letterFor(*score))}}}}, 201);
    });

    sb.roleRoute("GET", "/school/staff", kSchoolAdmin, [sc](Call&) {
        Json out = Json::array();
        for (const Staff& m : sc->staff) {
            Json row = {{"id", m.id}, {"name", s(m.name)}};
            putIf(row, "position", m.position);
            putIf(row, "department", m.department);
            row["salary_cents"] = m.salaryCents;
            out.push_back(row);
        }
        return ok({{"staff", out}});
    });

    sb.roleRoute("POST", "/school/staff", kSchoolAdmin, [sc](Call& c) {
        const QString name = c.text("name").trimmed();
        if (name.isEmpty()) return invalid("name", QStringLiteral("The name field is required."));
        // Unlike the fee amounts, this must be a JSON number, may have a fraction and is in
        // dollars; a number sent as text is refused. The conversion rounds to the nearest cent
        // because a product such as 19.99 * 100 can land just below 1999, and cutting it off would
        // lose a cent.
        const Json salary = c.body.contains("salary") ? c.body["salary"] : Json();
        if (!salary.is_number() || !std::isfinite(salary.get<double>()))
            return invalid("salary", QStringLiteral("The salary must be a number."));
        if (salary.get<double>() < 0) return invalid("salary", QStringLiteral("The salary must be at least 0."));
        // The salary comes in dollars and is kept in cents.
        const qint64 cents = std::llround(salary.get<double>() * 100);
        sc->staff.push_back({sc->nextId++, name, c.text("position").trimmed(), c.text("department").trimmed(), cents});
        return Reply::json({{"staff", {{"id", sc->staff.back().id}, {"salary_cents", cents}}}}, 201);
    });

    sb.roleRoute("GET", "/school/payroll", kSchoolAdmin, [sc](Call& c) {
        const QString period = c.request.queryValue(QStringLiteral("period")).value_or(QString());
        if (!isPeriod(period)) return invalid("period", QStringLiteral("The period must be in the form YYYY-MM."));
        Json out = Json::array();
        qint64 total = 0;
        for (const Payslip& p : sc->payslips) {
            if (p.period != period) continue;
            // Adds up paid and pending payslips alike. For last month in the sample data that is
            // 135000 + 189045 + 162000 = 486045. A period with no payroll run gives an empty list
            // and a total of 0.
            total += p.netCents;
            out.push_back({{"id", p.id}, {"staff", s(p.staffName)}, {"gross_cents", p.grossCents},
                           {"net_cents", p.netCents}, {"status", p.paid ? "paid" : "pending"}});
        }
        return ok({{"period", s(period)}, {"payslips", out}, {"total_net_cents", total}});
    });

    sb.roleRoute("POST", "/school/payroll/run", kSchoolAdmin, [sc](Call& c) {
        const QString period = c.text("period");
        if (!isPeriod(period)) return invalid("period", QStringLiteral("The period must be in the form YYYY-MM."));
        // Without staff generate() would add nothing, so the request is answered with a reason
        // instead of a count of 0.
        if (sc->staff.empty()) return invalid("period", QStringLiteral("Add staff before running payroll."));
        sc->generate(period);
        qint64 count = 0;
        // Adds 1 for each payslip of the period, those from earlier runs included. Running the
        // same month twice with three staff answers 3 both times.
        for (const Payslip& p : sc->payslips) count += p.period == period;
        return ok({{"period", s(period)}, {"payslips", count}});
    });

    sb.roleRoute("POST", "/school/payroll/{id}/pay", kSchoolAdmin, [sc](Call& c) {
        Payslip* p = sc->payslip(idArg(c));
        if (!p) return fail(404, QStringLiteral("There is no such payslip."));
        // The flag goes from pending to paid once; a repeated request gets a validation error and
        // changes nothing.
        if (p->paid) return invalid("id", QStringLiteral("This payslip is already paid."));
        p->paid = true;
        return ok({{"payslip", {{"id", p->id}, {"status", "paid"}}}});
    });
}

}  // namespace sandbox
