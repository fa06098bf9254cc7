// Measures (a) decoding large replies from bytes into records with the
// client's reader, next to QJsonDocument into the same records, and (b)
// sequential GETs through ApiClient to the loopback test backend.
//
//   quorvin_api_bench [--benchmark_filter=...]

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A row of "/admin/users".
struct UserRow {
    qint64 id = 0;
    QString name;
    QString email;
    QString role;
    QString status;
    // Optional, so a null phone stays distinct from an empty string; usersReply() sends null for
    // even i and a number for odd i.
    std::optional<QString> phone;
    std::optional<QString> country;
    bool emailVerified = false;
    qint64 devices = 0;
    QString createdAt;
};

// A row of "/school/fees".
struct InvoiceRow {
    qint64 id = 0;
    QString title;
    std::optional<QString> student;
    std::optional<QString> grade;
    // Money is held as whole cents in 64 bits, so no rounding enters the amounts: 125000 here is
    // 1250.00.
    qint64 amountCents = 0;
    qint64 paidCents = 0;
    qint64 balanceCents = 0;
    QString status;
};

// Builds the reply's text once from index arithmetic, so each run decodes identical bytes. The
// moduli mix the cases a decoder meets: i = 0 gives a suspended teacher with a null phone and an
// unverified email, i = 1 an active student with the phone "+233201000001".
QByteArray usersReply(int n) {
    Json users = Json::array();
    for (int i = 0; i < n; ++i) {
        users.push_back({{"id", i + 1},
                         {"name", "Person Number " + std::to_string(i)},
                         {"email", "person" + std::to_string(i) + "@school-district.example"},
                         {"role", i % 3 ? "student" : "teacher"},
                         {"status", i % 17 ? "active" : "suspended"},
                         {"phone", i % 2 ? Json("+23320" + std::to_string(1000000 + i)) : Json()},
                         {"country", "Ghana"},
                         {"email_verified", i % 5 != 0},
                         {"devices", i % 4},
                         {"created_at", "2024-03-14T09:26:53.000000Z"}});
    }
    const Json reply = {{"users", users}, {"counts", {{"total", n}, {"active", n - n / 17}, {"suspended", n / 17}, {"banned", 0}}}};
    const std::string text = reply.dump();
    // The QByteArray constructor copies the bytes, so the result outlives the local string.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Paid and balance add up to the amount in each row: i = 3 gives 3 * 31250 = 93750 paid and 31250
// left. The grade is null in every seventh row, starting with the first.
QByteArray feesReply(int n) {
    Json invoices = Json::array();
    for (int i = 0; i < n; ++i) {
        invoices.push_back({{"id", i + 1},
                            {"title", "Term " + std::to_string(1 + i % 3) + " tuition"},
                            {"student", "Student " + std::to_string(i)},
                            {"grade", i % 7 ? Json("JHS " + std::to_string(1 + i % 3)) : Json()},
                            {"amount_cents", 125000},
                            {"paid_cents", (i % 4) * 31250},
                            {"balance_cents", 125000 - (i % 4) * 31250},
                            {"status", i % 4 == 0 ? "unpaid" : i % 4 == 3 ? "partial" : "paid"}});
    }
    const std::string text = Json{{"invoices", invoices}}.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// --- the client's way: parse, then the shared reader ---

UserRow readUser(const JsonReader& r) {
    // The keys and fallback texts here must stay in step with decodeQtUsers(), or the two
    // benchmarks would fill different records and their ratio would mean little.
    UserRow u;
    u.id = r.requiredInt("id");
    u.name = r.text("name", QString());
    u.email = r.text("email", QString());
    u.role = r.text("role", QStringLiteral("student"));
    u.status = r.text("status", QStringLiteral("active"));
    u.phone = r.optText("phone");
    u.country = r.optText("country");
    u.emailVerified = r.flag("email_verified");
    u.devices = r.integer("devices", 0);
    u.createdAt = r.text("created_at", QString());
    return u;
}

InvoiceRow readInvoice(const JsonReader& r) {
    InvoiceRow v;
    v.id = r.requiredInt("id");
    v.title = r.text("title", QString());
    v.student = r.optText("student");
    v.grade = r.optText("grade");
    v.amountCents = r.integer("amount_cents", 0);
    v.paidCents = r.integer("paid_cents", 0);
    v.balanceCents = r.integer("balance_cents", 0);
    v.status = r.text("status", QStringLiteral("unpaid"));
    return v;
}

// Row appears only in the return type and so must be named by the caller, while Read is deduced.
// The time covers both parsing the bytes and filling the records. A failed read yields an empty
// list, which run() reports through its row count.
template <class Row, class Read>
QList<Row> decodeOurs(const QByteArray& bytes, const char* key, Read read) {
    const std::optional<Json> json = parseJson(bytes);
    Result<QList<Row>> rows = readRecord(*json, [&](JsonReader& r) { return r.list(key, read); });
    return rows.ok() ? rows.value() : QList<Row>();
}

// --- what a Qt user would write ---

std::optional<QString> qtOptText(const QJsonObject& o, QLatin1String key) {
    // A missing key gives an undefined value, and neither that nor a JSON null is a string, so
    // both become nullopt. Calling toString() directly would turn them into an empty string
    // instead.
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QList<UserRow> decodeQtUsers(const QByteArray& bytes) {
    // Each step of this chain tolerates a mismatch: bytes that don't parse, or a missing key, end
    // as an empty array and so as no rows.
    const QJsonArray arr = QJsonDocument::fromJson(bytes).object().value(QLatin1String("users")).toArray();
    QList<UserRow> out;
    // The row count is known, so the list allocates once instead of growing during the loop.
    out.reserve(arr.size());
    for (const QJsonValue& item : arr) {
        const QJsonObject o = item.toObject();
        UserRow u;
        u.id = o.value(QLatin1String("id")).toInteger();
        u.name = o.value(QLatin1String("name")).toString();
        u.email = o.value(QLatin1String("email")).toString();
        u.role = o.value(QLatin1String("role")).toString(QStringLiteral("student"));
        u.status = o.value(QLatin1String("status")).toString(QStringLiteral("active"));
        u.phone = qtOptText(o, QLatin1String("phone"));
        u.country = qtOptText(o, QLatin1String("country"));
        u.emailVerified = o.value(QLatin1String("email_verified")).toBool();
        u.devices = o.value(QLatin1String("devices")).toInteger();
        u.createdAt = o.value(QLatin1String("created_at")).toString();
        out.push_back(std::move(u));
    }
    return out;
}

QList<InvoiceRow> decodeQtInvoices(const QByteArray& bytes) {
    const QJsonArray arr = QJsonDocument::fromJson(bytes).object().value(QLatin1String("invoices")).toArray();
    QList<InvoiceRow> out;
    out.reserve(arr.size());
    for (const QJsonValue& item : arr) {
        const QJsonObject o = item.toObject();
        InvoiceRow v;
        // toInteger() reads the value as a 64-bit integer and gives 0 when it isn't one.
        v.id = o.value(QLatin1String("id")).toInteger();
        v.title = o.value(QLatin1String("title")).toString();
        v.student = qtOptText(o, QLatin1String("student"));
        v.grade = qtOptText(o, QLatin1String("grade"));
        v.amountCents = o.value(QLatin1String("amount_cents")).toInteger();
        v.paidCents = o.value(QLatin1String("paid_cents")).toInteger();
        v.balanceCents = o.value(QLatin1String("balance_cents")).toInteger();
        v.status = o.value(QLatin1String("status")).toString(QStringLiteral("unpaid"));
        out.push_back(std::move(v));
    }
    return out;
}

const QByteArray& users() {
    // Built on the first call and kept until exit. That first call comes from the warm-up in
    // run(), so building the reply isn't timed.
    static const QByteArray b = usersReply(10000);
    return b;
}
const QByteArray& fees() {
    static const QByteArray b = feesReply(10000);
    return b;
}

// Shared by the four decoding benchmarks. The expected 10000 must match the size passed in users()
// and fees().
template <class F>
void run(benchmark::State& state, F decode) {
    for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(decode());  // warm-up
    for (auto _ : state) {
        // The rows are destroyed at the end of the loop body, so the time includes freeing them.
        auto rows = decode();
        if (rows.size() != 10000) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_UsersOurs(benchmark::State& s) { run(s, [] { return decodeOurs<UserRow>(users(), "users", readUser); }); }
void BM_UsersQJsonDocument(benchmark::State& s) { run(s, [] { return decodeQtUsers(users()); }); }
void BM_FeesOurs(benchmark::State& s) { run(s, [] { return decodeOurs<InvoiceRow>(fees(), "invoices", readInvoice); }); }
void BM_FeesQJsonDocument(benchmark::State& s) { run(s, [] { return decodeQtInvoices(fees()); }); }

// One iteration per repetition makes each of the 30 samples a single decode, and run() warms up
// again before each. Only the aggregates are printed, among them the median that RatioReporter
// collects.
BENCHMARK(BM_UsersOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);
BENCHMARK(BM_UsersQJsonDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);
BENCHMARK(BM_FeesOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);
BENCHMARK(BM_FeesQJsonDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

// 1,000 sequential GETs on one keep-alive connection; per-request median and p99.
void BM_SequentialGets(benchmark::State& state) {
    // Declared before the client, so it is destroyed after it.
    quorvin::test::TestBackend backend;
    backend.reply("GET", "/me/dashboard",
                  quorvin::test::Reply::json({{"stats", Json::array({{{"label", "Classes"}, {"value", 4}}})}}));
    ApiClient::Options options;
    options.token = [] { return std::optional<QString>(QStringLiteral("bench-token")); };
    ApiClient api(backend.baseUrl(), options);
    // Turns the asynchronous get() into a blocking call by running a nested event loop until the
    // callback quits it. The callback writes to locals by reference, and has to run after exec()
    // has started, since quit() does nothing to a loop that isn't running.
    auto once = [&] {
        QEventLoop loop;
        bool ok = false;
        api.get("/me/dashboard", nullptr, [&](Result<Json> r) {
            ok = r.ok();
            loop.quit();
        });
        loop.exec();
        return ok;
    };
    // Keeps the cost of connecting out of the samples.
    for (int i = 0; i < 50; ++i) once();  // warm-up, connection opened
    std::vector<double> micros;
    for (auto _ : state) {
        // Leaves just the last iteration's 1000 samples for the figures below.
        micros.clear();
        for (int i = 0; i < 1000; ++i) {
            QElapsedTimer t;
            t.start();
            if (!once()) state.SkipWithError("request failed");
            micros.push_back(t.nsecsElapsed() / 1000.0);
        }
    }
    // Both figures are picked by position, so the samples must be sorted first. With 1000 of them
    // the median is index 500, the upper of the two middle ones.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    // Nearest rank: ceil(1000 * 0.99) - 1 = 989, the 990th smallest, with ten samples above it.
    state.counters["p99_us"] = micros[static_cast<size_t>(std::ceil(micros.size() * 0.99)) - 1];
    state.counters["connections"] = backend.connectionCount();
}
// An iteration is the whole batch of 1000 requests, so the printed milliseconds read as mean
// microseconds per request: 150 ms means 150 µs each.
BENCHMARK(BM_SequentialGets)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Prints each run as usual and, at the end, the ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Ordinary runs have an empty aggregate name and are passed over. The function name leaves
        // out the iteration and repetition suffixes, so it matches the plain names used in
        // Finalize(). The time is in the benchmark's own unit, milliseconds here.
        for (const Run& r : runs)
            if (r.aggregate_name == "median") medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("users (10,000)", "BM_UsersOurs", "BM_UsersQJsonDocument");
        ratio("fees (10,000)", "BM_FeesOurs", "BM_FeesQJsonDocument");
    }

private:
    void ratio(const char* what, const std::string& ours, const std::string& qt) {
        // A filter may leave out one or both of a pair, and then no ratio is printed. Checking
        // first also keeps operator[] below from inserting a zero to divide by.
        if (!medians_.count(ours) || !medians_.count(qt)) return;
        // Below 1 means the client's reader is faster: 10 ms against 20 ms prints 0.50x.
        std::printf("%s: ours %.2f ms, QJsonDocument %.2f ms, ratio %.2fx\n", what, medians_[ours], medians_[qt],
                    medians_[ours] / medians_[qt]);
    }
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before BM_SequentialGets runs its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Passed in place of the default console reporter; without it the medians are printed but not
    // the ratios.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
