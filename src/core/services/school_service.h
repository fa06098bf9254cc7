#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "core/services/ordered_map.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
class JsonReader;

// The school's headline figures: the whole reply of GET "/school/dashboard".
// The default value (every figure 0, no classes) is the ERP screen's start.
class SchoolDashboard {
public:
    struct Fields {
        qint64 studentsTotal = 0;          // "students_total"
        qint64 studentsEnrolled = 0;       // "students_enrolled"
        qint64 feesCollectedCents = 0;     // "fees_collected_cents"
        qint64 feesOutstandingCents = 0;   // "fees_outstanding_cents"
        OrderedMap<qint64> byGrade;        // "by_grade": class name -> students, in the server's order
    };

    SchoolDashboard() = default;
    explicit SchoolDashboard(Fields fields) : f_(std::move(fields)) {}
    // "invoices_unpaid", when present, must be a number (not kept); "by_grade",
    // when present, an object whose values are all numbers (truncated).
    static SchoolDashboard read(const JsonReader& r);
    static Result<SchoolDashboard> fromJson(const Json& json);

    qint64 studentsTotal() const { return f_.studentsTotal; }
    qint64 studentsEnrolled() const { return f_.studentsEnrolled; }
    qint64 feesCollectedCents() const { return f_.feesCollectedCents; }
    qint64 feesOutstandingCents() const { return f_.feesOutstandingCents; }
    const OrderedMap<qint64>& byGrade() const { return f_.byGrade; }

private:
    Fields f_;
};

// One student: an item of "students", or the "student" of a creation reply.
// "gender", "guardian_name" and "guardian_phone", when present, must be
// texts (not kept).
class StudentRec {
public:
    struct Fields {
        qint64 id = 0;                              // "id", required
        QString name;                               // "name" ("null" when absent)
        std::optional<QString> admissionNo;         // "admission_no"
        std::optional<QString> grade;               // "grade", the student's class
        QString status = QStringLiteral("enrolled");  // "status", shown as a chip
    };

    StudentRec() = default;
    explicit StudentRec(Fields fields) : f_(std::move(fields)) {}
    static StudentRec read(const JsonReader& r);

    qint64 id() const { return f_.id; }
    const QString& name() const { return f_.name; }
    const std::optional<QString>& admissionNo() const { return f_.admissionNo; }
    const std::optional<QString>& grade() const { return f_.grade; }
    const QString& status() const { return f_.status; }

private:
    Fields f_;
};

// One fee invoice, an item of "invoices". "due_date", when present, must be
// a text (not kept).
class InvoiceRec {
public:
    struct Fields {
        qint64 id = 0;                            // "id", required (used in the payment path)
        QString title;                            // "title" ("null" when absent)
        std::optional<QString> student;           // "student", the student's name
        std::optional<QString> grade;             // "grade", the student's class
        qint64 amountCents = 0;                   // "amount_cents"
        qint64 paidCents = 0;                     // "paid_cents"
        qint64 balanceCents = 0;                  // "balance_cents", still due
        QString status = QStringLiteral("unpaid");  // "status": "paid", "partial", else unpaid
    };

    InvoiceRec() = default;
    explicit InvoiceRec(Fields fields) : f_(std::move(fields)) {}
    static InvoiceRec read(const JsonReader& r);

    qint64 id() const { return f_.id; }
    const QString& title() const { return f_.title; }
    const std::optional<QString>& student() const { return f_.student; }
    const std::optional<QString>& grade() const { return f_.grade; }
    qint64 amountCents() const { return f_.amountCents; }
    qint64 paidCents() const { return f_.paidCents; }
    qint64 balanceCents() const { return f_.balanceCents; }
    const QString& status() const { return f_.status; }

private:
    Fields f_;
};

// The school's lists below are shown as the server sent them: a text member
// is shown in its text form ("" when absent or null), an amount that is not
// a number counts as 0, and only a JSON integer is an id. Each item must be
// an object.

// One student on the day's attendance sheet, an item of "students".
struct AttendanceEntry {
    std::optional<qint64> id;      // "id": an entry without one cannot be marked
    QString name;                   // "name"
    QString grade;                  // "grade"
    std::optional<QString> status;  // "status", when a text: the mark already made

    static AttendanceEntry read(const JsonReader& r);
};

// One exam result, an item of "results".
struct ExamResult {
    QString student;                     // "student"
    QString subject;                     // "subject"
    QString term;                        // "term"
    QString grade;                       // "grade", the student's class
    QString score;                       // "score"
    std::optional<QString> gradeLetter;  // "grade_letter"

    static ExamResult read(const JsonReader& r);
};

// One member of staff, an item of "staff".
struct StaffMember {
    QString name;             // "name"
    QString position;         // "position"
    QString department;       // "department"
    qint64 salaryCents = 0;   // "salary_cents", a month's salary

    static StaffMember read(const JsonReader& r);
};

// One payslip, an item of "payslips".
struct Payslip {
    std::optional<qint64> id;  // "id": a payslip without one cannot be paid
    QString staff;             // "staff", the member's name
    qint64 grossCents = 0;     // "gross_cents"
    qint64 netCents = 0;       // "net_cents"
    QString status;            // "status": "paid", else still to pay

    static Payslip read(const JsonReader& r);
};

// A month's payroll: the whole reply of GET "/school/payroll".
struct SchoolPayroll {
    QList<Payslip> payslips;   // "payslips"; empty when it is not a list
    qint64 totalNetCents = 0;  // "total_net_cents"

    static SchoolPayroll read(const JsonReader& r);
};

// One attendance mark as sent: the student's id and "present", "absent" or "late".
struct AttendanceMark {
    qint64 studentId = 0;
    QString status;
};

// The school ERP: figures, students, fees, attendance, exams, staff, payroll.
// Ids in paths are integers; dates are "yyyy-MM-dd" texts and payroll
// periods "yyyy-MM", as the screen passes them.
class SchoolService {
public:
    // Over ApiClient::instance().
    SchoolService();
    explicit SchoolService(ApiClient& api);

    // GET "/school/dashboard"; the whole reply.
    void dashboard(QObject* context, Callback<SchoolDashboard> done) const;
    // GET "/school/students"; "students" (empty when absent).
    void students(QObject* context, Callback<QList<StudentRec>> done) const;
    // GET "/school/fees"; "invoices" (empty when absent).
    void fees(QObject* context, Callback<QList<InvoiceRec>> done) const;

    // The next three read the reply's list (empty when absent; not a list: a ReadError).
    // GET "/school/attendance?date=<date>"; "students".
    void attendance(const QString& date, QObject* context, Callback<QList<AttendanceEntry>> done) const;
    // GET "/school/exams"; "results".
    void exams(QObject* context, Callback<QList<ExamResult>> done) const;
    // GET "/school/staff"; "staff".
    void staff(QObject* context, Callback<QList<StaffMember>> done) const;
    // GET "/school/payroll?period=<period>"; the whole reply.
    void payroll(const QString& period, QObject* context, Callback<SchoolPayroll> done) const;

    // POST "/school/students" {"name", then "grade", "guardian_name",
    // "guardian_phone" each only when given (an empty text is sent)}; the
    // reply's "student", which must be an object.
    void createStudent(const QString& name, const std::optional<QString>& grade,
                       const std::optional<QString>& guardianName, const std::optional<QString>& guardianPhone,
                       QObject* context, Callback<StudentRec> done) const;
    // POST "/school/fees" {"student_id" (number), "title", "amount_cents"
    // (number)}; the reply's "invoice_id", which must be a number (truncated).
    void createInvoice(qint64 studentId, const QString& title, qint64 amountCents, QObject* context,
                       Callback<qint64> done) const;
    // POST "/school/fees/<invoice id>/pay" {"amount_cents"}; the reply object.
    void payInvoice(qint64 invoiceId, qint64 amountCents, QObject* context, Callback<Json> done) const;
    // POST "/school/attendance" {"date", "marks": [{"student_id" (the id as
    // decimal text), "status"}, ...] in the order given}; the reply object.
    void markAttendance(const QString& date, const QList<AttendanceMark>& marks, QObject* context,
                        Callback<Json> done) const;
    // POST "/school/exams" {"student_id" (number), "term", "subject", "score" (number)}; the reply object.
    void addExamResult(qint64 studentId, const QString& term, const QString& subject, qint64 score,
                       QObject* context, Callback<Json> done) const;
    // POST "/school/staff" {"name", then "position" and "department" each only
    // when given, then "salary": the monthly salary in dollars as a real
    // number (not cents; 1500 goes as 1500.0)}; the reply object.
    void addStaff(const QString& name, const std::optional<QString>& position,
                  const std::optional<QString>& department, double salaryDollars, QObject* context,
                  Callback<Json> done) const;
    // POST "/school/payroll/run" {"period"}; the reply object.
    void runPayroll(const QString& period, QObject* context, Callback<Json> done) const;
    // POST "/school/payroll/<payslip id>/pay", no body; the reply object.
    void payPayslip(qint64 payslipId, QObject* context, Callback<Json> done) const;

private:
    ApiClient* api_;
};
