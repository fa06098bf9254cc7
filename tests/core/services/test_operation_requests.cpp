// What each operation of the billing, marketplace, communication, curriculum,
// school and administration services puts on the wire.

#include "core/network/api_client.h"
#include "core/services/admin_api.h"
#include "core/services/billing_service.h"
#include "core/services/communication_service.h"
#include "core/services/curriculum_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/school_service.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

#include <functional>
#include <map>
#include <vector>

using namespace quorvin::test;

namespace {

using Start = std::function<void(QObject* ctx)>;

// Builds a callback that drops its result, for starting an operation when only the outgoing
// request matters. T can't be deduced, as there is no argument to take it from, so each call names
// the result type its operation delivers.
template <class T>
Callback<T> ignore() {
    return [](Result<T>) {};
}

// Settings with every member filled, so that the resulting body shows where secrets and config go
// and how awkward values in them are written.
IntegrationSettings geminiSettings() {
    IntegrationSettings s;
    s.name = QStringLiteral("Google Gemini");
    s.category = QStringLiteral("AI Models");
    s.provider = QStringLiteral("Google");
    // The first value is the text AIza"x\y, whose quote and backslash must each arrive escaped in
    // the JSON. The second is a null QString, which the expected body shows as an empty string,
    // not as null and not left out.
    s.secrets = {{QStringLiteral("api_key"), QStringLiteral("AIza\"x\\y")}, {QStringLiteral("backup_key"), QString()}};
    s.config = Json{{"model", "gemini-2.5-flash"}, {"temperature", 0.5}};
    return s;
}

// Maps each operation's name to a function that starts it with fixed arguments. The service
// objects are temporaries, gone once the starting statement ends, so a request has to get through
// without its service object staying alive. The context passed in is the only object the caller
// keeps for the call.
const std::map<QString, Start>& operations() {
    // Built once, on the first call. A std::map silently drops an entry whose key is already
    // there, so a new operation needs a name of its own. Iteration is in key order, which
    // everyOperationHasARow() relies on.
    static const std::map<QString, Start> ops = {
        {"billing me", [](QObject* c) { BillingService().me(c, ignore<Entitlements>()); }},
        {"billing plans", [](QObject* c) { BillingService().plans(c, ignore<QList<PlanInfo>>()); }},
        {"billing addGrade", [](QObject* c) { BillingService().addGrade("KG 1", c, ignore<Entitlements>()); }},
        {"billing removeGrade", [](QObject* c) { BillingService().removeGrade("JHS 2", c, ignore<Entitlements>()); }},
        {"billing checkout", [](QObject* c) { BillingService().checkout("pro-yearly", c, ignore<QString>()); }},
        {"market browse by sort", [](QObject* c) {
             // With no type given, the parameter is left out altogether: the query is just
             // sort=popular, with no empty type= in front.
             MarketplaceService().browse("popular", std::nullopt, c, ignore<QList<MarketResource>>());
         }},
        {"market browse by type and sort", [](QObject* c) {
             // The sort is the first argument, but the type comes first in the query:
             // type=quiz&sort=price_low.
             MarketplaceService().browse("price_low", QString("quiz"), c, ignore<QList<MarketResource>>());
         }},
        {"market detail", [](QObject* c) { MarketplaceService().detail("algebra-1", c, ignore<MarketResource>()); }},
        {"market detail of an odd slug", [](QObject* c) {
             // Each of these characters would be misread if sent raw: "/" would start another
             // segment, "?" the query and "#" a fragment, while "%" would look like an escape.
             // Encoded, the slug stays one segment: a%20b%2Bc%2Fd%3Fe%23f%25.
             MarketplaceService().detail("a b+c/d?e#f%", c, ignore<MarketResource>());
         }},
        {"market purchase", [](QObject* c) { MarketplaceService().purchase("fractions pack", c, ignore<QString>()); }},
        {"market mine", [](QObject* c) { MarketplaceService().mine(c, ignore<QList<MarketResource>>()); }},
        {"market earnings", [](QObject* c) { MarketplaceService().earnings(c, ignore<SellerEarnings>()); }},
        {"comm announcements", [](QObject* c) { CommunicationService().announcements(c, ignore<QList<Announcement>>()); }},
        {"comm postAnnouncement", [](QObject* c) {
             CommunicationService().postAnnouncement("Sports day", "Friday \"10:00\" – bring water", c, ignore<Json>());
         }},
        {"comm threads", [](QObject* c) { CommunicationService().threads(c, ignore<QList<ChatThread>>()); }},
        {"comm thread", [](QObject* c) { CommunicationService().thread(42, c, ignore<QList<ChatMessage>>()); }},
        {"comm thread of a large id", [](QObject* c) {
             // This id is 2^53 + 1, the smallest positive integer a double can't hold. If it
             // passed through a double on its way to the path, it would come out as
             // 9007199254740992 and the row would fail.
             CommunicationService().thread(9007199254740993LL, c, ignore<QList<ChatMessage>>());
         }},
        {"comm send", [](QObject* c) { CommunicationService().send(42, "Hi 👋", c, ignore<Json>()); }},
        {"comm contacts", [](QObject* c) { CommunicationService().contacts(c, ignore<QList<Contact>>()); }},
        {"curriculum list", [](QObject* c) { CurriculumService().list(c, ignore<QList<CurriculumInfo>>()); }},
        {"curriculum detail", [](QObject* c) { CurriculumService().detail("gh-nacca", c, ignore<CurriculumDetail>()); }},
        {"curriculum detail of an odd code", [](QObject* c) {
             // The slash must not split the code into two segments, and the ü goes out as its two
             // UTF-8 bytes: IB%2FPYP%20%C3%BC.
             CurriculumService().detail("IB/PYP ü", c, ignore<CurriculumDetail>());
         }},
        {"curriculum standards unfiltered", [](QObject* c) {
             // Neither filter is set, so the query has to be empty.
             CurriculumService().standards("gh-nacca", std::nullopt, std::nullopt, c, ignore<QList<StandardInfo>>());
         }},
        {"curriculum standards by subject", [](QObject* c) {
             // The ampersand belongs to the value. Sent raw it would end the subject at "Maths "
             // and start another parameter, so it must go out as %26.
             CurriculumService().standards("gh-nacca", std::nullopt, QString("Maths & Science"), c,
                                           ignore<QList<StandardInfo>>());
         }},
        {"curriculum standards by grade and subject", [](QObject* c) {
             // The plus must become %2B, because a server that decodes queries as form data reads
             // a raw plus as a space. The space in the grade is written %20, and the grade comes
             // before the subject.
             CurriculumService().standards("gh-nacca", QString("B 4"), QString("Maths+"), c, ignore<QList<StandardInfo>>());
         }},
        {"curriculum translate", [](QObject* c) {
             // The targets become a JSON array in the order given here.
             CurriculumService().translate("gh-nacca", "B4", "Mathematics", {"ng-nerdc", "uk-nc"}, c,
                                           ignore<TranslationResult>());
         }},
        {"school dashboard", [](QObject* c) { SchoolService().dashboard(c, ignore<SchoolDashboard>()); }},
        {"school students", [](QObject* c) { SchoolService().students(c, ignore<QList<StudentRec>>()); }},
        {"school fees", [](QObject* c) { SchoolService().fees(c, ignore<QList<InvoiceRec>>()); }},
        {"school attendance", [](QObject* c) { SchoolService().attendance("2024-03-09", c, ignore<QList<AttendanceEntry>>()); }},
        {"school exams", [](QObject* c) { SchoolService().exams(c, ignore<QList<ExamResult>>()); }},
        {"school staff", [](QObject* c) { SchoolService().staff(c, ignore<QList<StaffMember>>()); }},
        {"school payroll", [](QObject* c) { SchoolService().payroll("2024-03", c, ignore<SchoolPayroll>()); }},
        {"school createStudent with a name only", [](QObject* c) {
             // Fields without a value are left out of the body, not sent as null, so only the name
             // remains.
             SchoolService().createStudent("Ama Owusu", std::nullopt, std::nullopt, std::nullopt, c, ignore<StudentRec>());
         }},
        {"school createStudent with every field", [](QObject* c) {
             // The guardian's name is an empty string, not an absent value, so it is still sent as
             // "guardian_name":"". Together with the row above this pins the difference between
             // clearing a field and not mentioning it.
             SchoolService().createStudent("Ama Owusu", QString("B4"), QString(""), QString("+233 20 000"), c,
                                           ignore<StudentRec>());
         }},
        {"school createInvoice", [](QObject* c) { SchoolService().createInvoice(42, "Term Fees", 12000, c, ignore<qint64>()); }},
        {"school payInvoice", [](QObject* c) { SchoolService().payInvoice(7, 12345, c, ignore<Json>()); }},
        {"school markAttendance", [](QObject* c) {
             // The ids are in neither rising nor falling order, so the row fails if the marks get
             // sorted on the way. In this body the student ids are written as strings, "42",
             // unlike the plain numbers in createInvoice and addExamResult.
             SchoolService().markAttendance("2024-03-09", {{42, "late"}, {7, "present"}, {13, "absent"}}, c,
                                            ignore<Json>());
         }},
        {"school addExamResult", [](QObject* c) {
             SchoolService().addExamResult(42, "Term 3", "Mathematics", 85, c, ignore<Json>());
         }},
        {"school addStaff with cents", [](QObject* c) {
             // The absent department is left out, and the salary keeps its fraction: 1500.5.
             SchoolService().addStaff("Kofi Mensah", QString("Teacher"), std::nullopt, 1500.5, c, ignore<Json>());
         }},
        {"school addStaff with whole dollars", [](QObject* c) {
             // Here the position is the absent one. The whole amount must still be written as a
             // floating-point number, 1500.0, and not as 1500.
             SchoolService().addStaff("Kofi", std::nullopt, QString("Science"), 1500, c, ignore<Json>());
         }},
        {"school runPayroll", [](QObject* c) { SchoolService().runPayroll("2024-03", c, ignore<Json>()); }},
        {"school payPayslip", [](QObject* c) { SchoolService().payPayslip(9, c, ignore<Json>()); }},
        {"admin overview", [](QObject* c) { AdminApi().overview(c, ignore<AdminOverview>()); }},
        {"admin listUsers", [](QObject* c) { AdminApi().listUsers(c, ignore<AdminUsers>()); }},
        {"admin updateUser", [](QObject* c) { AdminApi().updateUser(5, "Ann Lee", "suspended", c, ignore<Json>()); }},
        {"admin deleteUser", [](QObject* c) { AdminApi().deleteUser(5, c, ignore<Json>()); }},
        {"admin listDevices", [](QObject* c) { AdminApi().listDevices(c, ignore<QList<AdminDevice>>()); }},
        {"admin releaseDevice", [](QObject* c) { AdminApi().releaseDevice(31, c, ignore<Json>()); }},
        {"admin integrationStatuses", [](QObject* c) { AdminApi().integrationStatuses(c, ignore<OrderedMap<QString>>()); }},
        {"admin saveIntegration with secrets and config", [](QObject* c) {
             AdminApi().saveIntegration("gemini", geminiSettings(), c, ignore<QString>());
         }},
        {"admin saveIntegration without secrets or config", [](QObject* c) {
             // Empty secrets and an empty config object are both left out of the body, so it ends
             // after the provider.
             AdminApi().saveIntegration("google_vision", {"Google Cloud Vision", "OCR & Documents", "Google", {}, Json::object()},
                                        c, ignore<QString>());
         }},
        {"admin testEmail", [](QObject* c) { AdminApi().testEmail("ops@school.test", c, ignore<Json>()); }},
        {"admin testSms", [](QObject* c) { AdminApi().testSms("+233 20 000 0000", c, ignore<Json>()); }},
    };
    return ops;
}

// One expected request. The members are bare pointers that own nothing, so they must point at text
// that lives as long as the program, as string literals do.
struct Row {
    // A key of operations(), which also serves as the name of the test row.
    const char* op;
    const char* verb;
    const char* path;   // encoded, below "/api"
    const char* query;  // raw, without "?"
    const char* body;   // exact bytes; kNone: no body at all
};

const char* const kNone = "<none>";

// The expected request for each operation. Bodies are compared byte for byte, so the order of the
// keys, the lack of spaces and the form of the numbers all count. Where a body is split over
// several literals, the compiler joins them into one string. The rows may stand in any order.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"billing me", "GET", "/billing/me", "", kNone},
        {"billing plans", "GET", "/billing/plans", "", kNone},
        {"billing addGrade", "POST", "/billing/grades", "", R"({"grade":"KG 1"})"},
        {"billing removeGrade", "DELETE", "/billing/grades", "", R"({"grade":"JHS 2"})"},
        {"billing checkout", "POST", "/billing/checkout", "", R"({"plan":"pro-yearly","provider":"paystack"})"},
        {"market browse by sort", "GET", "/marketplace", "sort=popular", kNone},
        {"market browse by type and sort", "GET", "/marketplace", "type=quiz&sort=price_low", kNone},
        {"market detail", "GET", "/marketplace/algebra-1", "", kNone},
        {"market detail of an odd slug", "GET", "/marketplace/a%20b%2Bc%2Fd%3Fe%23f%25", "", kNone},
        {"market purchase", "POST", "/marketplace/fractions%20pack/purchase", "", kNone},
        {"market mine", "GET", "/marketplace/mine", "", kNone},
        {"market earnings", "GET", "/marketplace/earnings", "", kNone},
        {"comm announcements", "GET", "/announcements", "", kNone},
        {"comm postAnnouncement", "POST", "/announcements", "",
            "{\"title\":\"Sports day\",\"body\":\"Friday \\\"10:00\\\" – bring water\",\"audience\":\"all\"}"},
        {"comm threads", "GET", "/messages/threads", "", kNone},
        {"comm thread", "GET", "/messages/42", "", kNone},
        {"comm thread of a large id", "GET", "/messages/9007199254740993", "", kNone},
        {"comm send", "POST", "/messages/42", "", R"({"body":"Hi 👋"})"},
        {"comm contacts", "GET", "/messages/contacts", "", kNone},
        {"curriculum list", "GET", "/curricula", "", kNone},
        {"curriculum detail", "GET", "/curricula/gh-nacca", "", kNone},
        {"curriculum detail of an odd code", "GET", "/curricula/IB%2FPYP%20%C3%BC", "", kNone},
        {"curriculum standards unfiltered", "GET", "/curricula/gh-nacca/standards", "", kNone},
        {"curriculum standards by subject", "GET", "/curricula/gh-nacca/standards", "subject=Maths%20%26%20Science", kNone},
        {"curriculum standards by grade and subject", "GET", "/curricula/gh-nacca/standards",
            "grade=B%204&subject=Maths%2B", kNone},
        {"curriculum translate", "POST", "/curriculum/translate", "",
            R"({"source":"gh-nacca","grade":"B4","subject":"Mathematics","targets":["ng-nerdc","uk-nc"]})"},
        {"school dashboard", "GET", "/school/dashboard", "", kNone},
        {"school students", "GET", "/school/students", "", kNone},
        {"school fees", "GET", "/school/fees", "", kNone},
        {"school attendance", "GET", "/school/attendance", "date=2024-03-09", kNone},
        {"school exams", "GET", "/school/exams", "", kNone},
        {"school staff", "GET", "/school/staff", "", kNone},
        {"school payroll", "GET", "/school/payroll", "period=2024-03", kNone},
        {"school createStudent with a name only", "POST", "/school/students", "", R"({"name":"Ama Owusu"})"},
        {"school createStudent with every field", "POST", "/school/students", "",
            R"({"name":"Ama Owusu","grade":"B4","guardian_name":"","guardian_phone":"+233 20 000"})"},
        {"school createInvoice", "POST", "/school/fees", "", R"({"student_id":42,"title":"Term Fees","amount_cents":12000})"},
        {"school payInvoice", "POST", "/school/fees/7/pay", "", R"({"amount_cents":12345})"},
        {"school markAttendance", "POST", "/school/attendance", "",
            R"({"date":"2024-03-09","marks":[{"student_id":"42","status":"late"},{"student_id":"7","status":"present"},)"
            R"({"student_id":"13","status":"absent"}]})"},
        {"school addExamResult", "POST", "/school/exams", "",
            R"({"student_id":42,"term":"Term 3","subject":"Mathematics","score":85})"},
        {"school addStaff with cents", "POST", "/school/staff", "", R"({"name":"Kofi Mensah","position":"Teacher","salary":1500.5})"},
        {"school addStaff with whole dollars", "POST", "/school/staff", "", R"({"name":"Kofi","department":"Science","salary":1500.0})"},
        {"school runPayroll", "POST", "/school/payroll/run", "", R"({"period":"2024-03"})"},
        {"school payPayslip", "POST", "/school/payroll/9/pay", "", kNone},
        {"admin overview", "GET", "/admin/overview", "", kNone},
        {"admin listUsers", "GET", "/admin/users", "", kNone},
        {"admin updateUser", "PUT", "/admin/users/5", "", R"({"name":"Ann Lee","status":"suspended"})"},
        {"admin deleteUser", "DELETE", "/admin/users/5", "", kNone},
        {"admin listDevices", "GET", "/admin/devices", "", kNone},
        {"admin releaseDevice", "DELETE", "/admin/devices/31", "", kNone},
        {"admin integrationStatuses", "GET", "/admin/integrations", "", kNone},
        {"admin saveIntegration with secrets and config", "PUT", "/admin/integrations/gemini", "",
            R"({"name":"Google Gemini","category":"AI Models","provider":"Google",)"
            "\"secrets\":{\"api_key\":\"AIza\\\"x\\\\y\",\"backup_key\":\"\"},"
            R"("config":{"model":"gemini-2.5-flash","temperature":0.5}})"},
        {"admin saveIntegration without secrets or config", "PUT", "/admin/integrations/google_vision", "",
            R"({"name":"Google Cloud Vision","category":"OCR & Documents","provider":"Google"})"},
        {"admin testEmail", "POST", "/admin/integrations/brevo/test", "", R"({"to":"ops@school.test"})"},
        {"admin testSms", "POST", "/admin/integrations/arkesel/test", "", R"({"to":"+233 20 000 0000"})"},
    };
    return table;
}

}  // namespace

// QtTest runs each private slot as a test and feeds it from the slot of the same name ending in
// _data, if there is one. Each test function that sends requests makes its own backend, so the
// counts always start from zero.
class TestOperationRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // operation -> verb, encoded path, raw query, the body's exact bytes.
    void requests_data() {
        // The names and types here must match the QFETCH lines in requests(), and the values
        // streamed below must follow the same order.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        // The non-ASCII text in the table is UTF-8, and QByteArray copies those bytes unchanged,
        // so they can be compared directly with what the backend received.
        for (const Row& r : rows())
            QTest::newRow(r.op) << QString::fromUtf8(r.op) << QByteArray(r.verb) << QByteArray(r.path)
                                << QByteArray(r.query) << QByteArray(r.body);
    }
    // Starts the row's operation against a local backend, waits for the request to arrive and
    // compares the recorded copy with the row. The operation's own result is ignored.
    void requests() {
        QFETCH(QString, op);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        TestScope scope;
        TestBackend backend;
        // One fallback answers whatever path the row leads to, so no route has to be set up for
        // each operation.
        backend.setFallback([](const RecordedRequest&, const PathArgs&) { return Reply::json(BackendJson::object()); });
        useBackend(scope, backend);

        // A failed check returns from the test here. Otherwise at() below would throw for a name
        // that isn't in the map.
        QVERIFY2(operations().count(op), "every row names an operation");
        // The context of the call. It must outlive the waits below, and being declared last, it is
        // destroyed before the backend and the scope.
        QObject ctx;
        operations().at(op)(&ctx);
        QVERIFY(backend.waitForRequestCount(1));
        QTest::qWait(20);  // checks that nothing else is sent
        // Checked after the extra wait, so that a repeated or second request is caught too. It
        // also guarantees that front() below has an element.
        QCOMPARE(backend.requests().size(), 1);
        const RecordedRequest r = backend.requests().front();
        QCOMPARE(r.method, verb);
        QCOMPARE(r.path, path);
        QCOMPARE(r.query, query);
        // An empty body isn't enough here: a request without a body must not announce a content
        // type either.
        if (body == kNone) {
            QCOMPARE(r.body, QByteArray());
            QVERIFY(!r.hasHeader("Content-Type"));
        } else {
            QCOMPARE(r.body, body);
            // A missing header turns into an empty value and fails the comparison. The match is
            // exact, so an added charset parameter would fail as well.
            QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json"));
        }
    }

    // The table and the operations name the same set: no operation goes unchecked.
    void everyOperationHasARow() {
        // The row names are sorted before comparing, while the operation names already come sorted
        // out of the map. Comparing lists rather than sets also catches an operation that has two
        // rows, since its name would then appear twice on one side only.
        QStringList named;
        for (const Row& r : rows()) named << QString::fromUtf8(r.op);
        QStringList started;
        for (const auto& [name, start] : operations()) started << name;
        named.sort();
        QCOMPARE(named, started);
    }

    // Slugs, codes and integration keys that would change the path's shape
    // are refused: nothing is sent and the call fails without a status.
    void refusedSegments_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("segment");
        // Five operations times three segments give 15 rows. URL handling removes "." and "..", so
        // "/marketplace/.." would end up at the parent path, and an empty segment would turn a
        // purchase into "/marketplace//purchase".
        for (const char* op : {"market detail", "market purchase", "curriculum detail", "curriculum standards", "admin saveIntegration"})
            for (const char* seg : {"", ".", ".."})
                QTest::addRow("%s \"%s\"", op, seg) << QString::fromLatin1(op) << QString::fromLatin1(seg);
    }
    // Runs one operation with one bad segment and expects a failure to be delivered through the
    // callback, with no request reaching the backend.
    void refusedSegments() {
        QFETCH(QString, op);
        QFETCH(QString, segment);
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        // The operations deliver different result types, so this wraps each in a callback that
        // turns its outcome into a Result<Unit>, which one awaitResult() can wait for.
        const auto start = [&](QObject* c, Callback<Unit> done) {
            // Takes any result type: a success becomes a plain Unit, and a failure keeps its error
            // under the new type. It holds its own copy of done, because the callback may run
            // after this function has returned.
            auto failure = [done](const auto& r) {
                done(r.ok() ? Result<Unit>(Unit{}) : r.template failureAs<Unit>());
            };
            // The last branch takes whatever name is left, so an operation added to the data needs
            // a branch of its own here, or it would run saveIntegration instead.
            if (op == "market detail")
                MarketplaceService().detail(segment, c, [failure](Result<MarketResource> r) { failure(r); });
            else if (op == "market purchase")
                MarketplaceService().purchase(segment, c, [failure](Result<QString> r) { failure(r); });
            else if (op == "curriculum detail")
                CurriculumService().detail(segment, c, [failure](Result<CurriculumDetail> r) { failure(r); });
            else if (op == "curriculum standards")
                CurriculumService().standards(segment, QString("B4"), std::nullopt, c,
                                              [failure](Result<QList<StandardInfo>> r) { failure(r); });
            else
                AdminApi().saveIntegration(segment, {}, c, [failure](Result<QString> r) { failure(r); });
        };
        // The outer value is empty if no result came, which is a different failure from a result
        // that holds an error, so it is checked first.
        const auto r = awaitResult<Unit>(start);
        QVERIFY(r.has_value());
        // Fails if the call succeeded, and makes sure there is an error to look into on the next
        // line.
        QVERIFY(r->apiError());
        QVERIFY(!r->apiError()->statusCode.has_value());
        QTest::qWait(20);  // checks that nothing is sent
        // An error without a status could also come from a request that was sent but never
        // answered. Only the count shows that the call stopped before sending.
        QCOMPARE(backend.requests().size(), 0);
    }
};

// The class is defined in a .cpp file, so its moc code has to be included after it, as the next
// line does.
QUORVIN_TEST(TestOperationRequests)
#include "test_operation_requests.moc"
