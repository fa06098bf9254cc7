// How the billing, marketplace, communication, curriculum, school and
// administration services read replies into records: defaults for missing
// keys, wrong types as read errors, cents truncated, whole numbers where a
// real will not do, lists in the server's order.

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

using namespace quorvin::test;

namespace {

// Records as one line of text, fields in order, absent optionals as "-".
QString opt(const std::optional<QString>& v) { return v.value_or(QStringLiteral("-")); }
// Not overloaded, so it can be handed on by name, as in entries(d.byGrade(), n). An overloaded
// name such as describe gives template deduction nothing to settle on, and must be wrapped in a
// lambda.
QString n(qint64 v) { return QString::number(v); }
QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// QString::number on a double keeps six significant digits and drops trailing zeros, so 4.25 reads
// "4.25", 4.0 reads "4" and 0.2 reads "0.2". Two reals that differ only after the sixth digit
// would give the same text.
QString r(double v) { return QString::number(v); }
// Fields are joined as they are, without escaping, and an empty text still keeps its place between
// the bars. In "||all|-" the title and the body are both empty, the audience is "all" and the
// author is absent. Adding, dropping or moving a field in a describe function therefore changes
// the expected text of the rows that use it.
QString line(const QStringList& fields) { return fields.join(QLatin1Char('|')); }

// Inside this template the name describe means the parameter, not the overloads below. An empty
// list gives empty text, which is what the rows for absent lists expect, so callers that print
// further fields put square brackets around the result to keep an empty list visible.
template <class T, class Describe>
QString each(const QList<T>& list, Describe describe) {
    QStringList out;
    for (const T& item : list) out << describe(item);
    return out.join(QStringLiteral(" ; "));
}

// Walks the map in its own order without sorting, so the expected text pins the order too: "JHS
// 1=4,B4=12,KG 2=-1" passes only if the classes stay as the server sent them.
template <class V, class Describe>
QString entries(const OrderedMap<V>& map, Describe describe) {
    QStringList out;
    for (const auto& [key, value] : map) out << key + QLatin1Char('=') + describe(value);
    return out.join(QLatin1Char(','));
}

// The last field is computed by the record, so a row checks the reading and the label together.
// Counts of 2.9 and 3.99 are cut to 2 and 3, and the label then says "2 of 3". The grades join
// with a bare comma, and a number in that list is read as text: ["KG 1",3] gives "KG 1,3".
QString describe(const Entitlements& e) {
    return line({e.slug(), e.name(), e.grades().join(','), n(e.gradesUsed()), n(e.gradesAllowed()), b(e.canAddGrade()),
                 e.allowanceLabel()});
}
QString describe(const PlanInfo& p) {
    return line({p.slug(), p.name(), n(p.priceCents()), p.interval(), n(p.grades()), p.priceLabel()});
}
// An empty review object reads as "User|0|-". The comment is an optional text, so a number there
// fails the whole reply instead of being turned into text.
QString describe(const MarketReview& v) { return line({v.user(), n(v.rating()), opt(v.comment())}); }
// The price, the free flag and the label are separate fields because the flag overrides the
// amount: 999 cents with is_free true still gives the label "Free". The flags accept real booleans
// only, so "yes" or 1 reads as false. Reviews come last, in brackets, so a resource without them
// ends in "[]".
QString describe(const MarketResource& m) {
    return line({m.slug(), m.title(), opt(m.subject()), opt(m.grade()), m.type(), n(m.priceCents()), b(m.isFree()),
                 opt(m.seller()), r(m.ratingAvg()), n(m.ratingCount()), n(m.salesCount()), opt(m.description()),
                 opt(m.fileUrl()), b(m.purchased()), m.priceLabel(),
                 QLatin1Char('[') + each(m.reviews(), [](const MarketReview& v) { return describe(v); }) + QLatin1Char(']')});
}
// An empty reply gives "0|0|0|0.2", so the commission rate has a default that is not zero. Cents
// lose their fraction but keep their sign: 12345.9 becomes 12345 and -50 stays -50.
QString describe(const SellerEarnings& e) {
    return line({n(e.earnedCents()), n(e.availableCents()), n(e.salesCount()), r(e.commissionRate())});
}
// The id is not printed, though reading insists on it: a missing id or "1" as text is a read
// error, while 1.0 is accepted. Those rows show it through the error alone.
QString describe(const Announcement& a) { return line({a.title(), a.body(), a.audience(), opt(a.author())}); }
// The user id is required and must be a number. 12.0 reads as 12, while "3" or a missing id is a
// read error. An unread count of 2.5 is cut to 2.
QString describe(const ChatThread& t) { return line({n(t.userId()), t.name(), t.lastMessage(), n(t.unread())}); }
// Unlike the ids of threads and contacts, this one may be absent: a missing or null id prints "-".
// An id of the wrong type is still an error, so "x" fails the whole list. A mine flag sent as the
// text "true" counts as false.
QString describe(const ChatMessage& m) {
    return line({m.id() ? n(*m.id()) : QStringLiteral("-"), b(m.mine()), m.body()});
}
QString describe(const Contact& c) { return line({n(c.id()), c.name(), c.role()}); }
// An empty object gives "null|null||-|national|0". Three kinds of absence meet here: a missing
// code or name becomes the word "null", a missing authority becomes empty text, and a missing
// country stays an absent optional.
QString describe(const CurriculumInfo& c) {
    return line({c.code(), c.name(), c.authority(), opt(c.country()), c.type(), n(c.standardsCount())});
}
// With both lists empty only the bar between them is left, so a reply of {} is expected to read
// "|". A grade sent as the number 10 becomes the text "10".
QString describe(const CurriculumDetail& d) { return line({d.grades().join(','), d.subjects().join(',')}); }
QString describe(const StandardInfo& s) {
    return line({s.code(), s.strand(), s.outcome(), opt(s.competency()), opt(s.bloom())});
}
QString describe(const TranslationResult& t) { return t.mapping(); }
// The number of unpaid invoices is not part of this line. It is still read, which shows only in
// the row that sends it as text and expects a read error. A class count must be a number, so null
// there fails too, while a by_grade that is itself null counts as empty.
QString describe(const SchoolDashboard& d) {
    return line({n(d.studentsTotal()), n(d.studentsEnrolled()), n(d.feesCollectedCents()), n(d.feesOutstandingCents()),
                 entries(d.byGrade(), n)});
}
// Gender and the guardian's details are left out of the text, yet a wrong type in them fails the
// read, as the rows with a numeric guardian name and a boolean gender show. The id is required and
// cut to a whole number, so 7.9 reads as 7.
QString describe(const StudentRec& s) { return line({n(s.id()), s.name(), opt(s.admissionNo()), opt(s.grade()), s.status()}); }
// The balance is a field of the reply and not worked out from the other two: an invoice with only
// an id shows 0 for all three amounts. The due date is not printed, but a number in its place is a
// read error.
QString describe(const InvoiceRec& i) {
    return line({n(i.id()), i.title(), opt(i.student()), opt(i.grade()), n(i.amountCents()), n(i.paidCents()),
                 n(i.balanceCents()), i.status()});
}
// Attendance entries are read more leniently than students. An id that is not a whole number, such
// as 2.0 or "3", becomes absent instead of an error, a numeric name turns into text, and a status
// that is not text is dropped. Only a students value that is not a list, or an item that is not an
// object, fails the read.
QString describe(const AttendanceEntry& a) {
    return line({a.id ? n(*a.id) : QStringLiteral("-"), a.name, a.grade, opt(a.status)});
}
// The score is held as text, which is why it goes in without a number helper: 85 shows as "85" and
// 85.5 as "85.5", with nothing cut off.
QString describe(const ExamResult& e) {
    return line({e.student, e.subject, e.term, e.grade, e.score, opt(e.gradeLetter)});
}
// A salary sent as text reads as 0 here, whereas a plan or resource price sent as text is a read
// error. A salary of 150050.9 cents is cut to 150050.
QString describe(const StaffMember& m) { return line({m.name, m.position, m.department, n(m.salaryCents)}); }
// A payslip item tolerates wrong types in its fields: {"id":9.5,"net_cents":"x"} gives "-||0|0|",
// with no id, no staff name, both amounts 0 and an empty status.
QString describe(const Payslip& p) {
    return line({p.id ? n(*p.id) : QStringLiteral("-"), p.staff, n(p.grossCents), n(p.netCents), p.status});
}
// The total comes from the reply and is not summed from the payslips, so a payslips value that is
// not a list beside a total of 5 gives "5|[]". A list holding something other than an object is a
// read error instead.
QString describe(const SchoolPayroll& p) {
    return n(p.totalNetCents) + QStringLiteral("|[") + each(p.payslips, [](const Payslip& s) { return describe(s); }) +
           QLatin1Char(']');
}
// Every field is optional. The id counts only when it is a whole number in the JSON, so both "4"
// and 4.0 print "-", while other values turn into text: a name of 5 shows as "5". A null is
// absent.
QString describe(const AdminUser& u) {
    return line({u.id ? n(*u.id) : QStringLiteral("-"), opt(u.name), opt(u.email), opt(u.role), opt(u.status),
                 opt(u.createdAt), opt(u.country)});
}
// The user's name and email come from a nested user object in the reply. If that value is not an
// object, both are absent and the rest of the device is still read.
QString describe(const AdminDevice& d) {
    return line({d.id ? n(*d.id) : QStringLiteral("-"), opt(d.platform), opt(d.userName), opt(d.userEmail),
                 opt(d.lastLocation), opt(d.lastSeenAt)});
}
// The operations that hand the reply on unread end up here. Member order matters in the
// comparison: {"b":1,"a":2} must come back with b first.
QString describe(const Json& j) { return textOf(j); }
// Returns the text as it is, so that outcome and the list template can treat a plain text like a
// record. A checkout reply without a url thus gives empty text, not "-".
QString describe(const QString& s) { return s; }
// Serves createInvoice, whose result is a bare invoice id: 17.8 in the reply becomes 17.
QString describe(qint64 v) { return n(v); }
// The figures appear in a fixed order, whatever order the reply uses, and unknown keys are
// ignored. Stats of schools 2, total_users 5 and extra 1.5 give
// "total_users=5,schools=2,active_subscriptions=0". A known figure must be a whole number: 5.0 is
// a read error, while null counts as 0.
QString describe(const AdminOverview& o) {
    return line({entries(o.stats(), n), QLatin1Char('[') + each(o.newest(), [](const AdminUser& u) { return describe(u); }) +
                                            QLatin1Char(']')});
}
// Without counts in the reply, the total is the number of users listed and the other figures stay
// 0, even for a user whose status is "active": one such user gives "total=1,active=0". With
// counts, the server's figures are used, so an empty list can stand beside a total of 10.
QString describe(const AdminUsers& u) {
    return line({entries(u.counts(), n), QLatin1Char('[') + each(u.users(), [](const AdminUser& a) { return describe(a); }) +
                                             QLatin1Char(']')});
}
// A repeated key keeps its first place and takes the last value: a=x, b=y, a=z reads "a=z,b=y".
QString describe(const OrderedMap<QString>& m) { return entries(m, [](const QString& s) { return s; }); }
// Must stay below the record overloads. A call inside a template body finds the functions declared
// before it, and argument-dependent lookup does not search this unnamed namespace for types
// declared outside it. An overload for a new record therefore belongs above this template and
// above outcome.
template <class T>
QString describe(const QList<T>& list) {
    return each(list, [](const T& item) { return describe(item); });
}

using Done = std::function<void(QString)>;
using Run = std::function<void(QObject*, Done)>;

// What a finished operation gave: its record's line, "READ ERROR", or
// "API <status> <message>".
template <class T>
Callback<T> outcome(Done done) {
    // Holds its own copy of done, since the callback may outlive the call that created it. Success
    // and failure both end in exactly one call to done with a text, so the test always compares
    // strings and needs no separate path for errors.
    return [done](Result<T> res) {
        // The order of the tests matters: the value is touched only after ok() has said it is
        // there, and the API error is tried before the fallback. Any failure that is not an
        // ApiException counts as a read error and its own message is dropped, so these rows state
        // that reading failed, not why.
        if (res.ok()) done(describe(res.value()));
        else if (const ApiException* e = res.apiError())
            done(QStringLiteral("API %1 %2").arg(e->statusCode ? n(*e->statusCode) : QStringLiteral("-"), e->message));
        else done(QStringLiteral("READ ERROR"));
    };
}

// One operation under test: how to start it, and which route the test backend must answer for it.
// The verb and path have to match the request that run sends, or the prepared reply is not the one
// that serves it.
struct Op {
    QByteArray verb;
    const char* path;  // the route that answers it
    // Starts the call with the given context object and reports the outcome as text through Done.
    // The record type is used up inside outcome, which lets operations with different results
    // share one signature and one map.
    Run run;
};

// Looks up operations by the names used in the op column of the rows. The map is built on the
// first call and lives until the program ends, so references into it stay valid.
const std::map<QString, Op>& operations() {
    using Res = QList<MarketResource>;
    // Each service is a temporary created inside the lambda, so it comes into being only when run
    // is called, after the test has put its backend in place, and is gone once the statement ends.
    // A reply that arrives later has to be handled without it. The arguments are fixed fillers:
    // the rows vary the reply, not the request, and expect nothing about what was sent.
    static const std::map<QString, Op> ops = {
        {"billing me", {"GET", "/billing/me", [](QObject* c, Done d) { BillingService().me(c, outcome<Entitlements>(d)); }}},
        {"billing plans", {"GET", "/billing/plans", [](QObject* c, Done d) { BillingService().plans(c, outcome<QList<PlanInfo>>(d)); }}},
        {"billing addGrade", {"POST", "/billing/grades", [](QObject* c, Done d) { BillingService().addGrade("B5", c, outcome<Entitlements>(d)); }}},
        {"billing removeGrade", {"DELETE", "/billing/grades", [](QObject* c, Done d) { BillingService().removeGrade("B5", c, outcome<Entitlements>(d)); }}},
        {"billing checkout", {"POST", "/billing/checkout", [](QObject* c, Done d) { BillingService().checkout("pro", c, outcome<QString>(d)); }}},
        {"market browse", {"GET", "/marketplace", [](QObject* c, Done d) { MarketplaceService().browse("popular", std::nullopt, c, outcome<Res>(d)); }}},
        {"market detail", {"GET", "/marketplace/{slug}", [](QObject* c, Done d) { MarketplaceService().detail("x", c, outcome<MarketResource>(d)); }}},
        {"market purchase", {"POST", "/marketplace/{slug}/purchase", [](QObject* c, Done d) { MarketplaceService().purchase("x", c, outcome<QString>(d)); }}},
        {"market mine", {"GET", "/marketplace/mine", [](QObject* c, Done d) { MarketplaceService().mine(c, outcome<Res>(d)); }}},
        {"market earnings", {"GET", "/marketplace/earnings", [](QObject* c, Done d) { MarketplaceService().earnings(c, outcome<SellerEarnings>(d)); }}},
        {"comm announcements", {"GET", "/announcements", [](QObject* c, Done d) { CommunicationService().announcements(c, outcome<QList<Announcement>>(d)); }}},
        {"comm postAnnouncement", {"POST", "/announcements", [](QObject* c, Done d) { CommunicationService().postAnnouncement("t", "b", c, outcome<Json>(d)); }}},
        {"comm threads", {"GET", "/messages/threads", [](QObject* c, Done d) { CommunicationService().threads(c, outcome<QList<ChatThread>>(d)); }}},
        {"comm thread", {"GET", "/messages/{id}", [](QObject* c, Done d) { CommunicationService().thread(3, c, outcome<QList<ChatMessage>>(d)); }}},
        {"comm send", {"POST", "/messages/{id}", [](QObject* c, Done d) { CommunicationService().send(3, "hi", c, outcome<Json>(d)); }}},
        {"comm contacts", {"GET", "/messages/contacts", [](QObject* c, Done d) { CommunicationService().contacts(c, outcome<QList<Contact>>(d)); }}},
        {"curriculum list", {"GET", "/curricula", [](QObject* c, Done d) { CurriculumService().list(c, outcome<QList<CurriculumInfo>>(d)); }}},
        {"curriculum detail", {"GET", "/curricula/{code}", [](QObject* c, Done d) { CurriculumService().detail("gh", c, outcome<CurriculumDetail>(d)); }}},
        {"curriculum standards", {"GET", "/curricula/{code}/standards", [](QObject* c, Done d) {
             // Both optional filters are left out, so the request names only the curriculum code.
             CurriculumService().standards("gh", std::nullopt, std::nullopt, c, outcome<QList<StandardInfo>>(d));
         }}},
        {"curriculum translate", {"POST", "/curriculum/translate", [](QObject* c, Done d) {
             CurriculumService().translate("gh", "B4", "Maths", {"ng"}, c, outcome<TranslationResult>(d));
         }}},
        {"school dashboard", {"GET", "/school/dashboard", [](QObject* c, Done d) { SchoolService().dashboard(c, outcome<SchoolDashboard>(d)); }}},
        {"school students", {"GET", "/school/students", [](QObject* c, Done d) { SchoolService().students(c, outcome<QList<StudentRec>>(d)); }}},
        {"school fees", {"GET", "/school/fees", [](QObject* c, Done d) { SchoolService().fees(c, outcome<QList<InvoiceRec>>(d)); }}},
        {"school attendance", {"GET", "/school/attendance", [](QObject* c, Done d) { SchoolService().attendance("2024-03-09", c, outcome<QList<AttendanceEntry>>(d)); }}},
        {"school exams", {"GET", "/school/exams", [](QObject* c, Done d) { SchoolService().exams(c, outcome<QList<ExamResult>>(d)); }}},
        {"school staff", {"GET", "/school/staff", [](QObject* c, Done d) { SchoolService().staff(c, outcome<QList<StaffMember>>(d)); }}},
        {"school payroll", {"GET", "/school/payroll", [](QObject* c, Done d) { SchoolService().payroll("2024-03", c, outcome<SchoolPayroll>(d)); }}},
        {"school createStudent", {"POST", "/school/students", [](QObject* c, Done d) {
             SchoolService().createStudent("A", std::nullopt, std::nullopt, std::nullopt, c, outcome<StudentRec>(d));
         }}},
        {"school createInvoice", {"POST", "/school/fees", [](QObject* c, Done d) { SchoolService().createInvoice(1, "t", 100, c, outcome<qint64>(d)); }}},
        {"school payPayslip", {"POST", "/school/payroll/{id}/pay", [](QObject* c, Done d) { SchoolService().payPayslip(1, c, outcome<Json>(d)); }}},
        {"admin overview", {"GET", "/admin/overview", [](QObject* c, Done d) { AdminApi().overview(c, outcome<AdminOverview>(d)); }}},
        {"admin listUsers", {"GET", "/admin/users", [](QObject* c, Done d) { AdminApi().listUsers(c, outcome<AdminUsers>(d)); }}},
        {"admin listDevices", {"GET", "/admin/devices", [](QObject* c, Done d) { AdminApi().listDevices(c, outcome<QList<AdminDevice>>(d)); }}},
        {"admin integrationStatuses", {"GET", "/admin/integrations", [](QObject* c, Done d) {
             AdminApi().integrationStatuses(c, outcome<OrderedMap<QString>>(d));
         }}},
        {"admin saveIntegration", {"PUT", "/admin/integrations/{key}", [](QObject* c, Done d) {
             // The key "gemini" fills the {key} part of the path. The result is a status text:
             // "connected" when the reply has no integration, a null one or one without a status,
             // and otherwise the status it gives.
             AdminApi().saveIntegration("gemini", {"Gemini", "AI Models", "Google", {}, Json::object()}, c, outcome<QString>(d));
         }}},
        {"admin testSms", {"POST", "/admin/integrations/arkesel/test", [](QObject* c, Done d) { AdminApi().testSms("+233", c, outcome<Json>(d)); }}},
    };
    return ops;
}

}  // namespace

// Two table-driven tests. Qt Test calls a slot's _data function first and then the slot once per
// row. The replies pair runs a service call against a prepared body, while the labels pair checks
// records built directly in code, without a backend.
class TestReplyRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // operation, the reply body (status 200 unless the row says otherwise) -> what was read.
    void replies_data() {
        // The columns are filled by position when rows are added, so the order here must match the
        // order of the values streamed in at the end. The test fetches them by name and type.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // Holds plain C strings so the table can be written as literals. They become Qt types only
        // in the loop after the table, and the name is what Qt Test prints when a row fails.
        struct Row {
            const char* name;
            const char* op;
            int status;
            const char* reply;
            const char* expected;
        };
        // Must be the same text that outcome gives for a failure without an API error, since the
        // rows compare whole strings.
        const char* const readError = "READ ERROR";
        // Addresses in the raw strings write "/" as "\/": moc reads raw strings
        // as plain ones and would take a "//" in them for a comment.
        const Row rows[] = {
            // Entitlements and plans.
            {"entitlements of {}", "billing me", 200, "{}", "free|Free||0|1|false|0 of 1"},
            {"entitlements in full", "billing me", 200,
             R"({"plan":{"slug":"pro","name":"Pro"},"grades":["KG 1",3],"grades_used":4,"grades_allowed":-1,"can_add_grade":true})",
             "pro|Pro|KG 1,3|4|-1|true|4 (unlimited)"},
            {"entitlements plan null", "billing me", 200, R"({"plan":null,"grades_used":1,"grades_allowed":3})", "free|Free||1|3|false|1 of 3"},
            {"entitlements plan without keys", "billing me", 200, R"({"plan":{}})", "free|Free||0|1|false|0 of 1"},
            {"entitlements numeric plan slug", "billing me", 200, R"({"plan":{"slug":7,"name":true}})", "7|true||0|1|false|0 of 1"},
            {"entitlements plan is text", "billing me", 200, R"({"plan":"pro"})", readError},
            {"entitlements fractional counts", "billing me", 200, R"({"grades_used":2.9,"grades_allowed":3.99})", "free|Free||2|3|false|2 of 3"},
            {"entitlements can_add_grade text", "billing me", 200, R"({"can_add_grade":"true"})", "free|Free||0|1|false|0 of 1"},
            {"entitlements grades not a list", "billing me", 200, R"({"grades":"KG 1"})", readError},
            {"entitlements grades_used text", "billing me", 200, R"({"grades_used":"2"})", readError},
            {"plans absent", "billing plans", 200, "{}", ""},
            {"plans in server order", "billing plans", 200,
             R"({"plans":[{"slug":"free","name":"Free"},{"slug":"pro","name":"Pro","price_cents":12000,"interval":"year","grades":-1},)"
             R"({"slug":"s","name":"S","price_cents":999.9,"interval":"week"}]})",
             "free|Free|0|month|1|Free ; pro|Pro|12000|year|-1|$120.00/yr ; s|S|999|week|1|$9.99/mo"},
            {"plan without slug or name", "billing plans", 200, R"({"plans":[{"price_cents":5}]})", "null|null|5|month|1|$0.05/mo"},
            {"plan item not an object", "billing plans", 200, R"({"plans":[{"slug":"a","name":"A"},1]})", readError},
            {"plan price as text", "billing plans", 200, R"({"plans":[{"slug":"a","name":"A","price_cents":"9"}]})", readError},
            {"addGrade entitlements", "billing addGrade", 200,
             R"({"entitlements":{"plan":{"slug":"plus","name":"Plus"},"grades":["B4","B5"],"grades_used":2,"grades_allowed":3,"can_add_grade":true}})",
             "plus|Plus|B4,B5|2|3|true|2 of 3"},
            {"addGrade without entitlements", "billing addGrade", 200, R"({"grades":["B5"]})", readError},
            {"addGrade entitlements not an object", "billing addGrade", 200, R"({"entitlements":[1]})", readError},
            {"addGrade over the plan", "billing addGrade", 402, R"({"message":"Upgrade to add more classes."})",
             "API 402 Upgrade to add more classes."},
            {"removeGrade without entitlements", "billing removeGrade", 200, "{}", readError},
            {"checkout url", "billing checkout", 200, R"({"url":"https:\/\/pay.example\/c\/1"})", "https://pay.example/c/1"},
            {"checkout without url", "billing checkout", 200, "{}", ""},
            {"checkout url as number", "billing checkout", 200, R"({"url":5})", "5"},
            {"checkout unconfigured", "billing checkout", 502, R"({"message":"No payment provider."})", "API 502 No payment provider."},
            // Marketplace.
            {"resources absent", "market browse", 200, "{}", ""},
            {"resource with defaults", "market browse", 200, R"({"resources":[{}]})",
             "null|null|-|-|worksheet|0|false|-|0|0|0|-|-|false|$0.00|[]"},
            {"resource in full", "market browse", 200,
             R"({"resources":[{"slug":"a b","title":"Fractions","subject":"Maths","grade":"B4","type":"quiz","price_cents":499.99,)"
             R"("is_free":false,"seller":"Kwame","rating_avg":4.25,"rating_count":8,"sales_count":12,"description":"D",)"
             R"("file_url":"https:\/\/f\/x","purchased":true,"reviews":[{"user":"Ama","rating":5,"comment":"Good"},{}]}]})",
             "a b|Fractions|Maths|B4|quiz|499|false|Kwame|4.25|8|12|D|https://f/x|true|$4.99|[Ama|5|Good ; User|0|-]"},
            {"free resource reads Free whatever its price", "market browse", 200,
             R"({"resources":[{"slug":"s","title":"T","price_cents":999,"is_free":true}]})",
             "s|T|-|-|worksheet|999|true|-|0|0|0|-|-|false|Free|[]"},
            {"purchased as text is false", "market browse", 200, R"({"resources":[{"slug":"s","title":"T","purchased":"yes","is_free":1}]})",
             "s|T|-|-|worksheet|0|false|-|0|0|0|-|-|false|$0.00|[]"},
            {"resource item not an object", "market browse", 200, R"({"resources":["a"]})", readError},
            {"resource price as text", "market browse", 200, R"({"resources":[{"price_cents":"499"}]})", readError},
            {"resource rating as text", "market browse", 200, R"({"resources":[{"rating_avg":"4"}]})", readError},
            {"resource subject as number", "market browse", 200, R"({"resources":[{"subject":5}]})", readError},
            {"review item not an object", "market browse", 200, R"({"resources":[{"reviews":[3]}]})", readError},
            {"review comment as number", "market browse", 200, R"({"resources":[{"reviews":[{"comment":1}]}]})", readError},
            {"detail of the whole reply", "market detail", 200, R"({"slug":"x","title":"X","price_cents":1250,"rating_avg":4})",
             "x|X|-|-|worksheet|1250|false|-|4|0|0|-|-|false|$12.50|[]"},
            {"purchase file url", "market purchase", 200, R"({"file_url":"https:\/\/f\/1"})", "https://f/1"},
            {"purchase without file url", "market purchase", 200, "{}", ""},
            {"mine", "market mine", 200, R"({"resources":[{"slug":"m","title":"Mine","sales_count":3.7}]})",
             "m|Mine|-|-|worksheet|0|false|-|0|0|3|-|-|false|$0.00|[]"},
            {"earnings of {}", "market earnings", 200, "{}", "0|0|0|0.2"},
            {"earnings in full", "market earnings", 200,
             R"({"earned_cents":12345.9,"available_cents":-50,"sales_count":7,"commission_rate":0.15})", "12345|-50|7|0.15"},
            {"earnings rate as text", "market earnings", 200, R"({"commission_rate":"0.2"})", readError},
            // Communication.
            {"announcement with only an id", "comm announcements", 200, R"({"announcements":[{"id":1}]})", "||all|-"},
            {"announcements in server order", "comm announcements", 200,
             R"({"announcements":[{"id":2,"title":"B","body":"b","audience":"parents","author":"Yaw"},{"id":1.0,"title":7}]})",
             "B|b|parents|Yaw ; 7||all|-"},
            {"announcement without id", "comm announcements", 200, R"({"announcements":[{"title":"x"}]})", readError},
            {"announcement id as text", "comm announcements", 200, R"({"announcements":[{"id":"1"}]})", readError},
            {"announcement author as number", "comm announcements", 200, R"({"announcements":[{"id":1,"author":5}]})", readError},
            {"announcement item not an object", "comm announcements", 200, R"({"announcements":[null]})", readError},
            {"postAnnouncement reply as it came", "comm postAnnouncement", 200, R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
            {"thread user id 12.0", "comm threads", 200, R"({"threads":[{"user_id":12.0}]})", "12|User||0"},
            {"thread in full", "comm threads", 200, R"({"threads":[{"user_id":3,"name":"Efua","last_message":"Hi","unread":2.5}]})",
             "3|Efua|Hi|2"},
            {"thread without user id", "comm threads", 200, R"({"threads":[{"name":"x"}]})", readError},
            {"thread user id as text", "comm threads", 200, R"({"threads":[{"user_id":"3"}]})", readError},
            {"messages in server order", "comm thread", 200,
             R"({"messages":[{"id":1,"mine":true,"body":"a"},{"body":"b"},{"id":null,"mine":"true","body":3},{"id":7.0}]})",
             "1|true|a ; -|false|b ; -|false|3 ; 7|false|"},
            {"message id as text", "comm thread", 200, R"({"messages":[{"id":"x","body":"a"}]})", readError},
            {"messages absent", "comm thread", 200, "{}", ""},
            {"send reply as it came", "comm send", 200, R"({"message":{"id":9}})", R"({"message":{"id":9}})"},
            {"contact with defaults", "comm contacts", 200, R"({"contacts":[{"id":4}]})", "4|User|"},
            {"contact without id", "comm contacts", 200, R"({"contacts":[{"name":"A"}]})", readError},
            // Curriculum.
            {"curriculum with defaults", "curriculum list", 200, R"({"curricula":[{}]})", "null|null||-|national|0"},
            {"curriculum in full", "curriculum list", 200,
             R"({"curricula":[{"code":"gh","name":"Ghana","authority":"NaCCA","country":"GH","type":"international","standards_count":12}]})",
             "gh|Ghana|NaCCA|GH|international|12"},
            {"curriculum country as number", "curriculum list", 200, R"({"curricula":[{"country":233}]})", readError},
            {"curricula absent", "curriculum list", 200, "{}", ""},
            {"detail of {}", "curriculum detail", 200, "{}", "|"},
            {"detail with numeric grades", "curriculum detail", 200, R"({"grades":[10,"B4"],"subjects":["Maths"]})", "10,B4|Maths"},
            {"detail subjects not a list", "curriculum detail", 200, R"({"subjects":"Maths"})", readError},
            {"standard with defaults", "curriculum standards", 200, R"({"standards":[{}]})", "|||-|-"},
            {"standard in full", "curriculum standards", 200,
             R"({"standards":[{"code":"B4.1","strand":"Number","outcome":"Count","competency":"Thinking","bloom":"Apply"}]})",
             "B4.1|Number|Count|Thinking|Apply"},
            {"standard competency as number", "curriculum standards", 200, R"({"standards":[{"competency":3}]})", readError},
            {"standard item not an object", "curriculum standards", 200, R"({"standards":["x"]})", readError},
            {"translation without mapping", "curriculum translate", 200, "{}", ""},
            {"translation mapping", "curriculum translate", 200, R"({"mapping":"B4 → Primary 4"})", "B4 → Primary 4"},
            {"translation unconfigured", "curriculum translate", 502, R"({"message":"No AI provider."})", "API 502 No AI provider."},
            // School.
            {"dashboard of {}", "school dashboard", 200, "{}", "0|0|0|0|"},
            {"dashboard classes in server order", "school dashboard", 200,
             R"({"students_total":15,"students_enrolled":14.9,"fees_collected_cents":150.75,"fees_outstanding_cents":99,)"
             R"("invoices_unpaid":2,"by_grade":{"JHS 1":4,"B4":12.0,"KG 2":-1}})",
             "15|14|150|99|JHS 1=4,B4=12,KG 2=-1"},
            {"dashboard class count as text", "school dashboard", 200, R"({"by_grade":{"B4":"12"}})", readError},
            {"dashboard class count null", "school dashboard", 200, R"({"by_grade":{"B4":null}})", readError},
            {"dashboard by_grade a list", "school dashboard", 200, R"({"by_grade":[["B4",12]]})", readError},
            {"dashboard by_grade null", "school dashboard", 200, R"({"by_grade":null})", "0|0|0|0|"},
            {"dashboard invoices_unpaid as text", "school dashboard", 200, R"({"invoices_unpaid":"2"})", readError},
            {"student with defaults", "school students", 200, R"({"students":[{"id":7}]})", "7|null|-|-|enrolled"},
            {"student in full", "school students", 200,
             R"({"students":[{"id":7.9,"name":"Ama","admission_no":"QV-1","grade":"B4","status":"suspended","gender":"female",)"
             R"("guardian_name":"Efua","guardian_phone":null}]})",
             "7|Ama|QV-1|B4|suspended"},
            {"student without id", "school students", 200, R"({"students":[{"name":"Ama"}]})", readError},
            {"student guardian name as number", "school students", 200, R"({"students":[{"id":1,"guardian_name":5}]})", readError},
            {"student gender as boolean", "school students", 200, R"({"students":[{"id":1,"gender":true}]})", readError},
            {"invoice with defaults", "school fees", 200, R"({"invoices":[{"id":3}]})", "3|null|-|-|0|0|0|unpaid"},
            {"invoice in full", "school fees", 200,
             R"({"invoices":[{"id":3,"title":"Term Fees","student":"Ama","grade":"B4","amount_cents":45000.9,"paid_cents":20000,)"
             R"("balance_cents":25000,"status":"partial","due_date":"2024-04-01"}]})",
             "3|Term Fees|Ama|B4|45000|20000|25000|partial"},
            {"invoice due date as number", "school fees", 200, R"({"invoices":[{"id":3,"due_date":20240401}]})", readError},
            {"invoice id as text", "school fees", 200, R"({"invoices":[{"id":"3"}]})", readError},
            {"attendance as shown", "school attendance", 200,
             R"({"students":[{"id":1,"name":"Ama","grade":"B4","status":"late"},{"id":2.0,"name":7,"status":3},{"id":"3","grade":null}]})",
             "1|Ama|B4|late ; -|7||- ; -|||-"},
            {"attendance absent", "school attendance", 200, "{}", ""},
            {"attendance not a list", "school attendance", 200, R"({"students":{"id":1}})", readError},
            {"attendance item not an object", "school attendance", 200, R"({"students":[{"id":1},5]})", readError},
            {"exam in full", "school exams", 200,
             R"({"results":[{"student":"Ama","subject":"Maths","term":"Term 2","grade":"B4","score":85,"grade_letter":"A"}]})",
             "Ama|Maths|Term 2|B4|85|A"},
            {"exam with defaults", "school exams", 200, R"({"results":[{"score":85.5,"grade_letter":null}]})", "||||85.5|-"},
            {"exams not a list", "school exams", 200, R"({"results":"none"})", readError},
            {"staff", "school staff", 200, R"({"staff":[{"name":"Kofi","position":"Head","salary_cents":150050.9}]})",
             "Kofi|Head||150050"},
            {"staff salary as text is 0", "school staff", 200, R"({"staff":[{"name":"Kofi","salary_cents":"150050"}]})",
             "Kofi|||0"},
            {"staff item not an object", "school staff", 200, R"({"staff":["Kofi"]})", readError},
            {"payroll of {}", "school payroll", 200, "{}", "0|[]"},
            {"payroll in full", "school payroll", 200,
             R"({"payslips":[{"id":91,"staff":"Ama","gross_cents":150000,"net_cents":135000,"status":"paid"},{"id":9.5,"net_cents":"x"}],)"
             R"("total_net_cents":135000})",
             "135000|[91|Ama|150000|135000|paid ; -||0|0|]"},
            {"payroll payslips not a list", "school payroll", 200, R"({"payslips":"none","total_net_cents":5})", "5|[]"},
            {"payroll payslip not an object", "school payroll", 200, R"({"payslips":[1]})", readError},
            {"createStudent", "school createStudent", 201, R"({"student":{"id":9,"name":"A","grade":"B6"}})", "9|A|-|B6|enrolled"},
            {"createStudent without student", "school createStudent", 201, R"({"id":9})", readError},
            {"createStudent student without id", "school createStudent", 201, R"({"student":{"name":"A"}})", readError},
            {"createInvoice id truncated", "school createInvoice", 201, R"({"invoice_id":17.8})", "17"},
            {"createInvoice without id", "school createInvoice", 201, "{}", readError},
            {"createInvoice id as text", "school createInvoice", 201, R"({"invoice_id":"17"})", readError},
            {"payPayslip refused", "school payPayslip", 422, R"({"message":"Already paid."})", "API 422 Already paid."},
            // Administration.
            {"overview of {}", "admin overview", 200, "{}", "total_users=0,schools=0,active_subscriptions=0|[]"},
            {"overview in full", "admin overview", 200,
             R"({"stats":{"schools":2,"total_users":5,"extra":1.5},"newest_users":[{"name":"A","role":"teacher"}]})",
             "total_users=5,schools=2,active_subscriptions=0|[-|A|-|teacher|-|-|-]"},
            {"overview stats not an object", "admin overview", 200, R"({"stats":[5],"newest_users":"x"})",
             "total_users=0,schools=0,active_subscriptions=0|[]"},
            {"overview figure as real", "admin overview", 200, R"({"stats":{"total_users":5.0}})", readError},
            {"overview figure as text", "admin overview", 200, R"({"stats":{"schools":"2"}})", readError},
            {"overview figure null", "admin overview", 200, R"({"stats":{"schools":null}})", "total_users=0,schools=0,active_subscriptions=0|[]"},
            {"overview newest item not an object", "admin overview", 200, R"({"newest_users":[{"name":"A"},1]})", readError},
            {"users without counts", "admin listUsers", 200, R"({"users":[{"id":1},{"id":2},{"id":3}]})",
             "total=3,active=0,suspended=0,banned=0|[1|-|-|-|-|-|- ; 2|-|-|-|-|-|- ; 3|-|-|-|-|-|-]"},
            {"user in full", "admin listUsers", 200,
             R"({"users":[{"id":4,"name":"Ama","email":"a@q.test","role":"teacher","status":"active","created_at":"2026-03-05","country":"GH"}]})",
             "total=1,active=0,suspended=0,banned=0|[4|Ama|a@q.test|teacher|active|2026-03-05|GH]"},
            {"user texts in text form, id only as an integer", "admin listUsers", 200,
             R"({"users":[{"id":"4","name":5,"status":null},{"id":4.0}]})",
             "total=2,active=0,suspended=0,banned=0|[-|5|-|-|-|-|- ; -|-|-|-|-|-|-]"},
            {"users with counts", "admin listUsers", 200, R"({"users":[],"counts":{"banned":1,"total":10,"active":9}})",
             "total=10,active=9,suspended=0,banned=1|[]"},
            {"users count as real", "admin listUsers", 200, R"({"counts":{"active":2.5}})", readError},
            {"users not a list", "admin listUsers", 200, R"({"users":{"id":1}})", "total=0,active=0,suspended=0,banned=0|[]"},
            {"devices", "admin listDevices", 200,
             R"({"devices":[{"id":1,"platform":"ios","user":{"name":"A","email":"a@q.test"},"last_location":"Accra","last_seen_at":"2026-03-05T22:05:00Z"}]})",
             "1|ios|A|a@q.test|Accra|2026-03-05T22:05:00Z"},
            {"device user not an object", "admin listDevices", 200, R"({"devices":[{"id":"1","user":"A","platform":3}]})",
             "-|3|-|-|-|-"},
            {"devices not a list", "admin listDevices", 200, R"({"devices":"none"})", ""},
            {"device item not an object", "admin listDevices", 200, R"({"devices":[{"id":1},2]})", readError},
            {"integrations absent", "admin integrationStatuses", 200, "{}", ""},
            {"integration without status", "admin integrationStatuses", 200, R"({"integrations":[{"key":"gemini"}]})", "gemini=not_set"},
            {"integration repeated key keeps its place", "admin integrationStatuses", 200,
             R"({"integrations":[{"key":"a","status":"x"},{"key":"b","status":"y"},{"key":"a","status":"z"},{"key":5,"status":1}]})",
             "a=z,b=y,5=1"},
            {"integrations not a list", "admin integrationStatuses", 200, R"({"integrations":"x"})", readError},
            {"integration item not an object", "admin integrationStatuses", 200, R"({"integrations":[1]})", readError},
            {"save without integration", "admin saveIntegration", 200, "{}", "connected"},
            {"save integration null", "admin saveIntegration", 200, R"({"integration":null})", "connected"},
            {"save integration without status", "admin saveIntegration", 200, R"({"integration":{"key":"gemini"}})", "connected"},
            {"save integration status", "admin saveIntegration", 200, R"({"integration":{"status":"error"}})", "error"},
            {"save integration as text", "admin saveIntegration", 200, R"({"integration":"ok"})", readError},
            {"sms test reply as it came", "admin testSms", 200, R"({"ok":true,"pending_approval":true,"delivery_status":"PENDING"})",
             R"({"ok":true,"pending_approval":true,"delivery_status":"PENDING"})"},
        };
        // The expected text is decoded as UTF-8 because one row holds an arrow, as in "B4 →
        // Primary 4"; decoding it as Latin-1 would split the arrow into several characters. The
        // operation names are plain ASCII, so Latin-1 is enough for them. The reply stays as
        // bytes.
        for (const Row& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.op) << row.status << QByteArray(row.reply)
                                    << QString::fromUtf8(row.expected);
    }
    // Runs one row: prepare the answer, point the services at the test backend, start the
    // operation, wait, compare. The backend has to be ready before run, because the service is
    // created and the request sent there.
    void replies() {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // Catches a misspelt operation name in a row with a clear message. Without it, at() below
        // would throw std::out_of_range instead of failing just that row.
        QVERIFY2(operations().count(op), "every row names an operation");
        const Op& o = operations().at(op);
        TestScope scope;
        TestBackend backend;
        // The body goes in as raw bytes and not as a built JSON value, so details of the notation
        // survive. The rows depend on it: 5.0 and 5 are read differently for the overview figures.
        backend.reply(o.verb, QString::fromLatin1(o.path), Reply::raw(status, "application/json", reply));
        useBackend(scope, backend);
        // Turns the callback style into a value the test can wait for. Done takes a plain text and
        // the callback takes a result, so the inner lambda bridges the two. API and read errors
        // have already become text in outcome and arrive here as successful values.
        const auto got = awaitResult<QString>([&](QObject* ctx, Callback<QString> cb) {
            o.run(ctx, [cb](QString text) { cb(std::move(text)); });
        });
        // Checked first because the next line reads through got, which must not happen when it
        // holds nothing.
        QVERIFY(got.has_value());
        QCOMPARE(got->value(), expected);
    }

    // Records made in code start from the reading defaults; price labels follow
    // formatUsdCents whatever the sign or size.
    void labels_data() {
        // The label is computed while the table is being built, so the column carries the finished
        // text and the test itself only compares. A new label needs nothing but a new row.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default entitlements") << Entitlements().allowanceLabel() << "0 of 1";
        // An allowance of -2 reads as unlimited just as -1 does in the reply rows, so the label
        // does not depend on -1 alone.
        QTest::newRow("unlimited") << Entitlements({.gradesUsed = 3, .gradesAllowed = -2}).allowanceLabel() << "3 (unlimited)";
        // A plan has no free flag; its default price of 0 is enough to give "Free". A resource
        // differs, as the row for one at 0 shows.
        QTest::newRow("default plan") << PlanInfo().priceLabel() << "Free";
        QTest::newRow("plan a year") << PlanInfo({.priceCents = 12000, .interval = "year"}).priceLabel() << "$120.00/yr";
        // The interval is compared with case: "Year" is not "year" and falls back to the monthly
        // suffix. The 5 cents also check that the cents are padded to two digits.
        QTest::newRow("plan Year is monthly") << PlanInfo({.priceCents = 5, .interval = "Year"}).priceLabel() << "$0.05/mo";
        // The minus sign stands after the dollar sign and appears once: -150 cents is 1 dollar and
        // 50 cents, written "$-1.50". A negative price is also not treated as free.
        QTest::newRow("plan negative") << PlanInfo({.priceCents = -150}).priceLabel() << "$-1.50/mo";
        QTest::newRow("resource free") << MarketResource({.priceCents = 999, .isFree = true}).priceLabel() << "Free";
        QTest::newRow("resource not free at 0") << MarketResource().priceLabel() << "$0.00";
        // The largest qint64. Its last two digits are the cents, 07, and the rest are the dollars.
        // A double cannot hold all 19 digits exactly, so this row fails if the label is ever
        // worked out in floating point.
        QTest::newRow("resource large") << MarketResource({.priceCents = 9223372036854775807LL}).priceLabel()
                                        << "$92233720368547758.07";
        // The smallest qint64 has no positive counterpart in the same type, so formatting that
        // simply negated the amount would overflow. The row expects every digit, with 08 as the
        // cents.
        QTest::newRow("resource most negative") << MarketResource({.priceCents = std::numeric_limits<qint64>::min()}).priceLabel()
                                                << "$-92233720368547758.08";
    }
    void labels() {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file:
// it brings in the meta-object code through which Qt Test finds the slots, and must come after the
// class.
QUORVIN_TEST(TestReplyRecords)
#include "test_reply_records.moc"
