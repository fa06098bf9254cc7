/*
 * Sends the school screens' requests and turns the replies into records. Each service method
 * builds a path, query or body, hands it to the ApiClient and returns; the result comes later
 * through the callback. Calls that yield typed values wrap their callback in readingReply, which
 * applies a static read function to the reply, while the remaining writes pass the callback on and
 * yield plain JSON. A read function may run on a worker thread, so it makes values and touches no
 * service state. The dashboard, students and invoices are read strictly; the other records are
 * lenient about their members.
 */
#include "core/services/school_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/reply_reading.h"

SchoolDashboard SchoolDashboard::read(const JsonReader& r) {
    Fields f;
    f.studentsTotal = r.integer("students_total", 0);
    f.studentsEnrolled = r.integer("students_enrolled", 0);
    f.feesCollectedCents = r.integer("fees_collected_cents", 0);
    f.feesOutstandingCents = r.integer("fees_outstanding_cents", 0);
    // Called for its type check alone: without this line a reply with a malformed count would be
    // accepted.
    r.integer("invoices_unpaid", 0);
    const JsonReader byGrade = r.optObject("by_grade");
    // The loop supplies just the class names; each count is read again through the reader, so that
    // a value that is not a number fails the whole reply.
    for (const auto& [name, count] : byGrade.json().items()) {
        (void)count;
        f.byGrade.set(qstr(name), byGrade.requiredInt(name.c_str()));
    }
    return SchoolDashboard(std::move(f));
}

// Applies the same read rules to JSON that is already at hand, without a request.
Result<SchoolDashboard> SchoolDashboard::fromJson(const Json& json) { return readRecord(json, &SchoolDashboard::read); }

StudentRec StudentRec::read(const JsonReader& r) {
    Fields f;
    f.id = r.requiredInt("id");
    f.name = r.text("name");
    f.admissionNo = r.optText("admission_no");
    f.grade = r.optText("grade");
    // The field's own initial value serves as the default, so a student sent without a status is
    // "enrolled" and the text stands in one place, the header.
    f.status = r.text("status", f.status);
    // The results are dropped on purpose: the calls only check that these members, when present,
    // are texts.
    for (const char* key : {"gender", "guardian_name", "guardian_phone"}) r.optText(key);
    return StudentRec(std::move(f));
}

InvoiceRec InvoiceRec::read(const JsonReader& r) {
    Fields f;
    f.id = r.requiredInt("id");
    f.title = r.text("title");
    f.student = r.optText("student");
    f.grade = r.optText("grade");
    f.amountCents = r.integer("amount_cents", 0);
    f.paidCents = r.integer("paid_cents", 0);
    // The balance is taken from the reply, not worked out from the two amounts above; each figure
    // that is absent counts as 0 on its own.
    f.balanceCents = r.integer("balance_cents", 0);
    f.status = r.text("status", f.status);
    r.optText("due_date");
    return InvoiceRec(std::move(f));
}

AttendanceEntry AttendanceEntry::read(const JsonReader& r) {
    // Read by hand because the text form would turn a status that is not a text into one. "late"
    // is kept as the mark, while a number counts as no mark yet.
    const Json* status = r.find("status");
    return {r.wholeOrNone("id"), r.textForm("name").value_or(QString()), r.textForm("grade").value_or(QString()),
            status && status->is_string() ? std::optional<QString>(qstr(status->get<std::string>())) : std::nullopt};
}

ExamResult ExamResult::read(const JsonReader& r) {
    const auto text = [&r](const char* key) { return r.textForm(key).value_or(QString()); };
    // The values must follow the order of the struct's fields. Five of them are plain texts, so
    // swapping term and grade would still compile. The grade letter alone stays optional, which
    // lets a reader tell a missing letter from an empty one.
    return {text("student"), text("subject"), text("term"), text("grade"), text("score"), r.textForm("grade_letter")};
}

StaffMember StaffMember::read(const JsonReader& r) {
    const auto text = [&r](const char* key) { return r.textForm(key).value_or(QString()); };
    return {text("name"), text("position"), text("department"), r.numberOr("salary_cents", 0)};
}

Payslip Payslip::read(const JsonReader& r) {
    return {r.wholeOrNone("id"), r.textForm("staff").value_or(QString()), r.numberOr("gross_cents", 0),
            r.numberOr("net_cents", 0), r.textForm("status").value_or(QString())};
}

SchoolPayroll SchoolPayroll::read(const JsonReader& r) {
    // The array test makes a "payslips" of another type an empty list. Without it r.list would
    // reject the reply, as it does for the lists read through listOf.
    return {r.isArray("payslips") ? r.list("payslips", &Payslip::read) : QList<Payslip>{},
            r.numberOr("total_net_cents", 0)};
}

namespace {
// Rec is deduced from the callback, so the caller names just the list's key. The key is kept as a
// bare pointer and used when the reply arrives, so it must outlive the request; string literals
// do.
template <class Rec>
ReplyHandler listOf(const char* key, Callback<QList<Rec>> done) {
    return readingReply(std::move(done), [key](const JsonReader& r) { return r.list(key, &Rec::read); });
}
}  // namespace

SchoolService::SchoolService() : api_(&ApiClient::instance()) {}
// The client is borrowed, not owned, and must outlive this service.
SchoolService::SchoolService(ApiClient& api) : api_(&api) {}

void SchoolService::dashboard(QObject* context, Callback<SchoolDashboard> done) const {
    api_->get("/school/dashboard", context, readingReply(std::move(done), &SchoolDashboard::read));
}

void SchoolService::students(QObject* context, Callback<QList<StudentRec>> done) const {
    // One student without a numeric id fails the whole list with a ReadError, since
    // StudentRec::read requires it. The invoices below follow the same rule, whereas an attendance
    // entry or payslip without an id is still listed.
    api_->get("/school/students", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("students", &StudentRec::read);
              }));
}

void SchoolService::fees(QObject* context, Callback<QList<InvoiceRec>> done) const {
    api_->get("/school/fees", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("invoices", &InvoiceRec::read);
              }));
}

void SchoolService::attendance(const QString& date, QObject* context, Callback<QList<AttendanceEntry>> done) const {
    api_->get("/school/attendance", {{QStringLiteral("date"), date}}, context, listOf("students", std::move(done)));
}

void SchoolService::exams(QObject* context, Callback<QList<ExamResult>> done) const {
    api_->get("/school/exams", context, listOf("results", std::move(done)));
}

void SchoolService::staff(QObject* context, Callback<QList<StaffMember>> done) const {
    api_->get("/school/staff", context, listOf("staff", std::move(done)));
}

void SchoolService::payroll(const QString& period, QObject* context, Callback<SchoolPayroll> done) const {
    api_->get("/school/payroll", {{QStringLiteral("period"), period}}, context,
              readingReply(std::move(done), &SchoolPayroll::read));
}

void SchoolService::createStudent(const QString& name, const std::optional<QString>& grade,
                                  const std::optional<QString>& guardianName,
                                  const std::optional<QString>& guardianPhone, QObject* context,
                                  Callback<StudentRec> done) const {
    Json body = {{"name", sstr(name)}};
    if (grade) body["grade"] = sstr(*grade);
    if (guardianName) body["guardian_name"] = sstr(*guardianName);
    if (guardianPhone) body["guardian_phone"] = sstr(*guardianPhone);
    api_->post("/school/students", body, context, readingReply(std::move(done), [](const JsonReader& r) {
                   // The new record is nested under "student", so the reader steps into that
                   // object before the same read as for list items.
                   return StudentRec::read(r.object("student"));
               }));
}

void SchoolService::createInvoice(qint64 studentId, const QString& title, qint64 amountCents, QObject* context,
                                  Callback<qint64> done) const {
    const Json body = {{"student_id", studentId}, {"title", sstr(title)}, {"amount_cents", amountCents}};
    api_->post("/school/fees", body, context,
               readingReply(std::move(done), [](const JsonReader& r) { return r.requiredInt("invoice_id"); }));
}

void SchoolService::payInvoice(qint64 invoiceId, qint64 amountCents, QObject* context, Callback<Json> done) const {
    // Invoice 7 is paid at "/school/fees/7/pay".
    api_->post(ApiPath("/school/fees").id(invoiceId).fixed("/pay"), Json{{"amount_cents", amountCents}}, context,
               std::move(done));
}

void SchoolService::markAttendance(const QString& date, const QList<AttendanceMark>& marks, QObject* context,
                                   Callback<Json> done) const {
    // Starts as an array, so that an empty list of marks goes out as [] and not as null. A mark of
    // student 42 as late becomes {"student_id": "42", "status": "late"}; the other calls send that
    // id as a number.
    Json list = Json::array();
    for (const AttendanceMark& m : marks)
        list.push_back(Json{{"student_id", std::to_string(m.studentId)}, {"status", sstr(m.status)}});
    api_->post("/school/attendance", Json{{"date", sstr(date)}, {"marks", list}}, context, std::move(done));
}

void SchoolService::addExamResult(qint64 studentId, const QString& term, const QString& subject, qint64 score,
                                  QObject* context, Callback<Json> done) const {
    const Json body = {{"student_id", studentId}, {"term", sstr(term)}, {"subject", sstr(subject)}, {"score", score}};
    api_->post("/school/exams", body, context, std::move(done));
}

void SchoolService::addStaff(const QString& name, const std::optional<QString>& position,
                             const std::optional<QString>& department, double salaryDollars, QObject* context,
                             Callback<Json> done) const {
    Json body = {{"name", sstr(name)}};
    if (position) body["position"] = sstr(*position);
    if (department) body["department"] = sstr(*department);
    // Dollars here, but StaffMember holds cents: a salary taken from the staff list must be
    // divided by 100 before it is passed in.
    body["salary"] = salaryDollars;
    api_->post("/school/staff", body, context, std::move(done));
}

void SchoolService::runPayroll(const QString& period, QObject* context, Callback<Json> done) const {
    api_->post("/school/payroll/run", Json{{"period", sstr(period)}}, context, std::move(done));
}

void SchoolService::payPayslip(qint64 payslipId, QObject* context, Callback<Json> done) const {
    // nullopt means that the request has no body, which differs from sending an empty object.
    api_->post(ApiPath("/school/payroll").id(payslipId).fixed("/pay"), std::nullopt, context, std::move(done));
}
