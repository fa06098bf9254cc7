// Long lists from the server: the ERP's students, the admin users and the
// marketplace at 1,000, 10,000 and 100,000 rows, each beside a plain
// QListView over the same rows (the same reply parsed, one line of text a
// row), offscreen, against the loopback test backend run in a child process
// (its work and memory are not counted). For each:
//   - reply to first paint: from the page's start to its rows painted, less
//     the time the same reply takes to arrive on its own (fetched bare);
//   - the longest step while scrolling to the end: page steps over the first
//     and last stretch and leaps between them (the admin table: next page);
//     wall time and the UI thread's own CPU time;
//   - the longest step while searching: typing a name into the search (admin
//     users), choosing the "Free" chip (marketplace); the ERP list has none;
//   - the peak resident memory added (VmHWM after clearing it, less VmRSS before).
// Printed, not asserted.
//
//   quorvin_lists_bench [rows ...]   (other sizes)
//   QUORVIN_LISTS=erp|admin|market   (one list only, for a profiler)

#include "bench_support.h"
#include "core/app/quorvin_app.h"
#include "core/app/startup.h"
#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/storage/preference_store.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/lazy_column.h"
#include "core/ui/tappable.h"
#include "features/admin/presentation/pages/admin_users_page.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "features/dashboard/presentation/widgets/dash_lazy_grid.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/marketplace/presentation/pages/marketplace_page.h"
#include "features/school/presentation/pages/school_erp_page.h"
#include "support/test_backend.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using quorvin::test::BackendJson;
using quorvin::test::PathArgs;
using quorvin::test::RecordedRequest;
using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

// Pads to six digits, so padded(42) is "000042" and one full name matches exactly one row in a
// search. Longer numbers stay as they are: without the size check, 6 - s.size() would wrap round
// as an unsigned value.
std::string padded(int i) {
    std::string s = std::to_string(i);
    return std::string(s.size() < 6 ? 6 - s.size() : 0, '0') + s;
}

// Every eleventh student is "graduated", the others "enrolled". Grades cycle through B1 to B9: i =
// 8 gives B9, i = 9 gives B1 again.
BackendJson students(int n) {
    BackendJson list = BackendJson::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i}, {"name", "Student " + padded(i)}, {"admission_no", "QV-" + std::to_string(i)},
                        {"grade", "B" + std::to_string(1 + i % 9)}, {"status", i % 11 ? "enrolled" : "graduated"}});
    return {{"students", list}};
}

// Role and status cycle together with i % 5, so row 3 is a suspended school_admin and row 4 a
// banned admin. Months stay within 01 to 09 and days within 10 to 19, which keeps created_at a
// valid date: i = 9 gives 2024-01-19.
BackendJson users(int n) {
    static const char* roles[] = {"teacher", "student", "parent", "school_admin", "admin"};
    static const char* statuses[] = {"active", "active", "active", "suspended", "banned"};
    BackendJson list = BackendJson::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i},
                        {"name", "User " + padded(i)},
                        {"email", "user" + std::to_string(i) + "@school.test"},
                        {"role", roles[i % 5]},
                        {"status", statuses[i % 5]},
                        {"created_at", "2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + "T08:30:00Z"}});
    // Three of the five status slots are active, so for n = 1000 the counts are 600, 200 and 200.
    // They equal the rows above exactly when n is a multiple of five.
    return {{"users", list}, {"counts", {{"total", n}, {"active", n * 3 / 5}, {"suspended", n / 5}, {"banned", n / 5}}}};
}

// Every third resource is free, with price_cents and is_free kept in agreement. For n = 1000 that
// leaves 333 rows behind the "Free" filter.
BackendJson resources(int n) {
    static const char* types[] = {"worksheet", "slides", "quiz", "poster"};
    BackendJson list = BackendJson::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"slug", "resource-" + std::to_string(i)}, {"title", "Resource " + padded(i)},
                        {"type", types[i % 4]},       {"price_cents", i % 3 ? 499 : 0},
                        {"is_free", i % 3 == 0},      {"seller", "Ama Mensah"},
                        {"rating_avg", 4.5},          {"rating_count", i % 40},
                        {"sales_count", i % 300}});
    return {{"resources", list}};
}

// The backend: every list at the size last set by POST /bench/size, made
// once per size and kept.
[[noreturn]] void serve(int portPipe) {
    // Ends this process when the bench goes away, even by a crash, so that no backend is left
    // running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // QCoreApplication keeps references to argc and argv, so both must live as long as app does;
    // here they are locals of a function that never returns.
    int argc = 1;
    char name[] = "backend";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestBackend backend;
    int size = 1000;
    // Keyed by list and size, so going back to an earlier size finds its reply still made.
    std::map<std::pair<std::string, int>, QByteArray> made;
    // The handler copies kind and make, which end with this call, but refers to size and made,
    // which last as long as serve(). It reads size when a request comes in, so one registration
    // serves whatever size was posted last.
    auto list = [&](const std::string& kind, BackendJson (*make)(int)) {
        return [&, kind, make](const RecordedRequest&, const PathArgs&) {
            QByteArray& body = made[{kind, size}];
            // Empty means not made yet: a made body holds at least the outer JSON object. Keeping
            // the finished bytes spares later requests the cost of building and dumping the rows
            // again.
            if (body.isEmpty()) body = QByteArray::fromStdString(make(size).dump());
            return Reply::raw(200, "application/json", body);
        };
    };
    // A body that gives no JSON, or has no "n", sets the size back to 1000.
    backend.on("POST", "/bench/size", [&](const RecordedRequest& r, const PathArgs&) {
        size = r.json().value_or(BackendJson::object()).value("n", 1000);
        return Reply::json(BackendJson::object());
    });
    backend.on("GET", "/school/students", list("students", &students));
    backend.on("GET", "/admin/users", list("users", &users));
    backend.on("GET", "/marketplace", list("resources", &resources));
    // The remaining replies are fixed and tiny, so only the three lists above grow with the size.
    backend.reply("GET", "/school/dashboard",
                  Reply::json({{"students_total", 2}, {"students_enrolled", 2}, {"fees_collected_cents", 0},
                               {"fees_outstanding_cents", 0}, {"by_grade", {{"B4", 1}}}}));
    backend.reply("GET", "/school/fees", Reply::json({{"invoices", BackendJson::array()}}));
    backend.reply("GET", "/school/attendance", Reply::json({{"students", BackendJson::array()}}));
    backend.reply("GET", "/school/exams", Reply::json({{"results", BackendJson::array()}}));
    backend.reply("GET", "/school/staff", Reply::json({{"staff", BackendJson::array()}}));
    backend.reply("GET", "/school/payroll", Reply::json({{"payslips", BackendJson::array()}}));
    backend.reply("GET", "/me/dashboard", Reply::json({{"stats", BackendJson::array()}}));
    bench::serveOn(app, backend, portPipe);
}


// Reports nothing when the time runs out, so callers that need to know look at the state again
// afterwards.
void waitUntil(const std::function<bool()>& done, int ms = 120000) { bench::waitUntil(done, ms); }

// The condition is never true, so this handles events for the full time. Deferred deletions are
// then sent by hand, so that objects given to deleteLater() are gone before the next measurement
// begins.
void settle(int ms = 100) {
    waitUntil([] { return false; }, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class T>
T* named(QWidget* root, const QString& name) {
    // Hidden widgets are passed over, so a control on a page or tab not shown is not found. The
    // first match in child order wins.
    for (T* w : root->findChildren<T*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (a && a->text(QAccessible::Name) == name && w->isVisible()) return w;
    }
    return nullptr;
}

// The visible vertical scroll bar with the longest range.
QScrollBar* longestBar(QWidget* root) {
    // Only a strictly longer range replaces the best so far, so the first of two equal bars is
    // kept. Stays null when no scroll area is visible.
    QScrollBar* best = nullptr;
    for (auto* area : root->findChildren<QAbstractScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        if (area->isVisible() && (!best || bar->maximum() > best->maximum())) best = bar;
    }
    return best;
}

// The longest of a series of steps, each handled and painted before the next.
struct Steps {
    // The two maxima are kept apart and may come from different steps: steps of 10 ms wall with 4
    // ms CPU and 8 ms wall with 7 ms CPU give 10 and 7.
    double wall = 0, cpu = 0;
    int count = 0;
    void run(QWidget& window, const std::function<void()>& step) {
        bench::Stopwatch w;
        step();
        // Work the step merely posted, such as layout requests, is handled inside the measured
        // time. repaint() then paints at once, where update() would leave the painting to a later
        // step.
        QCoreApplication::processEvents();
        window.repaint();
        const bench::Sample s = w.now();
        wall = std::max(wall, s.wall);
        cpu = std::max(cpu, s.cpu);
        ++count;
    }
};

// Page steps over the first and the last stretch, leaps between them.
void scrollToEnd(QWidget& window, QScrollBar* bar, Steps& steps) {
    // Without a bar the figures stay at zero with a step count of 0.
    if (!bar) return;
    // At least 1, so the page loops move on even if the bar has no page step.
    const int page = std::max(1, bar->pageStep());
    for (int i = 0; i < 60 && bar->value() < bar->maximum(); ++i)
        steps.run(window, [&] { bar->setValue(bar->value() + page); });
    // Leaps to a quarter, half and three quarters of the range, then to 60 pages before the end.
    // With a maximum of 1,000,000 and a page of 800 these are 250,000, 500,000, 750,000 and
    // 952,000. The maximum is read anew for each leap, as it may change while rows are laid out.
    for (int q = 1; q <= 4; ++q) {
        const int max = bar->maximum();
        // Multiplied in 64 bits, since max * 4 no longer fits an int above 536,870,911. On a list
        // shorter than 60 pages the last target is negative and setValue() clamps it to the bar's
        // minimum.
        steps.run(window, [&] { bar->setValue(int(qint64(max) * q / 4) - page * 60 * (q == 4)); });
    }
    // Ten steps more than the 60 pages left by the last leap, so the end is still reached if the
    // range grows a little on the way.
    for (int i = 0; i < 70 && bar->value() < bar->maximum(); ++i)
        steps.run(window, [&] { bar->setValue(bar->value() + page); });
}

void type(QWidget& window, QLineEdit* field, const QString& text, Steps& steps) {
    // Done before the first step, so the cost of taking focus is not measured.
    field->setFocus();
    for (QChar c : text)
        steps.run(window, [&] {
            // A line edit inserts the event's text, so the key code can stay 0. One character is
            // one step: "User 000500" makes 11.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        });
}

struct Figures {
    // Stays -1 when a run gives up before its first paint.
    double firstPaintMs = -1;
    Steps scroll, search;
    double addedMiB = 0;
    bool shown = false;
};

// One window and one network manager serve all runs. A run adds its page or view to box, measures
// it and deletes it again, so the next one starts with an empty layout.
struct Bench {
    QUrl base;
    QNetworkAccessManager net;
    QWidget window;
    QVBoxLayout* box = nullptr;

    void setSize(int n) {
        // Joined as text because resolving "/bench/size" against base as a URL would drop its
        // "/api" path.
        QNetworkRequest r(QUrl(base.toString() + QStringLiteral("/bench/size")));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = net.post(r, QByteArray::fromStdString(BackendJson{{"n", n}}.dump()));
        waitUntil([&] { return reply->isFinished(); }, 30000);
        reply->deleteLater();
        // The POST must have finished first, or the backend could still make these lists at the
        // previous size.
        fetch("/admin/users");  // each list made once, before it is timed
        fetch("/school/students");
        fetch("/marketplace");
    }
    // The reply's bytes and how long they take to arrive (median of three).
    std::pair<QByteArray, double> fetch(const QString& path) {
        // With the median, one slow reply out of three does not shift the figure that the pages'
        // times are reduced by.
        std::vector<double> times;
        QByteArray body;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            QNetworkReply* reply = net.get(QNetworkRequest(QUrl(base.toString() + path)));
            waitUntil([&] { return reply->isFinished(); }, 60000);
            // Taken before readAll(), so copying the bytes out is not part of the arrival time.
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            body = reply->readAll();
            reply->deleteLater();
        }
        return {body, bench::median(times)};
    }
    void clear(QWidget* page) {
        // Deleting a widget also takes it out of its layout, so box needs no call of its own.
        delete page;
        settle();
    }
};

Figures adminUsers(Bench& b, int n, double arriveMs) {
    Figures f;
    settle();
    // Made after settle() and before the page, so leftovers of the previous run are gone and
    // everything the page allocates counts.
    const bench::PeakMemory memory;
    bench::Stopwatch open;
    auto* page = new AdminUsersPage;
    b.box->addWidget(page);
    waitUntil([&] { return page->table() != nullptr; });
    b.window.repaint();
    // Leaves the client's own share: 250 ms to the painted table with a reply that takes 90 ms on
    // its own gives 160 ms.
    f.firstPaintMs = open.now().wall - arriveMs;
    AdminTable* table = page->table();
    // Found as a screen reader finds them: the footer, the page step, the search.
    const QString footer = QStringLiteral("Showing 1\u2013%1 of %2").arg(std::min(n, AdminTable::pageSize)).arg(n);
    f.shown = table && named<QWidget>(page, footer) != nullptr;
    auto* next = named<ui::Tappable>(page, QStringLiteral("Next page"));
    auto* search = named<QLineEdit>(page, QStringLiteral("Search name, email..."));
    // If one of the three is missing, both series keep a step count of 0. The pointers are looked
    // up once, so the page has to keep the button and the search field alive while the table
    // changes.
    if (table && next && search) {
        scrollToEnd(b.window, longestBar(page), f.scroll);
        for (int i = 0; i < 100; ++i) f.scroll.run(b.window, [&] { next->activate(); });
        // The name from the middle of the list: for n = 1000 this types "User 000500".
        type(b.window, search, QString::fromStdString("User " + padded(n / 2)), f.search);
    }
    f.addedMiB = memory.addedMiB();
    b.clear(page);
    return f;
}

// The row count tells the students' column from other lazy columns on the page, so n must be the
// size the backend serves.
ui::LazyColumn* shownColumn(QWidget* root, int n) {
    for (auto* c : root->findChildren<ui::LazyColumn*>())
        if (c->isVisible() && c->count() == n) return c;
    return nullptr;
}

Figures erpStudents(Bench& b, int n, double arriveMs) {
    Figures f;
    settle();
    const bench::PeakMemory memory;
    bench::Stopwatch open;
    auto* page = new SchoolErpPage;
    b.box->addWidget(page);
    waitUntil([&] { return !page->isLoading(); });
    // First of two timed parts. The pause that follows lets the page come to rest and is counted
    // in neither.
    const double loaded = open.now().wall;
    settle(50);
    auto* tab = named<ui::Tappable>(page, QStringLiteral("Students"));
    if (!tab) return f;
    bench::Stopwatch toTab;
    tab->activate();
    waitUntil([&] { return shownColumn(page, n) != nullptr; }, 60000);
    b.window.repaint();
    // Loading less the students' arrival, plus opening the tab: 300 - 90 + 40 gives 250 ms. Only
    // the students' reply is taken off; the page's small replies stay in.
    f.firstPaintMs = loaded - arriveMs + toTab.now().wall;
    // Asked again because the wait above may have ended by its time limit.
    f.shown = shownColumn(page, n) != nullptr;
    scrollToEnd(b.window, page->scaffold()->findChild<QScrollArea*>()->verticalScrollBar(), f.scroll);
    f.addedMiB = memory.addedMiB();
    b.clear(page);
    return f;
}

DashLazyGrid* shownGrid(QWidget* root) {
    for (auto* g : root->findChildren<DashLazyGrid*>())
        if (g->isVisible()) return g;
    return nullptr;
}

Figures marketplace(Bench& b, int n, double arriveMs) {
    Figures f;
    settle();
    const bench::PeakMemory memory;
    bench::Stopwatch open;
    auto* page = new MarketplacePage;
    b.box->addWidget(page);
    waitUntil([&] { return shownGrid(page) != nullptr; });
    b.window.repaint();
    f.firstPaintMs = open.now().wall - arriveMs;
    // A visible grid is not enough: it has to hold all n rows.
    f.shown = shownGrid(page) && shownGrid(page)->count() == n;
    scrollToEnd(b.window, longestBar(page), f.scroll);
    // The one filter of the list: the "Free" chip reads the list again and keeps the free ones.
    if (auto* chip = named<ui::Tappable>(page, QStringLiteral("Free"))) {
        // Remembered so that the loop below can tell the filtered grid from the one already on
        // screen.
        DashLazyGrid* old = shownGrid(page);
        f.search.run(b.window, [&] { chip->activate(); });
        // Every turn is a step of its own, so the UI thread's work on the reply and the new grid
        // enters the longest step. The step count therefore varies with how long the reply takes.
        // The limit of 2000 ends the loop if no other grid appears.
        for (int i = 0; i < 2000 && (shownGrid(page) == old || !shownGrid(page)); ++i)
            f.search.run(b.window, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5); });
    }
    f.addedMiB = memory.addedMiB();
    b.clear(page);
    return f;
}

// The limit: the same reply parsed on the UI thread into one line a row
// under a QListView; searching filters it with a QSortFilterProxyModel.
Figures plainList(Bench& b, const QByteArray& body, const char* key, const std::vector<const char*>& fields,
                  const QString& query) {
    Figures f;
    settle();
    const bench::PeakMemory memory;
    bench::Stopwatch open;
    QStringList lines;
    {
        // Lives only in this block, so the parsed tree is freed before the model and view are
        // built.
        const std::optional<Json> json = parseJson(body);
        if (json && json->contains(key)) {
            const Json& list = (*json)[key];
            lines.reserve(qsizetype(list.size()));
            for (const Json& row : list) {
                QStringList parts;
                // A row without the field adds an empty part, so the line keeps its number of
                // parts.
                for (const char* field : fields) parts << textOf(row.value(field, Json("")));
                lines << parts.join(QStringLiteral(" \u00b7 "));
            }
        }
    }
    auto* model = new QStringListModel(lines);
    // A child of the model, so deleting the model below deletes the proxy too.
    auto* proxy = new QSortFilterProxyModel(model);
    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto* view = new QListView;
    // Lets the view take one item's size for all of them instead of asking for the size of every
    // row.
    view->setUniformItemSizes(true);
    view->setModel(proxy);
    b.box->addWidget(view);
    view->show();
    b.window.repaint();
    // Nothing to take off here: the reply is already in memory when the clock starts.
    f.firstPaintMs = open.now().wall;
    f.shown = proxy->rowCount() == lines.size();
    scrollToEnd(b.window, view->verticalScrollBar(), f.scroll);
    QString typed;
    for (QChar c : query)
        f.search.run(b.window, [&] {
            // Filters by the growing text, as typing would: "U", "Us", "Use" and so on. The early
            // prefixes match every row, as all names start alike; the full name leaves one.
            typed += c;
            proxy->setFilterFixedString(typed);
        });
    f.addedMiB = memory.addedMiB();
    // The view goes before the model it shows.
    delete view;
    delete model;
    settle();
    return f;
}

void print(const char* list, int n, const char* what, const Figures& f, bool searches) {
    std::printf("%-16s %7d  %-10s first paint %8.1f ms  scroll %7.1f ms (cpu %7.1f, %3d steps)  ", list, n, what,
                f.firstPaintMs, f.scroll.wall, f.scroll.cpu, f.scroll.count);
    // Lists without a search get a dash, so that their zero figures are not read as a result.
    if (searches) std::printf("search %7.1f ms (cpu %7.1f, %3d steps)  ", f.search.wall, f.search.cpu, f.search.count);
    else std::printf("search %30s  ", "-");
    std::printf("peak RSS +%7.1f MiB%s\n", f.addedMiB, f.shown ? "" : "  [rows not shown]");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Forked before QApplication exists, so the child sets up its own Qt application and inherits
    // nothing of this one's.
    const bench::ForkedBackend backend(serve, "quorvin_lists_bench");
    if (!backend.port()) return 1;
    const quint16 port = backend.port();

    // Must be set before QApplication is constructed, which picks the platform plugin and scaling
    // then. Values from the caller's environment are overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qInstallMessageHandler(bench::quiet);
    QApplication app(argc, argv);
    growHeapsInLargeSteps();  // as the client does
    std::vector<int> sizes;
    // QApplication has already removed the options it knows from argv, so the rest are taken as
    // row counts.
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    // Declared before scope, so the folder is removed only after scope has gone. A fresh folder
    // also keeps the user's own preferences out of the figures.
    QTemporaryDir dir;
    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    scope.provide(std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini"))));
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));
    scope.provide(std::make_shared<ApiClient>(base));
    ThemeCubit::instance().setLightMode();
    // Animations would spread a change over timed frames, outside the step that caused it.
    ThemeController::instance().setAnimationsEnabled(false);

    // Declared after app and scope, so the window is destroyed before both.
    Bench b;
    b.base = base;
    b.box = new QVBoxLayout(&b.window);
    b.box->setContentsMargins(0, 0, 0, 0);
    // Fixed, since the window's size decides how many rows are painted and how far a page step
    // goes.
    b.window.resize(1280, 860);
    b.window.show();
    settle(300);

    std::printf("offscreen, 1280x860; steps are handled and painted one by one; wall time (UI-thread CPU)\n");
    const QByteArray only = qgetenv("QUORVIN_LISTS");
    // Unset or empty runs all three lists; a name that matches none runs nothing.
    auto runs = [&](const char* list) { return only.isEmpty() || only == list; };
    for (int n : sizes) {
        // Comes before any fetch in this round, because the backend answers with the size it was
        // last given.
        b.setSize(n);
        if (runs("erp")) {
            const auto [body, arrive] = b.fetch(QStringLiteral("/school/students"));
            print("ERP students", n, "client", erpStudents(b, n, arrive), false);
            print("ERP students", n, "QListView",
                  plainList(b, body, "students", {"name", "admission_no", "grade", "status"}, {}), false);
        }
        if (runs("admin")) {
            const auto [body, arrive] = b.fetch(QStringLiteral("/admin/users"));
            // The same text that adminUsers() types, so both rows of the output search for the
            // same user.
            const QString query = QString::fromStdString("User " + padded(n / 2));
            print("admin users", n, "client", adminUsers(b, n, arrive), true);
            print("admin users", n, "QListView",
                  plainList(b, body, "users", {"name", "email", "role", "status", "created_at"}, query), true);
        }
        if (runs("market")) {
            const auto [body, arrive] = b.fetch(QStringLiteral("/marketplace"));
            print("marketplace", n, "client", marketplace(b, n, arrive), true);
            // Filters by a typed title, whereas the client row above times the "Free" chip, so the
            // two search figures measure different actions.
            print("marketplace", n, "QListView",
                  plainList(b, body, "resources", {"title", "type", "price_cents", "seller"},
                            QString::fromStdString("Resource " + padded(n / 2))),
                  true);
        }
    }
    return 0;
}
