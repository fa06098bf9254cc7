#include "features/school/presentation/pages/school_erp_page.h"

#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/school/presentation/pages/school_erp_values.h"
#include "features/school/presentation/widgets/school_erp_widgets.h"

using school_erp::given;

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" · ");

// A row's text column: the main line over a muted line of 12 px.
QWidget* twoLines(const QString& main, const QString& sub, int mainWeight = 700) {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(dashLabel(main, dash::text(14.5, mainWeight), ui::Label::Overflow::Ellipsis));
    box->addWidget(dashLabel(sub, dash::text(12, 400, dash::mutedColor()), ui::Label::Overflow::Ellipsis));
    return col;
}

QColor invoiceColour(const QString& status) {
    if (status == QLatin1String("paid")) return dash::green;
    if (status == QLatin1String("partial")) return dash::amber;
    return dash::red;
}

// An amount typed in dollars that may be sent: finite and above 0.
std::optional<qint64> positiveCents(const QString& typed) {
    const auto dollars = parseDollars(typed.trimmed());
    if (!dollars || !(*dollars > 0)) return std::nullopt;
    return centsFromDollars(*dollars);
}

}  // namespace

// ---- Students ----

QWidget* SchoolErpPage::studentsTab() {
    QList<QWidget*> rows;
    for (const StudentRec& st : s_.students) rows.append(studentRow(st));
    return erpRecordSection(
        QString::number(s_.students.size()) + QStringLiteral(" students"),
        new DashActionButton(QStringLiteral("person_add_rounded"), QStringLiteral("Enroll"), [this] { enrollDialog(); }),
        rows, [] {
            return new DashEmptyState(QStringLiteral("groups_rounded"), QStringLiteral("No students"),
                                      QStringLiteral("Enroll your first student to get started."));
        });
}

QWidget* SchoolErpPage::studentRow(const StudentRec& st) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(12);
    const QString initial = st.name().isEmpty() ? QStringLiteral("?") : st.name().left(1).toUpper();
    box->addWidget(new ErpDisc(initial, 40, dash::accent, 0.12, 15));
    box->addWidget(twoLines(st.name(), st.admissionNo().value_or(QString()) + kDot +
                                           st.grade().value_or(QStringLiteral("\u2014"))),
                   1);
    auto* invoice = erpTextButton(QStringLiteral("Invoice"), [this, st] { invoiceDialog(st); });
    invoice->setAccessibleName(QStringLiteral("Invoice ") + st.name());
    box->addWidget(invoice);
    box->addWidget(new ErpPill(st.status(), dash::green, 11, 0.13));
    return row;
}

void SchoolErpPage::enrollDialog() {
    if (busy_.contains(QStringLiteral("enroll"))) return;
    FormDialog::ask(this, QStringLiteral("Enroll student"),
                    {{QStringLiteral("Full name")},
                     {QStringLiteral("Class (e.g. B4)")},
                     {QStringLiteral("Guardian name")},
                     {QStringLiteral("Guardian phone")}},
                    [this](const QStringList& v) {
                        const QString name = v.at(0).trimmed();
                        if (name.isEmpty()) return;
                        change<StudentRec>(QStringLiteral("enroll"), QStringLiteral("Student enrolled."), true,
                                           [&](QObject* ctx, Callback<StudentRec> done) {
                                               service_.createStudent(name, given(v.at(1)), given(v.at(2)),
                                                                      given(v.at(3)), ctx, std::move(done));
                                           });
                    });
}

void SchoolErpPage::invoiceDialog(const StudentRec& st) {
    const qint64 studentId = st.id();
    if (busy_.contains(QStringLiteral("invoice:%1").arg(studentId))) return;
    FormDialog::ask(this, QStringLiteral("Invoice ") + st.name(),
                    {{QStringLiteral("Title"), false, QStringLiteral("Term Fees")},
                     {QStringLiteral("Amount (USD)"), true}},
                    [this, studentId](const QStringList& v) {
                        const auto cents = positiveCents(v.at(1));
                        if (!cents) return;
                        const QString title = v.at(0).trimmed();
                        change<qint64>(QStringLiteral("invoice:%1").arg(studentId), QStringLiteral("Invoice issued."),
                                       true, [&](QObject* ctx, Callback<qint64> done) {
                                           service_.createInvoice(studentId, title, *cents, ctx, std::move(done));
                                       });
                    });
}

// ---- Fees ----

QWidget* SchoolErpPage::feesTab() {
    QList<QWidget*> rows;
    for (const InvoiceRec& inv : s_.invoices) rows.append(invoiceRow(inv));
    return erpRecordSection(QString::number(s_.invoices.size()) + QStringLiteral(" invoices"), nullptr, rows, [] {
        return new DashEmptyState(QStringLiteral("receipt_rounded"), QStringLiteral("No invoices"),
                                  QStringLiteral("Issue an invoice from a student in the Students tab."));
    });
}

QWidget* SchoolErpPage::invoiceRow(const InvoiceRec& inv) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 10, 0, 10);
    box->setSpacing(12);
    box->addWidget(twoLines(inv.title(), inv.student().value_or(QString()) + kDot + inv.grade().value_or(QString()) +
                                             kDot + formatUsdCents(inv.paidCents()) + QStringLiteral("/") +
                                             formatUsdCents(inv.amountCents())),
                   1);
    box->addWidget(new ErpPill(inv.status(), invoiceColour(inv.status()), 11, 0.13));
    if (inv.status() != QLatin1String("paid")) {
        auto* pay = erpTextButton(QStringLiteral("Pay"), [this, inv] { payDialog(inv); });
        pay->setAccessibleName(QStringLiteral("Pay ") + inv.title() + kDot + inv.student().value_or(QString()));
        box->addWidget(pay);
    }
    return row;
}

void SchoolErpPage::payDialog(const InvoiceRec& inv) {
    const qint64 invoiceId = inv.id();
    if (busy_.contains(QStringLiteral("pay:%1").arg(invoiceId))) return;
    // The balance as a decimal amount with two places: formatUsdCents without "$".
    FormDialog::ask(this, QStringLiteral("Record payment"),
                    {{QStringLiteral("Amount (USD)"), true, formatUsdCents(inv.balanceCents()).mid(1)}},
                    [this, invoiceId](const QStringList& v) {
                        const auto cents = positiveCents(v.at(0));
                        if (!cents) return;
                        change<Json>(QStringLiteral("pay:%1").arg(invoiceId), QStringLiteral("Payment recorded."), true,
                                     [&](QObject* ctx, Callback<Json> done) {
                                         service_.payInvoice(invoiceId, *cents, ctx, std::move(done));
                                     });
                    });
}
