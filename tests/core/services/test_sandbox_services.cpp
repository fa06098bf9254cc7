// The sandbox backend answers every operation of the billing, marketplace,
// communication, curriculum, school and administration services, for the
// roles that may use them, and keeps what they change.

#include "core/network/api_client.h"
#include "core/services/admin_api.h"
#include "core/services/auth_service.h"
#include "core/services/billing_service.h"
#include "core/services/communication_service.h"
#include "core/services/curriculum_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/reverb_service.h"
#include "core/services/school_service.h"
#include "sandbox/sandbox.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The sandbox in this process, with the scope's client aimed at it.
struct SandboxRun {
    // The order of these members matters: sb is built from server, so server must come first, and
    // destruction in reverse order takes the sandbox down before the server and scope it uses.
    TestScope scope;
    TestBackend server;
    sandbox::Sandbox sb;
    // By default only "ai" is configured, so whatever needs another provider, such as checkout, is
    // refused until a test adds that provider.
    explicit SandboxRun(QSet<QString> providers = {QStringLiteral("ai")}) : sb(server, withProviders(std::move(providers))) {
        sandbox::installAllRoutes(sb);
        useBackend(scope, server);
    }
    // Replaces the seeded provider set instead of adding to it, so an empty set leaves the sandbox
    // with no provider at all.
    static sandbox::Data withProviders(QSet<QString> providers) {
        sandbox::Data d = sandbox::Data::seeded();
        d.providers = std::move(providers);
        return d;
    }
};

// Runs one operation to its end: `start(context, callback)`.
template <class T, class Start>
Result<T> run(Start start) {
    // Waits for the callback and hands back its result. If none arrives, the caller still gets an
    // ordinary error, one without a status code, which outcome() prints as "none test: no answer".
    // Tests therefore need no separate path for a timeout.
    auto r = awaitResult<T>(start);
    if (!r) return ApiException{QStringLiteral("test: no answer"), std::nullopt};
    return *r;
}

// "ok", "<status> <message>" or "read error".
template <class T>
QString outcome(const Result<T>& r) {
    // Callers often compare just the first three characters: "422 ..." is cut to "422", while "ok"
    // is shorter and stays whole. The status is thus checked without tying the test to the wording
    // of the message.
    if (r.ok()) return QStringLiteral("ok");
    if (const ApiException* e = r.apiError())
        return QStringLiteral("%1 %2").arg(e->statusCode ? QString::number(*e->statusCode) : QStringLiteral("none"), e->message);
    return QStringLiteral("read error: ") + (r.readError() ? r.readError()->what : QString());
}

// Logs in through the real AuthService with the demo password shared by the accounts used here.
// Calling it again in the same test switches the scope's client to the new account. A failed check
// returns from this helper only: the test is marked as failed, but its caller carries on.
void signIn(const char* email) {
    auto r = run<AppUser>([&](QObject* c, Callback<AppUser> cb) {
        AuthService().login(QString::fromLatin1(email), sandbox::kDemoPassword, c, cb);
    });
    QVERIFY2(r.ok(), email);
}

// Runs `expr` once and checks that it succeeded.
#define OK(expr)                                                     \
    do {                                                             \
        const auto& okResult_ = (expr);                              \
        QVERIFY2(okResult_.ok(), qPrintable(outcome(okResult_)));    \
    } while (false)

}  // namespace

// Each case builds its own seeded sandbox, so purchases, deletions and sign-ins in one cannot
// affect another. The usual pattern is to change something through a service and then read it back
// with a separate request, which shows that the sandbox stored the change and did not merely echo
// it.
class TestSandboxServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The free plan holds one class: a second is refused with 402 until a
    // class is removed; checkout needs a payment provider; paying on the
    // checkout page upgrades the plan.
    void classPlans() {
        SandboxRun s;
        signIn("teacher@quorvin.test");
        // The seeded teacher already holds B4, which fills the single place: the label reads "1 of
        // 1" and no further class fits.
        auto me = run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().me(c, cb); });
        OK(me);
        QCOMPARE(me.value().grades(), QStringList{"B4"});
        QCOMPARE(me.value().allowanceLabel(), QStringLiteral("1 of 1"));
        QVERIFY(!me.value().canAddGrade());

        auto refused = run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().addGrade("KG 1", c, cb); });
        // Checked on its own line because the next one dereferences the pointer; a failed QVERIFY
        // leaves the test before that happens.
        QVERIFY(refused.apiError());
        QCOMPARE(refused.apiError()->statusCode, std::optional<int>(402));

        // Giving up B4 brings the count from 1 to 0, so the same request for KG 1 that was just
        // refused now succeeds.
        OK(run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().removeGrade("B4", c, cb); }));
        auto added = run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().addGrade("KG 1", c, cb); });
        OK(added);
        QCOMPARE(added.value().grades(), QStringList{"KG 1"});
        me = run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().me(c, cb); });
        QCOMPARE(me.value().grades(), QStringList{"KG 1"});  // kept

        auto plans = run<QList<PlanInfo>>([](QObject* c, Callback<QList<PlanInfo>> cb) { BillingService().plans(c, cb); });
        OK(plans);
        // The size check also keeps at(1) below in range. The first plan is the free one, so the
        // second serves as the plan to buy.
        QVERIFY(plans.value().size() >= 3);
        QCOMPARE(plans.value().front().priceLabel(), QStringLiteral("Free"));
        const QString paid = plans.value().at(1).slug();

        // This run started with "ai" alone, so there is nobody to take the payment and checkout
        // answers 502.
        auto unconfigured = run<QString>([&](QObject* c, Callback<QString> cb) { BillingService().checkout(paid, c, cb); });
        QVERIFY(unconfigured.apiError());
        QCOMPARE(unconfigured.apiError()->statusCode, std::optional<int>(502));

        // Alters the live sandbox data directly. The next request sees it at once, with no new
        // sign-in or restart.
        s.sb.data().providers.insert(QStringLiteral("payments"));
        auto url = run<QString>([&](QObject* c, Callback<QString> cb) { BillingService().checkout(paid, c, cb); });
        OK(url);
        // The checkout address must lie on the test server, because the test opens it itself in
        // place of the user's browser.
        QVERIFY(url.value().startsWith(s.server.origin().toString()));
        QNetworkAccessManager browser;
        // Loading this page is what completes the payment. The request is a plain GET through a
        // separate network manager, without the client's token, so the address alone has to lead
        // back to the teacher's checkout.
        QNetworkReply* page = browser.get(QNetworkRequest(QUrl(url.value())));
        // Attached before the event loop runs again, so the finished signal cannot slip past
        // unseen.
        QSignalSpy finished(page, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        page->deleteLater();
        // The upgrade shows only in a fresh read. The teacher still holds KG 1, so being able to
        // add a class again means that the limit has risen above one.
        me = run<Entitlements>([](QObject* c, Callback<Entitlements> cb) { BillingService().me(c, cb); });
        QCOMPARE(me.value().slug(), paid);
        QVERIFY(me.value().canAddGrade());
    }

    void marketplace() {
        SandboxRun s;
        signIn("buyer@quorvin.test");
        auto popular = run<QList<MarketResource>>([](QObject* c, Callback<QList<MarketResource>> cb) {
            MarketplaceService().browse("popular", std::nullopt, c, cb);
        });
        OK(popular);
        QVERIFY(popular.value().size() >= 5);
        // Compares each entry with the one before it. Equal counts are allowed: 9, 9, 4 passes,
        // while 4, 9 fails.
        for (qsizetype i = 1; i < popular.value().size(); ++i)
            QVERIFY(popular.value()[i - 1].salesCount() >= popular.value()[i].salesCount());
        auto quizzes = run<QList<MarketResource>>([](QObject* c, Callback<QList<MarketResource>> cb) {
            MarketplaceService().browse("price_low", QString("quiz"), c, cb);
        });
        OK(quizzes);
        // Without this check an empty list would pass, since the loop below would have nothing to
        // compare.
        QVERIFY(!quizzes.value().isEmpty());
        for (const MarketResource& r : quizzes.value()) QCOMPARE(r.type(), QStringLiteral("quiz"));

        const QString slug = QStringLiteral("fractions-starter-pack");
        auto before = run<MarketResource>([&](QObject* c, Callback<MarketResource> cb) { MarketplaceService().detail(slug, c, cb); });
        OK(before);
        // Before buying, the resource is visible with its reviews but gives no file address. This
        // is the baseline for the checks after the purchase.
        QVERIFY(!before.value().purchased() && !before.value().fileUrl());
        QVERIFY(!before.value().reviews().isEmpty());
        auto file = run<QString>([&](QObject* c, Callback<QString> cb) { MarketplaceService().purchase(slug, c, cb); });
        OK(file);
        QVERIFY(!file.value().isEmpty());
        // The purchase must show in three places: the purchased flag, the same file address that
        // the purchase returned, and a sales count exactly one higher than before.
        auto after = run<MarketResource>([&](QObject* c, Callback<MarketResource> cb) { MarketplaceService().detail(slug, c, cb); });
        QVERIFY(after.value().purchased());
        QCOMPARE(after.value().fileUrl().value_or(QString()), file.value());
        QCOMPARE(after.value().salesCount(), before.value().salesCount() + 1);

        auto missing = run<MarketResource>([](QObject* c, Callback<MarketResource> cb) { MarketplaceService().detail("no such", c, cb); });
        // If the call wrongly succeeds, the left side is an empty optional, which differs from
        // 404, so the comparison fails cleanly without touching a null pointer.
        QCOMPARE(missing.apiError() ? missing.apiError()->statusCode : std::nullopt, std::optional<int>(404));

        signIn("seller@quorvin.test");
        auto mine = run<QList<MarketResource>>([](QObject* c, Callback<QList<MarketResource>> cb) { MarketplaceService().mine(c, cb); });
        OK(mine);
        QVERIFY(!mine.value().isEmpty());
        auto earnings = run<SellerEarnings>([](QObject* c, Callback<SellerEarnings> cb) { MarketplaceService().earnings(c, cb); });
        OK(earnings);
        // With earnings above zero, the next comparison is not just 0 against 0. The available
        // amount may equal what was earned but never exceed it.
        QVERIFY(earnings.value().earnedCents() > 0);
        QVERIFY(earnings.value().availableCents() <= earnings.value().earnedCents());
    }

    void messagesAndAnnouncements() {
        SandboxRun s;
        signIn("teacher@quorvin.test");
        auto contacts = run<QList<Contact>>([](QObject* c, Callback<QList<Contact>> cb) { CommunicationService().contacts(c, cb); });
        OK(contacts);
        // Zero means "not found". The contact is looked up by name so that the test does not
        // depend on the ids the seed hands out.
        qint64 parent = 0;
        for (const Contact& k : contacts.value())
            if (k.name() == QLatin1String("Efua Owusu")) parent = k.id();
        QVERIFY(parent > 0);
        auto threads = run<QList<ChatThread>>([](QObject* c, Callback<QList<ChatThread>> cb) { CommunicationService().threads(c, cb); });
        OK(threads);
        QVERIFY(!threads.value().isEmpty());

        OK(run<Json>([&](QObject* c, Callback<Json> cb) { CommunicationService().send(parent, "See you at 3 pm", c, cb); }));
        auto messages = run<QList<ChatMessage>>([&](QObject* c, Callback<QList<ChatMessage>> cb) {
            CommunicationService().thread(parent, c, cb);
        });
        OK(messages);
        // The two lists run in opposite directions: within a thread the newest message is last,
        // while the list of threads starts with the latest conversation.
        QCOMPARE(messages.value().last().body(), QStringLiteral("See you at 3 pm"));
        QVERIFY(messages.value().last().mine());
        threads = run<QList<ChatThread>>([](QObject* c, Callback<QList<ChatThread>> cb) { CommunicationService().threads(c, cb); });
        QCOMPARE(threads.value().first().userId(), parent);
        QCOMPARE(threads.value().first().lastMessage(), QStringLiteral("See you at 3 pm"));

        // The parent sees it from the other side.
        signIn("parent@quorvin.test");
        threads = run<QList<ChatThread>>([](QObject* c, Callback<QList<ChatThread>> cb) { CommunicationService().threads(c, cb); });
        QCOMPARE(threads.value().first().lastMessage(), QStringLiteral("See you at 3 pm"));
        // Exactly one message is unread for the parent, the one just sent, so nothing else in this
        // thread may be waiting.
        QCOMPARE(threads.value().first().unread(), 1);

        // The parent is still signed in here, which is why the announcement must carry the name
        // Efua Owusu and not the teacher's.
        OK(run<Json>([](QObject* c, Callback<Json> cb) { CommunicationService().postAnnouncement("Open day", "Saturday 9:00", c, cb); }));
        auto news = run<QList<Announcement>>([](QObject* c, Callback<QList<Announcement>> cb) { CommunicationService().announcements(c, cb); });
        OK(news);
        QCOMPARE(news.value().first().title(), QStringLiteral("Open day"));
        QCOMPARE(news.value().first().author().value_or(QString()), QStringLiteral("Efua Owusu"));
    }

    // A sent message reaches the recipient's chat channel as "message.sent" from the sender.
    void sentMessageReachesTheOpenChat() {
        // Set up by hand instead of through SandboxRun, because the real-time server must be in
        // the data before the sandbox is built, and because two accounts have to be active at the
        // same time.
        TestScope scope;
        TestBackend server;
        PusherServer realtime(QStringLiteral("sandboxkey"));
        sandbox::Data data = sandbox::Data::seeded();
        data.realtime = &realtime;
        sandbox::Sandbox sb(server, std::move(data));
        sandbox::installAllRoutes(sb);
        sandbox::Account* teacher = sb.data().byEmail(QStringLiteral("teacher@quorvin.test"));
        sandbox::Account* parent = sb.data().byEmail(QStringLiteral("parent@quorvin.test"));
        // Signing in directly on the data yields two tokens side by side. The scope's client
        // carries the teacher's, which ReverbService uses to join the channel; the parent gets a
        // separate client below.
        const QString teacherToken = sb.data().signIn(*teacher);
        const QString parentToken = sb.data().signIn(*parent);
        ApiClient::Options asTeacher;
        asTeacher.token = [teacherToken] { return std::optional<QString>(teacherToken); };
        scope.provide(std::make_shared<ApiClient>(server.baseUrl(), asTeacher));
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{realtime.clientUrl()}));

        ReverbService reverb;
        QList<ReverbEvent> events;
        QObject::connect(reverb.events(), &ReverbEventStream::received, &reverb,
                         [&](const ReverbEvent& e) { events.push_back(e); });
        const QString channel = QStringLiteral("chat.%1").arg(teacher->id);
        reverb.subscribePrivate(channel);
        reverb.connect();
        // The message may go out only once the teacher has joined: a broadcast is not kept for
        // later subscribers, so sending earlier could lose the event.
        QVERIFY(realtime.waitForSubscription(QStringLiteral("private-") + channel));

        ApiClient::Options asParent;
        asParent.token = [parentToken] { return std::optional<QString>(parentToken); };
        ApiClient parentApi(server.baseUrl(), asParent);
        const qint64 to = teacher->id;
        // The parent's client is passed explicitly. A service built without one would use the
        // scope's client and send as the teacher.
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { CommunicationService(parentApi).send(to, "On my way", c, cb); }));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].event, QStringLiteral("message.sent"));
        // The event names the sender, not the owner of the channel. A missing field reads as 0 and
        // fails the comparison.
        QCOMPARE(events[0].data.value("from", 0), parent->id);
    }

    void curricula() {
        SandboxRun s;
        signIn("curriculum@quorvin.test");
        auto list = run<QList<CurriculumInfo>>([](QObject* c, Callback<QList<CurriculumInfo>> cb) { CurriculumService().list(c, cb); });
        OK(list);
        // At least three entries are required, which also covers front() here and at(1) in the
        // translation below.
        QVERIFY(list.value().size() >= 3);
        const QString code = list.value().front().code();
        QVERIFY(list.value().front().standardsCount() > 0);
        auto detail = run<CurriculumDetail>([&](QObject* c, Callback<CurriculumDetail> cb) { CurriculumService().detail(code, c, cb); });
        OK(detail);
        const QString grade = QStringLiteral("B4"), subject = QStringLiteral("Mathematics");
        QVERIFY(detail.value().grades().contains(grade) && detail.value().subjects().contains(subject));
        auto all = run<QList<StandardInfo>>([&](QObject* c, Callback<QList<StandardInfo>> cb) {
            CurriculumService().standards(code, std::nullopt, std::nullopt, c, cb);
        });
        auto some = run<QList<StandardInfo>>([&](QObject* c, Callback<QList<StandardInfo>> cb) {
            CurriculumService().standards(code, grade, subject, c, cb);
        });
        OK(all);
        OK(some);
        // The filtered list must be neither empty nor as long as the full one. That catches both a
        // filter that drops everything and one that is ignored.
        QVERIFY(!some.value().isEmpty() && some.value().size() < all.value().size());
        // Translates from the first curriculum in the list to the second. This works because
        // SandboxRun configures "ai" by default; translationWithoutProvider covers the refusal.
        auto mapping = run<TranslationResult>([&](QObject* c, Callback<TranslationResult> cb) {
            CurriculumService().translate(code, grade, subject, {list.value().at(1).code()}, c, cb);
        });
        OK(mapping);
        QVERIFY(!mapping.value().mapping().isEmpty());
    }

    void translationWithoutProvider() {
        // An empty provider set takes away the default "ai", so a translation that is otherwise
        // valid must answer 502.
        SandboxRun s(QSet<QString>{});
        signIn("teacher@quorvin.test");
        auto r = run<TranslationResult>([](QObject* c, Callback<TranslationResult> cb) {
            CurriculumService().translate("gh-nacca", "B4", "Mathematics", {"ng-nerdc"}, c, cb);
        });
        QCOMPARE(outcome(r).left(3), QStringLiteral("502"));
    }

    void schoolRecords() {
        SandboxRun s;
        signIn("school@quorvin.test");
        SchoolService school;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The first seven characters of an ISO date are its year and month: "2025-03-14" gives the
        // payroll period "2025-03".
        const QString period = today.left(7);

        auto dash = run<SchoolDashboard>([&](QObject* c, Callback<SchoolDashboard> cb) { school.dashboard(c, cb); });
        OK(dash);
        QVERIFY(dash.value().studentsTotal() > 0 && dash.value().byGrade().size() >= 2);
        QCOMPARE(dash.value().byGrade().keys().first(), QStringLiteral("B4"));  // order of enrolment, not of names

        auto created = run<StudentRec>([&](QObject* c, Callback<StudentRec> cb) {
            school.createStudent("Nana Ama", QString("B6"), std::nullopt, std::nullopt, c, cb);
        });
        OK(created);
        auto students = run<QList<StudentRec>>([&](QObject* c, Callback<QList<StudentRec>> cb) { school.students(c, cb); });
        QCOMPARE(students.value().last().name(), QStringLiteral("Nana Ama"));
        // The new student's id ties the following steps together: the invoice, the attendance mark
        // and the exam result all belong to this student.
        const qint64 nana = created.value().id();

        auto invoice = run<qint64>([&](QObject* c, Callback<qint64> cb) { school.createInvoice(nana, "Term Fees", 30000, c, cb); });
        OK(invoice);
        // Amounts are in cents. One cent above the 30000 owed is refused with 422, and the refusal
        // must leave the debt unchanged, since the full 30000 is accepted right after.
        auto tooMuch = run<Json>([&](QObject* c, Callback<Json> cb) { school.payInvoice(invoice.value(), 30001, c, cb); });
        QCOMPARE(outcome(tooMuch).left(3), QStringLiteral("422"));
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { school.payInvoice(invoice.value(), 30000, c, cb); }));
        auto fees = run<QList<InvoiceRec>>([&](QObject* c, Callback<QList<InvoiceRec>> cb) { school.fees(c, cb); });
        OK(fees);
        QCOMPARE(fees.value().last().id(), invoice.value());
        QCOMPARE(fees.value().last().status(), QStringLiteral("paid"));
        // 30000 charged less 30000 paid leaves 0, and the status follows from that.
        QCOMPARE(fees.value().last().balanceCents(), 0);

        // One request marks two students. They are different people, because the new student was
        // found at the end of the list and the other is taken from its start.
        OK(run<Json>([&](QObject* c, Callback<Json> cb) {
            school.markAttendance(today, {{nana, "late"}, {students.value().first().id(), "absent"}}, c, cb);
        }));
        auto attendance = run<QList<AttendanceEntry>>(
            [&](QObject* c, Callback<QList<AttendanceEntry>> cb) { school.attendance(today, c, cb); });
        OK(attendance);
        // Rows are matched by id, so their order does not matter. A student who is absent from the
        // list or has no mark leaves the string empty, and the comparison fails.
        QString nanaStatus, firstStatus;
        for (const AttendanceEntry& row : attendance.value()) {
            if (row.id == nana) nanaStatus = row.status.value_or(QString());
            if (row.id == students.value().first().id()) firstStatus = row.status.value_or(QString());
        }
        QCOMPARE(nanaStatus, QStringLiteral("late"));
        QCOMPARE(firstStatus, QStringLiteral("absent"));

        OK(run<Json>([&](QObject* c, Callback<Json> cb) { school.addExamResult(nana, "Term 3", "Mathematics", 84, c, cb); }));
        auto exams = run<QList<ExamResult>>([&](QObject* c, Callback<QList<ExamResult>> cb) { school.exams(c, cb); });
        OK(exams);
        // Exam results come newest first, unlike students, fees and staff, where the new entry is
        // last. The sandbox works out the letter itself: only the score of 84 was sent, and it
        // must come back as "A".
        QCOMPARE(exams.value().first().student, QStringLiteral("Nana Ama"));
        QCOMPARE(exams.value().first().gradeLetter.value_or(QString()), QStringLiteral("A"));

        // The salary is given in whole currency units and stored in cents: 1200.5 becomes 120050.
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { school.addStaff("Kojo Antwi", QString("Driver"), std::nullopt, 1200.5, c, cb); }));
        auto staff = run<QList<StaffMember>>([&](QObject* c, Callback<QList<StaffMember>> cb) { school.staff(c, cb); });
        OK(staff);
        QCOMPARE(staff.value().last().salaryCents, 120050);

        // Reads the same period each time, so the three results show the payroll before it is run,
        // after it is run and after one payslip is paid.
        const auto payrollOf = [&] {
            return run<SchoolPayroll>([&](QObject* c, Callback<SchoolPayroll> cb) { school.payroll(period, c, cb); });
        };
        auto before = payrollOf();
        OK(before);
        // Merely asking for a period must not create payslips; these appear only after runPayroll.
        QVERIFY(before.value().payslips.isEmpty());
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { school.runPayroll(period, c, cb); }));
        auto payroll = payrollOf();
        // One payslip per staff member, including the one added above, because the staff list was
        // read after that addition.
        QCOMPARE(payroll.value().payslips.size(), staff.value().size());
        QVERIFY(payroll.value().totalNetCents > 0);
        // The id is optional, so it is checked before it is dereferenced on the next line.
        QVERIFY(payroll.value().payslips.first().id);
        const qint64 slip = *payroll.value().payslips.first().id;
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { school.payPayslip(slip, c, cb); }));
        payroll = payrollOf();
        QCOMPARE(payroll.value().payslips.first().status, QStringLiteral("paid"));

        dash = run<SchoolDashboard>([&](QObject* c, Callback<SchoolDashboard> cb) { school.dashboard(c, cb); });
        QVERIFY(dash.value().byGrade().contains("B6"));
    }

    void administration() {
        SandboxRun s;
        signIn("admin@quorvin.test");
        AdminApi admin;
        auto overview = run<AdminOverview>([&](QObject* c, Callback<AdminOverview> cb) { admin.overview(c, cb); });
        OK(overview);
        // The keys are compared as a list, so their order counts as well as their presence.
        QCOMPARE(overview.value().stats().keys(), (QStringList{"total_users", "schools", "active_subscriptions"}));
        // Compares what the service reports with the sandbox's own account list, not with a fixed
        // number, so new seeded accounts do not break the test.
        QCOMPARE(overview.value().stats().value("total_users"), qint64(s.sb.data().accounts.size()));
        QVERIFY(!overview.value().newest().isEmpty());

        auto users = run<AdminUsers>([&](QObject* c, Callback<AdminUsers> cb) { admin.listUsers(c, cb); });
        OK(users);
        QCOMPARE(users.value().counts().value("total"), users.value().users().size());
        // Only the id is copied out, so nothing here holds a pointer into the accounts while users
        // are updated and deleted.
        const qint64 buyer = s.sb.data().byEmail("buyer@quorvin.test")->id;
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { admin.updateUser(buyer, "Mei Lin", "suspended", c, cb); }));
        users = run<AdminUsers>([&](QObject* c, Callback<AdminUsers> cb) { admin.listUsers(c, cb); });
        // Exactly one suspended user means that none was suspended in the seed and that the update
        // touched the buyer alone.
        QCOMPARE(users.value().counts().value("suspended"), 1);
        const qint64 student = s.sb.data().byEmail("student@quorvin.test")->id;
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { admin.deleteUser(student, c, cb); }));
        // Looks in the sandbox's data directly to see that the account is really gone, not just
        // left out of a listing.
        QVERIFY(!s.sb.data().byId(student));

        const auto devicesOf = [&] {
            return run<QList<AdminDevice>>([&](QObject* c, Callback<QList<AdminDevice>> cb) { admin.listDevices(c, cb); });
        };
        auto devices = devicesOf();
        OK(devices);
        QVERIFY(!devices.value().isEmpty());
        QVERIFY(devices.value().first().id);
        const qint64 device = *devices.value().first().id;
        OK(run<Json>([&](QObject* c, Callback<Json> cb) { admin.releaseDevice(device, c, cb); }));
        auto remaining = devicesOf();
        // A released device leaves the list altogether; it does not stay there with another
        // status.
        QVERIFY(remaining.value().size() < devices.value().size());

        auto statuses = run<OrderedMap<QString>>([&](QObject* c, Callback<OrderedMap<QString>> cb) { admin.integrationStatuses(c, cb); });
        OK(statuses);
        // The starting state is checked so that "connected" further down can only come from the
        // save.
        QCOMPARE(statuses.value().value("paystack"), QStringLiteral("not_set"));
        IntegrationSettings paystack{"Paystack", "Payments", "Paystack", {{"secret_key", "sk_test_1"}}, Json::object()};
        // Saving the settings has two effects: the reported status changes, and "payments" joins
        // the provider set, the same entry that classPlans inserts by hand.
        auto saved = run<QString>([&](QObject* c, Callback<QString> cb) { admin.saveIntegration("paystack", paystack, c, cb); });
        OK(saved);
        QCOMPARE(saved.value(), QStringLiteral("connected"));
        statuses = run<OrderedMap<QString>>([&](QObject* c, Callback<OrderedMap<QString>> cb) { admin.integrationStatuses(c, cb); });
        QCOMPARE(statuses.value().value("paystack"), QStringLiteral("connected"));
        QVERIFY(s.sb.data().providers.contains("payments"));  // checkout works from now on

        auto email = run<Json>([&](QObject* c, Callback<Json> cb) { admin.testEmail("ops@school.test", c, cb); });
        OK(email);
        // The OK check covers only the call itself. The outcome of the test message is a separate
        // field in the body, so it is compared as well.
        QCOMPARE(email.value()["ok"], Json(true));
        auto sms = run<Json>([&](QObject* c, Callback<Json> cb) { admin.testSms("+233 20 000 0000", c, cb); });
        OK(sms);
        QCOMPARE(sms.value()["ok"], Json(true));
    }

    // "/school" belongs to the school administrator and "/admin" to the
    // platform administrator; anyone else gets 403, nobody signed in 401.
    void roles_data() {
        // An empty email stands for nobody signed in, and 200 stands for any success.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("status");
        QTest::newRow("teacher on /school") << "teacher@quorvin.test" << "school" << 403;
        QTest::newRow("parent on /school") << "parent@quorvin.test" << "school" << 403;
        QTest::newRow("admin on /school") << "admin@quorvin.test" << "school" << 403;
        QTest::newRow("teacher on /admin") << "teacher@quorvin.test" << "admin" << 403;
        QTest::newRow("school admin on /admin") << "school@quorvin.test" << "admin" << 403;
        QTest::newRow("nobody on /school") << "" << "school" << 401;
        QTest::newRow("nobody on /admin") << "" << "admin" << 401;
        QTest::newRow("school admin on /school") << "school@quorvin.test" << "school" << 200;
        QTest::newRow("admin on /admin") << "admin@quorvin.test" << "admin" << 200;
    }
    void roles() {
        QFETCH(QString, email);
        QFETCH(QString, area);
        QFETCH(int, status);
        // The function runs once per row with a new sandbox and client, so a sign-in from an
        // earlier row cannot leak into the "nobody" rows.
        SandboxRun s;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid throughout the call.
        if (!email.isEmpty()) signIn(email.toLatin1().constData());
        QString got;
        if (area == "school")
            got = outcome(run<QList<StudentRec>>([](QObject* c, Callback<QList<StudentRec>> cb) { SchoolService().students(c, cb); }));
        else
            got = outcome(run<AdminUsers>([](QObject* c, Callback<AdminUsers> cb) { AdminApi().listUsers(c, cb); }));
        // A success carries no status code in outcome(), so an expected 200 is compared with "ok",
        // while an expected 403 is compared with the first three characters, "403".
        QCOMPARE(got.left(3), status == 200 ? QStringLiteral("ok") : QString::number(status));
    }
};

QUORVIN_TEST(TestSandboxServices)
#include "test_sandbox_services.moc"
