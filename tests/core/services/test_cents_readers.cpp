// Every reader of an amount in cents, with values at and past the ends of
// the 64-bit range and texts where a number belongs: a number saturates at
// the range's end and is shown from there; a text fails the record read
// (the school's staff and payroll lists, shown as sent, take it as 0).

#include "core/json/json_read.h"
#include "core/services/billing_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/school_service.h"
#include "core/services/usd_cents.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace {

// The amount as shown, or none when the record could not be read.
using Reader = std::function<std::optional<QString>(const Json& entry)>;

// Turns a getter into a Reader by running the record's own read function first, so each case
// exercises the real parsing. With a getter for paidCents(), an entry whose paid_cents is 250
// passes through InvoiceRec::read and then formatUsdCents.
template <class Rec, class Get>
Reader record(Get get) {
    return [get](const Json& entry) -> std::optional<QString> {
        const Result<Rec> r = readRecord(entry, &Rec::read);
        // A refused record becomes an empty optional, which keeps it apart from an amount that was
        // read as zero.
        if (!r.ok()) return std::nullopt;
        return formatUsdCents(get(r.value()));
    };
}

// One amount member of one record type. The test puts the value under key into a copy of base, so
// base must hold whatever else the record needs to be readable.
struct CentsReader {
    const char* name;
    const char* key;
    Json base;  // the other members the record needs
    Reader read;
    bool textIsZero;  // reads a text as 0 instead of failing
};

// The table is rebuilt on each call, and rows refer to it by index, so its order must be the same
// for the data function and the test.
QList<CentsReader> readers() {
    // The invoice cases carry an id and a title so that a refusal can be put down to the amount
    // and not to another member.
    const Json invoice = {{"id", 1}, {"title", "Term Fees"}};
    return {
        {"dashboard fees collected", "fees_collected_cents", Json::object(),
         record<SchoolDashboard>([](const SchoolDashboard& d) { return d.feesCollectedCents(); }), false},
        {"dashboard fees outstanding", "fees_outstanding_cents", Json::object(),
         record<SchoolDashboard>([](const SchoolDashboard& d) { return d.feesOutstandingCents(); }), false},
        {"invoice amount", "amount_cents", invoice, record<InvoiceRec>([](const InvoiceRec& i) { return i.amountCents(); }), false},
        {"invoice paid", "paid_cents", invoice, record<InvoiceRec>([](const InvoiceRec& i) { return i.paidCents(); }), false},
        {"invoice balance", "balance_cents", invoice,
         record<InvoiceRec>([](const InvoiceRec& i) { return i.balanceCents(); }), false},
        {"plan price", "price_cents", Json::object(), record<PlanInfo>([](const PlanInfo& p) { return p.priceCents(); }), false},
        {"resource price", "price_cents", Json::object(),
         record<MarketResource>([](const MarketResource& m) { return m.priceCents(); }), false},
        {"seller earned", "earned_cents", Json::object(),
         record<SellerEarnings>([](const SellerEarnings& e) { return e.earnedCents(); }), false},
        {"seller available", "available_cents", Json::object(),
         record<SellerEarnings>([](const SellerEarnings& e) { return e.availableCents(); }), false},
        {"staff salary", "salary_cents", Json::object(),
         record<StaffMember>([](const StaffMember& m) { return m.salaryCents; }), true},
        {"payslip gross", "gross_cents", Json::object(), record<Payslip>([](const Payslip& p) { return p.grossCents; }),
         true},
        {"payslip net", "net_cents", Json::object(), record<Payslip>([](const Payslip& p) { return p.netCents; }), true},
        {"payroll net total", "total_net_cents", Json::object(),
         record<SchoolPayroll>([](const SchoolPayroll& p) { return p.totalNetCents; }), true},
    };
}

}  // namespace

// Lets QtTest carry a Json in a QVariant, which a data column and QFETCH of that type rely on.
Q_DECLARE_METATYPE(Json)

class TestCentsReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Crosses 13 readers with 8 values into 104 rows, so a reader added to the table is tested
    // against every value without further code.
    void extremes_data() {
        QTest::addColumn<int>("reader");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("shown");  // empty: the record is refused
        // The largest signed 64-bit value is 9223372036854775807; the last two digits are the
        // cents, giving $92233720368547758.07.
        const QString most = QStringLiteral("$92233720368547758.07");
        const QString least = QStringLiteral("$-92233720368547758.08");
        struct Extreme {
            const char* name;
            Json value;
            QString shown;
        };
        // 2^63 is one more than a signed 64-bit integer can hold, so it is built unsigned. -2^63
        // still fits exactly and is not clamped. The real 9007199254740992.0 is whole and within
        // range, so it must read as that integer and show as $90071992547409.92.
        const QList<Extreme> extremes = {
            {"2^63", Json(std::uint64_t(1) << 63), most},
            {"2^64 - 1", Json(std::numeric_limits<std::uint64_t>::max()), most},
            {"-2^63", Json(std::numeric_limits<std::int64_t>::min()), least},
            {"1e300", Json(1e300), most},
            {"-1e300", Json(-1e300), least},
            {"2^53 as a real", Json(9007199254740992.0), QStringLiteral("$90071992547409.92")},
            {"NaN as text", Json("NaN"), QString()},
            {"12.5 as text", Json("12.5"), QString()},
        };
        const QList<CentsReader> all = readers();
        for (int i = 0; i < all.size(); ++i)
            for (const Extreme& e : extremes) {
                // Only text values depend on the reader: with textIsZero the row expects "$0.00",
                // otherwise the empty string that stands for a refusal. Numbers are expected to
                // behave alike everywhere.
                const bool text = e.value.is_string();
                QTest::addRow("%s, %s", all.at(i).name, e.name)
                    << i << e.value << (text && all.at(i).textIsZero ? QStringLiteral("$0.00") : e.shown);
            }
    }
    void extremes() {
        QFETCH(int, reader);
        QFETCH(Json, value);
        QFETCH(QString, shown);
        const CentsReader r = readers().at(reader);
        Json entry = r.base;
        // Set after copying base, so the value under test is the one that counts.
        entry[r.key] = value;
        const std::optional<QString> got = r.read(entry);
        // A shown amount has at least a dollar sign, so the empty string is free to mean that the
        // record must be refused.
        if (shown.isEmpty()) {
            // On failure the message gives the amount that was wrongly accepted.
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
            return;
        }
        QVERIFY(got);
        QCOMPARE(*got, shown);
    }
};

QUORVIN_TEST(TestCentsReaders)
#include "test_cents_readers.moc"
