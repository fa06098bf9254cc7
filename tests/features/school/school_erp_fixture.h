#pragma once

#include "features/school/presentation/pages/school_erp_page.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorvin::test {

// The replies of the seven reads of the school ERP screen.
struct SchoolData {
    BackendJson dashboard = BackendJson::object();
    BackendJson students = BackendJson::array();
    BackendJson invoices = BackendJson::array();
    BackendJson attendance = BackendJson::array();
    BackendJson exams = BackendJson::array();
    BackendJson staff = BackendJson::array();
    BackendJson payroll = BackendJson::object();

    // A small school: two students, an invoice, marks, a result, staff, payslips.
    static SchoolData sample();
};

// Routes the seven reads to `data` (later calls replace them).
void serveSchool(TestBackend& backend, const SchoolData& data);

// The screen in a window against the test backend, its clock set to `now`
// (9 March 2024, 23:59 local time unless told otherwise).
class ErpHarness {
public:
    explicit ErpHarness(const SchoolData& data = SchoolData::sample(),
                        const QDateTime& now = QDateTime(QDate(2024, 3, 9), QTime(23, 59)));
    ~ErpHarness();

    // Makes the page (its first load starts at once).
    SchoolErpPage* open(int width = 1100);
    // Runs the event loop until the current load has ended.
    bool settled(int timeoutMs = 5000);
    bool openTab(const QString& label);
    // The snack bar's text, empty when none shows.
    QString snack() const;
    // How many loads have reached the server.
    int loads() const;

    TestScope scope;
    TestBackend backend;
    std::shared_ptr<FixedClock> clock;
    QWidget window;
    QPointer<SchoolErpPage> page;
    std::unique_ptr<ScreenDriver> screen;
};

}  // namespace quorvin::test
