#pragma once

#include "core/network/list_load.h"
#include "core/services/school_service.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class DashScaffold;
class ErpMarkChip;
class ErpTabPill;
class QVBoxLayout;
namespace ui {
class Tappable;
}

// The school administrator's one screen for the school's records at
// "/school-erp": six tabs (Overview, Students, Fees, Attendance, Exams, HR)
// over seven lists read at once when the page opens and again after every
// change it makes. It checks no role: the server decides. Laid out by its own
// width (the page frame's padding and the figure grid).
class SchoolErpPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { overview, students, fees, attendance, exams, hr };

    explicit SchoolErpPage(QWidget* parent = nullptr);
    ~SchoolErpPage() override;

    int tab() const { return s_.tab; }
    bool isLoading() const { return s_.load.isLoading(); }
    // The last load failed: its message and "Retry" show instead of records.
    bool hasFailed() const { return s_.load.hasFailed(); }
    // The day the page was opened ("yyyy-MM-dd") and its month ("yyyy-MM").
    QString today() const { return s_.today; }
    QString period() const { return s_.today.left(7); }
    // The attendance marks as they stand, in the order they were made.
    const QList<std::pair<qint64, QString>>& marks() const { return s_.marks; }
    DashScaffold* scaffold() const { return scaffold_; }

private:
    struct State {
        int tab = int(Tab::overview);
        ListLoad load;
        SchoolDashboard dash;
        QList<StudentRec> students;
        QList<InvoiceRec> invoices;
        QList<AttendanceEntry> attendance;
        QList<std::pair<qint64, QString>> marks;
        QHash<qint64, QString> markOf;  // the same marks by student
        QList<ExamResult> exams;
        QList<StaffMember> staff;
        SchoolPayroll payroll;
        QString today;
    };
    struct Loaded;

    void loadAll();
    void loadEnded(int generation, const std::shared_ptr<Loaded>& loaded);
    void loadFailed(int generation, const ApiException* error);
    // Rebuilds the tab content when the tab, the loading state or the data
    // changed; the attendance chips follow the marks in place.
    void apply();
    void applyMarks();
    void applyMarks(qint64 studentId, const QList<QPointer<ErpMarkChip>>& chips) const;
    void selectTab(int index);

    QWidget* overview();
    QWidget* studentsTab();
    QWidget* feesTab();
    QWidget* attendanceTab();
    QWidget* examsTab();
    QWidget* hrTab();
    QWidget* studentRow(const StudentRec& student);
    QWidget* invoiceRow(const InvoiceRec& invoice);
    QWidget* attendanceRow(const AttendanceEntry& entry);
    QWidget* examRow(const ExamResult& result);
    QWidget* staffRow(const StaffMember& member);
    QWidget* payslipRow(const Payslip& payslip);
    // A typed value that is sent only when something is left after trimming.
    static std::optional<QString> given(const QString& typed);

    void enrollDialog();
    void invoiceDialog(const StudentRec& student);
    void payDialog(const InvoiceRec& invoice);
    void setMark(qint64 studentId, const QString& status);
    void saveAttendance();
    void addExamDialog();
    void addStaffDialog();
    void runPayroll();
    void payPayslip(qint64 payslipId);

    // A change's request, owned by the process (core/ui/changes.h): the
    // control of the busy key takes no second tap while it runs, also on a
    // page opened again meanwhile (its dialog does not open again; an empty
    // key: no guard); success (also a success status whose reply cannot be
    // read) shows `successText` and reloads (unless `reload` is false), an
    // ApiException shows its message, any other failure ends silently. After
    // the page has gone the message still shows in the window and an open
    // school page loads again.
    template <class T, class Start>
    void change(const QString& busyKey, const QString& successText, bool reload, Start&& start);
    static QString processKey(const QString& busyKey);
    bool isBusy(const QString& busyKey) const;
    // Marks `control` as the one of `busyKey`: it shows busy while that change runs.
    ui::Tappable* guarded(ui::Tappable* control, const QString& busyKey);
    // Every guarded control on the screen shows whether its change runs.
    void showBusy();

    SchoolService service_;
    State s_;
    DashScaffold* scaffold_;
    QWidget* tabRow_;
    QList<ErpTabPill*> pills_;
    QVBoxLayout* slot_;
    QPointer<QWidget> content_;
    // The chips of the attendance rows that are built (rows come and go as
    // they scroll in and out of view).
    QList<std::pair<qint64, QList<QPointer<ErpMarkChip>>>> chipRows_;
    int dataVersion_ = 0;
    struct Shown {
        int tab = -1;
        bool loading = false;
        bool failed = false;
        int dataVersion = -1;
    } shown_;
};

#include "core/ui/changes.h"
#include "core/ui/ui_helpers.h"

template <class T, class Start>
void SchoolErpPage::change(const QString& busyKey, const QString& successText, bool reload, Start&& start) {
    const ChangeNotice notice{busyKey.isEmpty() ? QString() : processKey(busyKey), {changes::school}, successText};
    const bool sent = runChange<T>(
        this, notice, [&](Callback<T> done) { start(static_cast<QObject*>(nullptr), std::move(done)); },
        Callback<T>([this, successText, reload](Result<T> r) {
            showBusy();
            // A reply that cannot be read still came with a success status:
            // the server made the change, so it is reported and shown.
            if (r.ok() || r.readError()) {
                showSnack(this, successText);
                if (reload) loadAll();
            } else if (const ApiException* e = r.apiError()) {
                showSnack(this, e->message);
            }
        }));
    if (sent) showBusy();
}
