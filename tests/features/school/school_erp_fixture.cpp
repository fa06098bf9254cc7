/*
 * Supplies the school ERP tests with a small consistent data set, the backend replies built from
 * it and a harness that shows the page. The constructor connects the backend, sets the clock and
 * registers the replies, and open() then makes the page, whose first load starts at once. Call
 * open() before settled() or openTab(), because the driver they use is created there.
 */
#include "school_erp_fixture.h"

#include "support/backend_client.h"
#include "support/snack_reader.h"

#include <QTest>
#include <QVBoxLayout>

namespace quorvin::test {

SchoolData SchoolData::sample() {
    SchoolData d;
    // The totals agree with the rows below: one student in each class, and 20000 paid plus 25000
    // open make the invoice's 45000.
    d.dashboard = {{"students_total", 2},         {"students_enrolled", 2},       {"fees_collected_cents", 20000},
                   {"fees_outstanding_cents", 25000}, {"by_grade", {{"B4", 1}, {"B5", 1}}}};
    d.students = {{{"id", 42}, {"name", "Kofi Boateng"}, {"admission_no", "QV-0042"}, {"grade", "B4"}, {"status", "enrolled"}},
                  {{"id", 43}, {"name", "Abena Sarpong"}, {"admission_no", "QV-0043"}, {"grade", "B5"}, {"status", "enrolled"}}};
    d.invoices = {{{"id", 7}, {"title", "Term Fees"}, {"student", "Abena Sarpong"}, {"grade", "B5"}, {"amount_cents", 45000},
                   {"paid_cents", 20000}, {"balance_cents", 25000}, {"status", "partial"}}};
    // Kofi has a stored mark. Abena has no "status" at all, which stands for a student not marked
    // yet.
    d.attendance = {{{"id", 42}, {"name", "Kofi Boateng"}, {"grade", "B4"}, {"status", "late"}},
                    {{"id", 43}, {"name", "Abena Sarpong"}, {"grade", "B5"}}};
    d.exams = {{{"student", "Kofi Boateng"}, {"subject", "Mathematics"}, {"term", "Term 2"}, {"grade", "B4"}, {"score", 86},
                {"grade_letter", "A"}}};
    d.staff = {{{"name", "Ama Mensah"}, {"position", "Class Teacher"}, {"department", "Primary"}, {"salary_cents", 150000}}};
    d.payroll = {{"payslips", {{{"id", 91}, {"staff", "Ama Mensah"}, {"gross_cents", 150000}, {"net_cents", 135000},
                                {"status", "pending"}}}},
                 {"total_net_cents", 135000}};
    return d;
}

// The dashboard and payroll objects go out as they are, while the lists are wrapped under a key
// that can differ from the path, such as "invoices" for /school/fees.
void serveSchool(TestBackend& backend, const SchoolData& d) {
    backend.reply("GET", "/school/dashboard", Reply::json(d.dashboard));
    backend.reply("GET", "/school/students", Reply::json({{"students", d.students}}));
    backend.reply("GET", "/school/fees", Reply::json({{"invoices", d.invoices}}));
    backend.reply("GET", "/school/attendance", Reply::json({{"students", d.attendance}}));
    backend.reply("GET", "/school/exams", Reply::json({{"results", d.exams}}));
    backend.reply("GET", "/school/staff", Reply::json({{"staff", d.staff}}));
    backend.reply("GET", "/school/payroll", Reply::json(d.payroll));
}

ErpHarness::ErpHarness(const SchoolData& data, const QDateTime& now)
    : clock(std::make_shared<FixedClock>(now)) {
    useBackend(scope, backend);
    scope.provide<Clock>(clock);
    serveSchool(backend, data);
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
}

ErpHarness::~ErpHarness() {
    // The page goes before the backend it may still be waiting on.
    delete page;
}

SchoolErpPage* ErpHarness::open(int width) {
    // The window takes ownership through the layout, and the QPointer notices if the page is
    // deleted earlier.
    page = new SchoolErpPage;
    window.layout()->addWidget(page);
    window.resize(width, 860);
    screen = std::make_unique<ScreenDriver>(&window, &backend);
    return page;
}

bool ErpHarness::settled(int timeoutMs) {
    // A deleted page counts as not settled, so the wait runs into its timeout.
    return screen->waitFor([this] { return page && !page->isLoading(); }, timeoutMs);
}

bool ErpHarness::openTab(const QString& label) { return screen->click(QAccessible::PageTab, label); }

QString ErpHarness::snack() const { return shownSnackText(&window); }

// Counts the dashboard reads, as each load asks for the dashboard once.
int ErpHarness::loads() const { return int(backend.requestsTo("GET", "/school/dashboard").size()); }

}  // namespace quorvin::test
