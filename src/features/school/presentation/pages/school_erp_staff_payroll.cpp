/*
 * Builds the HR tab, with the staff above the month's payslips, and starts the changes made there.
 * Each change runs under a busy key that is also set on its button, and success reloads the page,
 * so new staff and payslips appear from the server's answer and not by a local edit. Payslips have
 * a key each, so paying one leaves the others free to tap.
 */
#include "features/school/presentation/pages/school_erp_page.h"

#include "core/ui/icons.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" · ");

// Cents as whole dollars, halves away from zero: 150050 gives 1501. Worked
// on the unsigned magnitude, so the ends of the 64-bit range do not overflow.
QString wholeDollars(qint64 cents) {
    // Subtracting from an unsigned zero wraps round to the magnitude, even for the lowest 64-bit
    // value, which has no positive counterpart in qint64.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    // Adding 50 before the division does the rounding: 149 cents give 1 and 150 give 2.
    const quint64 dollars = (magnitude + 50) / 100;
    // The sign is left out when the result is zero: -49 cents give "0", not "-0", while -50 give
    // "-1".
    return (cents < 0 && dollars > 0 ? QStringLiteral("-") : QString()) + QString::number(dollars);
}

}  // namespace

QWidget* SchoolErpPage::hrTab() {
    QWidget* staff = erpRecordSection(
        QStringLiteral("Staff (") + QString::number(s_.staff.size()) + QStringLiteral(")"),
        guarded(new DashActionButton(QStringLiteral("person_add_rounded"), QStringLiteral("Add staff"),
                                     [this] { addStaffDialog(); }),
                QStringLiteral("staff")),
        int(s_.staff.size()), [this, staff = s_.staff](int i) { return staffRow(staff.at(i)); }, [] {
            return new DashEmptyState(QStringLiteral("badge_rounded"), QStringLiteral("No staff"),
                                      QStringLiteral("Add staff to run payroll."));
        });

    // The count and the row builder both use this one copy, so a row index cannot run past the
    // list if the state is replaced later.
    const QList<Payslip> payslips = s_.payroll.payslips;
    auto* right = new QWidget;
    auto* box = new QHBoxLayout(right);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    // The net total is left out while there are no payslips; the Run button is added either way.
    if (!payslips.isEmpty())
        box->addWidget(dashLabel(QStringLiteral("Net ") + formatUsdCents(s_.payroll.totalNetCents),
                                 dash::text(dash::type::label, 700), ui::Label::Overflow::Clip));
    box->addWidget(
        guarded(new DashActionButton(QStringLiteral("play_arrow_rounded"), QStringLiteral("Run"), [this] { runPayroll(); }),
                QStringLiteral("run")));
    QWidget* payroll = erpRecordSection(QStringLiteral("Payroll · ") + period(), right, int(payslips.size()),
                                         [this, payslips](int i) { return payslipRow(payslips.at(i)); }, [] {
        return new DashEmptyState(QStringLiteral("receipt_rounded"), QStringLiteral("No payslips"),
                                  QStringLiteral("Run payroll to generate payslips for this month."));
    });
    return dashColumn({staff, dashGap(18), payroll});
}

QWidget* SchoolErpPage::staffRow(const StaffMember& member) {
    const QString salary = QStringLiteral("$") + wholeDollars(member.salaryCents) + QStringLiteral("/mo");
    return erpRow(nullptr, erpTwoLines(member.name, member.position + kDot + member.department),
                  {dashLabel(salary, dash::text(dash::type::label, 700), ui::Label::Overflow::Clip)});
}

QWidget* SchoolErpPage::payslipRow(const Payslip& payslip) {
    const QString staff = payslip.staff;
    const QString sub = QStringLiteral("gross ") + formatUsdCents(payslip.grossCents) + QStringLiteral(" · net ") +
                        formatUsdCents(payslip.netCents);
    QWidget* right = nullptr;
    const std::optional<qint64> id = payslip.id;
    // Tested before the id, so a paid payslip shows its check mark even if it has no id.
    if (payslip.status == QLatin1String("paid")) {
        auto* check = new ui::Icon(QStringLiteral("check_circle_rounded"), 22, dash::green);
        check->setAccessibleName(QStringLiteral("Paid"));
        right = check;
    } else if (id) {
        // The id is copied into the handler, as `payslip` is a reference that need not outlive
        // this call.
        auto* pay = erpTextButton(QStringLiteral("Pay"), [this, pid = *id] { payPayslip(pid); });
        pay->setAccessibleName(QStringLiteral("Pay ") + staff);
        // Must be the same key that payPayslip passes to change(), or the button would not show
        // that its payment is running.
        guarded(pay, QStringLiteral("payslip:%1").arg(*id));
        right = pay;
    } else {
        // A payslip without an integer id cannot be paid from here.
        right = new QWidget;
    }
    return erpRow(nullptr, erpTwoLines(staff, sub), {right});
}

void SchoolErpPage::addStaffDialog() {
    // Stops a second dialog from opening while an earlier addition is still being sent.
    if (isBusy(QStringLiteral("staff"))) return;
    FormDialog::ask(this, QStringLiteral("Add staff"),
                    {{QStringLiteral("Full name")},
                     {QStringLiteral("Position")},
                     {QStringLiteral("Department")},
                     {QStringLiteral("Monthly salary (USD)"), true}},
                    [this](const QStringList& v) {
                        // The values arrive in the order of the fields above: 0 is the name, 3 the
                        // salary.
                        const QString name = v.at(0).trimmed();
                        const auto salary = parseDollars(v.at(3).trimmed());
                        // Name and salary are required; position and department may be left blank
                        // and then go out as not given.
                        if (name.isEmpty() || !salary) return;
                        change<Json>(QStringLiteral("staff"), QStringLiteral("Staff added."), true,
                                     [&](QObject* ctx, Callback<Json> done) {
                                         // The salary is passed in dollars as parsed, whereas the
                                         // staff list holds it in cents.
                                         service_.addStaff(name, given(v.at(1)), given(v.at(2)), *salary, ctx,
                                                           std::move(done));
                                     });
                    });
}

void SchoolErpPage::runPayroll() {
    // Runs for the month in which the page was opened, the same one the section's title names.
    change<Json>(QStringLiteral("run"), QStringLiteral("Payroll generated."), true,
                 [&](QObject* ctx, Callback<Json> done) { service_.runPayroll(period(), ctx, std::move(done)); });
}

void SchoolErpPage::payPayslip(qint64 payslipId) {
    change<Json>(QStringLiteral("payslip:%1").arg(payslipId), QStringLiteral("Paid."), true,
                 [&](QObject* ctx, Callback<Json> done) { service_.payPayslip(payslipId, ctx, std::move(done)); });
}
