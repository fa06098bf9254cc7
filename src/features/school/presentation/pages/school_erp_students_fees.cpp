/*
 * Builds the Students and Fees tabs and the dialogs that enroll a student, issue an invoice and
 * record a payment. Typed amounts follow one path: amountCheck tests them while the dialog is
 * open, and positiveCents applies the same test again before turning them into cents to send. Each
 * request runs under a busy key, and its success reloads all the records, so a new invoice reaches
 * the Fees tab that way.
 */
#include "features/school/presentation/pages/school_erp_page.h"

#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"

namespace {

const QString kDot = QStringLiteral(" · ");

// Any status other than "paid" and "partial" turns red, including one this code does not know.
QColor invoiceColour(const QString& status) {
    if (status == QLatin1String("paid")) return dash::green;
    if (status == QLatin1String("partial")) return dash::amber;
    return dash::red;
}

// Why an amount typed in dollars cannot be sent; empty when it can: a
// number above 0 that is at least one cent and fits in whole cents.
QString amountProblem(const QString& typed) {
    const auto dollars = parseDollars(typed.trimmed());
    if (!dollars) return QStringLiteral("Enter the amount as a number, such as 12.50.");
    // Written as a negated "greater than" so that a value that is not a number would be refused
    // too; a plain "<= 0" would let it through.
    if (!(*dollars > 0)) return QStringLiteral("Enter an amount above $0.");
    // No value here means that the number was readable but does not fit in whole cents.
    const auto cents = centsFromDollars(*dollars);
    if (!cents) return QStringLiteral("That amount is too large.");
    // An amount can be above zero and still come to no whole cent, such as 0.001, so the test
    // above is not enough.
    if (*cents <= 0) return QStringLiteral("Enter an amount of at least $0.01.");
    return {};
}

std::optional<qint64> positiveCents(const QString& typed) {
    // Repeats the dialog's test, so a caller gets either a positive number of cents or nothing.
    if (!amountProblem(typed).isEmpty()) return std::nullopt;
    return centsFromDollars(typed.trimmed());
}

// Every amount that would not be sent keeps the dialog open and says why,
// instead of closing on nothing.
FormDialog::Check amountCheck(int row) {
    // `row` is the position of the amount among the dialog's fields. value() gives an empty string
    // for a position past the end, where at() would not allow it.
    return [row](const QStringList& values) { return amountProblem(values.value(row)); };
}

}  // namespace

// ---- Students ----

QWidget* SchoolErpPage::studentsTab() {
    // The row builder keeps its own copy of the list, so the count given here and the rows built
    // later stay in step.
    return erpRecordSection(
        QString::number(s_.students.size()) + QStringLiteral(" students"),
        guarded(new DashActionButton(QStringLiteral("person_add_rounded"), QStringLiteral("Enroll"),
                                     [this] { enrollDialog(); }),
                QStringLiteral("enroll")),
        int(s_.students.size()), [this, students = s_.students](int i) { return studentRow(students.at(i)); }, [] {
            return new DashEmptyState(QStringLiteral("groups_rounded"), QStringLiteral("No students"),
                                      QStringLiteral("Enroll your first student to get started."));
        });
}

QWidget* SchoolErpPage::studentRow(const StudentRec& st) {
    // left(1) of an empty name would leave the disc blank, hence the question mark.
    const QString initial = st.name().isEmpty() ? QStringLiteral("?") : st.name().left(1).toUpper();
    auto* invoice = erpTextButton(QStringLiteral("Invoice"), [this, st] { invoiceDialog(st); });
    invoice->setAccessibleName(QStringLiteral("Invoice ") + st.name());
    // One key per student: while an invoice for one is being sent, the others can still be
    // invoiced.
    guarded(invoice, QStringLiteral("invoice:%1").arg(st.id()));
    // A missing admission number leaves its place empty, while a missing class shows a dash.
    return erpRow(new ErpDisc(initial, 40, dash::accent, 0.12, 15),
                  erpTwoLines(st.name(), st.admissionNo().value_or(QString()) + kDot +
                                             st.grade().value_or(QStringLiteral("\u2014"))),
                  {invoice, erpStatusPill(st.status(), dash::green)});
}

void SchoolErpPage::enrollDialog() {
    if (isBusy(QStringLiteral("enroll"))) return;
    FormDialog::ask(this, QStringLiteral("Enroll student"),
                    {{QStringLiteral("Full name")},
                     {QStringLiteral("Class (e.g. B4)")},
                     {QStringLiteral("Guardian name")},
                     {QStringLiteral("Guardian phone")}},
                    [this](const QStringList& v) {
                        const QString name = v.at(0).trimmed();
                        // Only the name is required; the other fields go through given() and are
                        // sent only when filled in.
                        if (name.isEmpty()) return;
                        change<StudentRec>(QStringLiteral("enroll"), QStringLiteral("Student enrolled."), true,
                                           [&](QObject* ctx, Callback<StudentRec> done) {
                                               service_.createStudent(name, given(v.at(1)), given(v.at(2)),
                                                                      given(v.at(3)), ctx, std::move(done));
                                           });
                    });
}

void SchoolErpPage::invoiceDialog(const StudentRec& st) {
    // Only the id goes into the callback. `st` belongs to the row's button, which a reload or
    // scrolling may remove while the dialog is open.
    const qint64 studentId = st.id();
    // The same key that studentRow puts on the button, so dialog and button are blocked by the
    // same request.
    if (isBusy(QStringLiteral("invoice:%1").arg(studentId))) return;
    FormDialog::ask(this, QStringLiteral("Invoice ") + st.name(),
                    {{QStringLiteral("Title"), false, QStringLiteral("Term Fees")},
                     {QStringLiteral("Amount (USD)"), true}},
                    [this, studentId](const QStringList& v) {
                        // Position 1 is the amount, and amountCheck(1) below must name the same
                        // field; if the fields are reordered, both have to change.
                        const auto cents = positiveCents(v.at(1));
                        if (!cents) return;
                        const QString title = v.at(0).trimmed();
                        change<qint64>(QStringLiteral("invoice:%1").arg(studentId), QStringLiteral("Invoice issued."),
                                       true, [&](QObject* ctx, Callback<qint64> done) {
                                           service_.createInvoice(studentId, title, *cents, ctx, std::move(done));
                                       });
                    },
                    amountCheck(1));
}

// ---- Fees ----

QWidget* SchoolErpPage::feesTab() {
    // No button is passed for the heading, as invoices are issued from a student's row.
    return erpRecordSection(
        QString::number(s_.invoices.size()) + QStringLiteral(" invoices"), nullptr, int(s_.invoices.size()),
        [this, invoices = s_.invoices](int i) { return invoiceRow(invoices.at(i)); }, [] {
        return new DashEmptyState(QStringLiteral("receipt_rounded"), QStringLiteral("No invoices"),
                                  QStringLiteral("Issue an invoice from a student in the Students tab."));
    });
}

QWidget* SchoolErpPage::invoiceRow(const InvoiceRec& inv) {
    // The status pill always comes first; a paid invoice has nothing after it.
    QList<QWidget*> trailing{erpStatusPill(inv.status(), invoiceColour(inv.status()))};
    if (inv.status() != QLatin1String("paid")) {
        auto* pay = erpTextButton(QStringLiteral("Pay"), [this, inv] { payDialog(inv); });
        pay->setAccessibleName(QStringLiteral("Pay ") + inv.title() + kDot + inv.student().value_or(QString()));
        // One key per invoice, matched by payDialog, so that several payments can run side by
        // side.
        guarded(pay, QStringLiteral("pay:%1").arg(inv.id()));
        trailing.append(pay);
    }
    // The second line ends with paid over total: 5000 of 12000 cents reads "$50.00/$120.00".
    return erpRow(nullptr,
                  erpTwoLines(inv.title(), inv.student().value_or(QString()) + kDot + inv.grade().value_or(QString()) +
                                               kDot + formatUsdCents(inv.paidCents()) + QStringLiteral("/") +
                                               formatUsdCents(inv.amountCents())),
                  trailing);
}

void SchoolErpPage::payDialog(const InvoiceRec& inv) {
    // The amount starts as the open balance: 7000 cents format as "$70.00", and mid(1) leaves
    // "70.00", which the amount check can read. A smaller amount may be typed for a part payment.
    const qint64 invoiceId = inv.id();
    if (isBusy(QStringLiteral("pay:%1").arg(invoiceId))) return;
    // The balance as a decimal amount with two places: formatUsdCents without "$".
    FormDialog::ask(this, QStringLiteral("Record payment"),
                    {{QStringLiteral("Amount (USD)"), true, formatUsdCents(inv.balanceCents()).mid(1)}},
                    [this, invoiceId](const QStringList& v) {
                        // Position 0, the dialog's only field, as in amountCheck(0) below.
                        const auto cents = positiveCents(v.at(0));
                        if (!cents) return;
                        // The reload brings the new paid amount and status; the row is not changed
                        // here.
                        change<Json>(QStringLiteral("pay:%1").arg(invoiceId), QStringLiteral("Payment recorded."), true,
                                     [&](QObject* ctx, Callback<Json> done) {
                                         service_.payInvoice(invoiceId, *cents, ctx, std::move(done));
                                     });
                    },
                    amountCheck(0));
}
