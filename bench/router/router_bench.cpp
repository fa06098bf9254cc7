// Times, offscreen at 1440 × 900 with device pixel ratio 1, fonts warm and
// transitions off:
//  - from go() to the first completed paint of the window when switching
//    between two shell children;
//  - from go() into the shell to its first completed paint, for each role
//    (the shell and its page built, laid out and painted).
// Median of 50 after 5 warm-ups, as wall time and as the CPU time of the UI
// thread (the steadier figure on a busy machine); measured, not asserted.
//
// Then, with transitions and the shell's animations on:
//  - click: a click on a teacher's sidebar entry as a user makes it, until
//    the last frame its transition and the new page's own animations paint:
//    the UI thread's CPU time, the CPU time of all threads until the click
//    has settled, the frames painted, the frames that repainted
//    (nearly) the whole window, and the window areas painted in all (a paint
//    of a parent and of its child over it counts twice). Median of 20 after
//    3 warm-ups.
//  - resize: the width swept from 420 to 1920 px in 40 px steps (height 900)
//    on the admin users page and the school ERP page, filled from the sandbox
//    backend (run in a child process), beside an empty window doing the
//    same: the UI thread's CPU time per new width (resize, layout, paint).
//    Median over the sweep and its total, of 3 sweeps after one warm-up.
//
//   quorvin_router_bench [switch|enter|click|resize]   (one part only)
//
// BENCH_RESIZES=1 names, for each width of the sweep, the widgets resized or
// asked to lay out more than once.
#include "bench_support.h"
#include "core/network/api_client.h"
#include "core/responsive/responsive_scaffold.h"
#include "core/responsive/shell_parts.h"
#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/services/auth_service.h"
#include "core/storage/credential_store.h"
#include "core/storage/token_store.h"
#include "core/session/session_cubit.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "sandbox/sandbox.h"
#include "support/test_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int warmUps = 5;
constexpr int kRuns = 50;

// CPU time of every thread of the process: Qt's painting hands large
// blends to a thread pool, which the UI thread's figure does not show.
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
    double median, min, p90, cpu;
};

Figures figures(std::vector<bench::Sample> samples) {
    std::vector<double> v, cpu;
    for (const bench::Sample& s : samples) {
        v.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {bench::median(v), v.front(), v[std::min(n - 1, size_t(double(n) * 0.9))], bench::median(cpu)};
}

// Counts the window's update requests: the event loop's paint of a frame.
class FrameCounter final : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest) ++frames;
        return false;
    }
};

FrameCounter frameCounter;

// go(), then what the event loop does before the frame: deferred shows and
// layout requests, then the update request that paints and flushes what
// changed (one synchronous repaint of the window if nothing asked for one).
bench::Sample timeGo(QWidget& window, const QString& path) {
    const bench::Stopwatch t;
    const int framesBefore = frameCounter.frames;
    Router::instance().go(path);
    const double go = t.now().wall;
    QCoreApplication::sendPostedEvents();
    const double posted = t.now().wall;
    if (frameCounter.frames == framesBefore) window.repaint();
    const bench::Sample s = t.now();
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr, "%s go %.2f posted %.2f paint %.2f cpu %.2f\n", qPrintable(path), go, posted, s.wall, s.cpu);
    // The pages that were left are deleted outside the measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return s;
}

void signIn(UserRole role) {
    AppUser::Fields f;
    f.role = role;
    f.name = QStringLiteral("Bench User");
    f.email = QStringLiteral("bench@example.com");
    f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
    SessionCubit::instance().emit(AppUser(f));
}

void print(const char* what, const Figures& f) {
    std::printf("%-56s median %6.2f ms   min %6.2f   p90 %6.2f   cpu %6.2f\n", what, f.median, f.min, f.p90, f.cpu);
}

// What one window paints, frame by frame: a frame is one update request of
// the window with the paints it delivers.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QWidget* window) : window_(window) {}
    int frames = 0;
    int fullFrames = 0;       // frames whose painted region covers >= 95 % of the window
    double areas = 0;         // painted area summed over all paints, in windows
    double lastPaintCpu = 0;  // UI-thread CPU time when the last paint ended
    qint64 lastPaintAt = 0;   // wall time of the last paint, ms
    QElapsedTimer clock;

    void reset() {
        closeFrame();
        frames = fullFrames = 0;
        areas = 0;
        lastPaintCpu = startCpu_ = bench::threadCpuMs();
        clock.start();
        lastPaintAt = 0;
    }
    void closeFrame() {
        if (!open_) return;
        open_ = false;
        if (trace_) {
            // The UI thread's time from this frame's start to the next one's.
            const double now = bench::threadCpuMs();
            std::fprintf(stderr, "  frame %d cpu %.2f ms\n", frames + 1, now - frameStartCpu_);
        }
        ++frames;
        if (area(frame_) >= 0.95 * double(window_->width()) * window_->height()) ++fullFrames;
        frame_ = QRegion();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window_ && e->type() == QEvent::UpdateRequest) {
            closeFrame();
            open_ = true;
            frameStartCpu_ = bench::threadCpuMs();
        } else if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->window() == window_) {
                const QRegion r = static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window_, QPoint(0, 0)));
                frame_ += r;
                areas += area(r) / (double(window_->width()) * window_->height());
                if (trace_) {
                    const QRect b = r.boundingRect();
                    std::fprintf(stderr, "  frame %d paint %s%s%s %dx%d+%d+%d\n", frames + 1, w->metaObject()->className(),
                                 w->objectName().isEmpty() ? "" : " ", qPrintable(w->objectName()), b.width(), b.height(),
                                 b.x(), b.y());
                }
                if (!open_) {  // a paint outside an update request (an expose, a picture)
                    open_ = true;
                    frameStartCpu_ = startCpu_;
                }
                lastPaintCpu = bench::threadCpuMs();
                lastPaintAt = clock.isValid() ? clock.elapsed() : 0;
            }
        }
        return false;
    }

private:
    static double area(const QRegion& r) {
        double a = 0;
        for (const QRect& rect : r) a += double(rect.width()) * rect.height();
        return a;
    }
    QWidget* window_;
    QRegion frame_;
    bool open_ = false;
    double startCpu_ = 0, frameStartCpu_ = 0;
    // Each paint of a frame, named: where a full-window frame comes from.
    const bool trace_ = qEnvironmentVariableIsSet("BENCH_PAINTS");
};

// Runs the event loop until nothing has painted for `quietMs` (at most `capMs`).
void settle(PaintLog& log, int quietMs, int capMs) {
    QElapsedTimer t;
    t.start();
    qint64 lastSeen = -1;
    int paintsSeen = -1;
    QElapsedTimer quiet;
    quiet.start();
    // The loop sleeps until an event comes, and a timer's tick lets it look
    // at the time: a loop that polls would spend the UI thread's CPU time it
    // measures.
    QTimer tick;
    tick.start(5);
    while (t.elapsed() < capMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int paints = log.frames;
        if (paints != paintsSeen || log.lastPaintAt != lastSeen) {
            paintsSeen = paints;
            lastSeen = log.lastPaintAt;
            quiet.restart();
        }
        if (!Router::instance().isTransitioning() && quiet.elapsed() >= quietMs) break;
    }
    log.closeFrame();
}

void click(QWidget* w) {
    const QPoint c = w->rect().center();
    const QPoint g = w->mapToGlobal(c);
    QMouseEvent press(QEvent::MouseButtonPress, c, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, c, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

shell::SidebarItem* sidebarEntry(const QString& label) {
    auto* scaffold = qobject_cast<ResponsiveScaffold*>(Router::instance().shell());
    if (!scaffold || !scaffold->sidebar()) return nullptr;
    for (shell::SidebarItem* item : scaffold->sidebar()->items())
        if (item->nav().label == label) return item;
    return nullptr;
}

// The sandbox backend in a child process; its port, 0 if it did not start.
quint16 startSandbox() {
    int ends[2];
    if (pipe(ends) != 0) return 0;
    const pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        close(ends[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int argc = 1;
        char name[] = "sandbox";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        quorvin::test::TestBackend server;
        sandbox::Sandbox sb(server);
        sandbox::installAllRoutes(sb);
        const quint16 port = server.isListening() ? server.port() : 0;
        if (write(ends[1], &port, sizeof port) != ssize_t(sizeof port)) _exit(1);
        close(ends[1]);
        _exit(port ? app.exec() : 1);
    }
    close(ends[1]);
    quint16 port = 0;
    if (read(ends[0], &port, sizeof port) != ssize_t(sizeof port)) port = 0;
    close(ends[0]);
    return port;
}

// The sign-in is kept in memory: the benchmark needs no system keyring.
class MemoryStore final : public CredentialStore {
public:
    void read(const QString& key, QObject*, Callback<std::optional<QString>> done) override {
        done(values_.contains(key) ? std::optional<QString>(values_.value(key)) : std::nullopt);
    }
    void write(const QString& key, const QString& value, QObject*, Callback<Unit> done) override {
        values_.insert(key, value);
        done(Unit{});
    }
    void remove(const QString& key, QObject*, Callback<Unit> done) override {
        values_.remove(key);
        done(Unit{});
    }
    QString name() const override { return QStringLiteral("memory"); }

private:
    QHash<QString, QString> values_;
};

bool signInToSandbox(const QString& email) {
    bool done = false, ok = false;
    QObject context;
    AuthService().login(email, sandbox::kDemoPassword, &context, [&](Result<AppUser> r) {
        done = true;
        ok = r.ok();
        if (ok) SessionCubit::instance().emit(std::make_shared<const AppUser>(r.value()));
    });
    bench::waitUntil([&] { return done; }, 10000);
    return ok;
}

// The resizes and layout requests of each widget of one window while it
// takes one width: what a widget placed more than once per width costs.
class ResizeTrace final : public QObject {
public:
    explicit ResizeTrace(QWidget* window) : window_(window) {}
    std::map<QObject*, std::pair<int, int>> counts;  // resizes, layout requests

    void print(int width) const {
        for (const auto& [o, n] : counts) {
            if (n.first <= 1 && n.second <= 1) continue;
            QStringList chain;
            for (auto* p = static_cast<QWidget*>(o); p && chain.size() < 6; p = p->parentWidget())
                chain << QString::fromLatin1(p->metaObject()->className());
            std::fprintf(stderr, "  %d px: %d resizes, %d layout requests: %s\n", width, n.first, n.second,
                         qPrintable(chain.join(QStringLiteral(" < "))));
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == window_)
            ++(e->type() == QEvent::Resize ? counts[o].first : counts[o].second);
        return false;
    }

private:
    QWidget* window_;
};

// UI-thread CPU time of each width of one sweep.
std::vector<double> sweep(QWidget& window) {
    std::vector<double> cpu;
    const bool trace = qEnvironmentVariableIsSet("BENCH_RESIZES");
    for (int w = 420; w <= 1920; w += 40) {
        const int before = frameCounter.frames;
        ResizeTrace log(&window);
        if (trace) qApp->installEventFilter(&log);
        const bench::Stopwatch t;
        window.resize(w, 900);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (frameCounter.frames == before) window.repaint();
        cpu.push_back(t.now().cpu);
        if (trace) {
            qApp->removeEventFilter(&log);
            log.print(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cpu;
}

void printSweep(const char* what, QWidget& window) {
    sweep(window);  // warm-up
    std::vector<double> all;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<double> one = sweep(window);
        all.insert(all.end(), one.begin(), one.end());
        for (double c : one) total += c;
    }
    std::sort(all.begin(), all.end());
    std::printf("%-56s cpu per width median %6.2f ms   p90 %6.2f   sweep total %7.1f ms (%zu widths)\n", what,
                bench::median(all), all[std::min(all.size() - 1, size_t(double(all.size()) * 0.9))], total / 3,
                all.size() / 3);
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray part = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // Before any thread exists: the child that serves the sandbox is forked.
    const quint16 sandboxPort = part.isEmpty() || part == "resize" ? startSandbox() : 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    qInstallMessageHandler(bench::quiet);
    QApplication app(argc, argv);
    auto runs = [&part](const char* name) { return part.isEmpty() || part == name; };

    QWidget window;
    window.installEventFilter(&frameCounter);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createAppRoot(&window));
    Router::instance().setTransitionsEnabled(false);
    shell::setAnimationsEnabled(false);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();
    std::printf("platform %s, window %dx%d, device pixel ratio %.1f, %d runs after %d warm-ups\n",
                qPrintable(QGuiApplication::platformName()), window.width(), window.height(),
                window.devicePixelRatioF(), kRuns, warmUps);

    if (runs("switch")) {
        // Switching between two shell children (the teacher's, with the copilot panel).
        signIn(UserRole::teacher);
        timeGo(window, QStringLiteral("/teacher"));
        // Back and forth between two locations, after the warm-ups.
        auto alternate = [&](const QString& a, const QString& b) {
            std::vector<bench::Sample> samples;
            for (int i = 0; i < warmUps + kRuns; ++i) {
                const bench::Sample s = timeGo(window, i % 2 ? b : a);
                if (i >= warmUps) samples.push_back(s);
            }
            return samples;
        };
        print("go() to paint, /classes <-> /students", figures(alternate(QStringLiteral("/classes"), QStringLiteral("/students"))));
        // The same between the teacher's dashboard and a plain page.
        print("go() to paint, /teacher <-> /classes", figures(alternate(QStringLiteral("/teacher"), QStringLiteral("/classes"))));
    }

    if (runs("enter")) {
        // Entering the shell, for each role, from a stand-alone page: the shell
        // around a plain page ("/help"), then around the role's home.
        for (const QString& target : {QStringLiteral("/help"), QString()}) {
            for (UserRole role : allUserRoles) {
                signIn(role);
                const QString path = target.isEmpty() ? homeRouteForRole(role) : target;
                std::vector<bench::Sample> builds;
                for (int i = 0; i < warmUps + kRuns; ++i) {
                    timeGo(window, QStringLiteral("/offline"));
                    const bench::Sample s = timeGo(window, path);
                    if (i >= warmUps) builds.push_back(s);
                }
                const QString what = QStringLiteral("shell for %1, go(%2) to paint").arg(userRoleName(role), path);
                print(qPrintable(what), figures(builds));
            }
        }
    }

    if (runs("click")) {
        Router::instance().setTransitionsEnabled(true);
        shell::setAnimationsEnabled(true);
        signIn(UserRole::teacher);
        timeGo(window, QStringLiteral("/teacher"));
        PaintLog log(&window);
        qApp->installEventFilter(&log);
        auto clicks = [&](const QString& a, const QString& b) {
            std::vector<double> cpu, all, frames, full, areas, wall;
            for (int i = 0; i < 3 + 20; ++i) {
                shell::SidebarItem* entry = sidebarEntry(i % 2 ? b : a);
                if (!entry) {
                    std::fprintf(stderr, "no sidebar entry\n");
                    return;
                }
                settle(log, 100, 2000);
                log.reset();
                const bench::Stopwatch t;
                const double allBefore = processCpuMs();
                click(entry);
                settle(log, 250, 4000);
                const double allCpu = processCpuMs() - allBefore;
                if (qEnvironmentVariableIsSet("BENCH_PHASES"))
                    std::fprintf(stderr, "click %d: frames %d, last paint at %lld ms, settled at %.0f ms, transitioning %d\n", i,
                                 log.frames, log.lastPaintAt, t.now().wall, int(Router::instance().isTransitioning()));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (i < 3) continue;
                cpu.push_back(log.lastPaintCpu - (bench::threadCpuMs() - t.now().cpu));
                all.push_back(allCpu);
                wall.push_back(double(log.lastPaintAt));
                frames.push_back(log.frames);
                full.push_back(log.fullFrames);
                areas.push_back(log.areas);
            }
            std::printf("click %-12s <-> %-12s cpu median %6.2f ms   all threads %6.2f ms   frames %4.0f   "
                        "full-window frames %4.0f   windows painted %5.1f   last paint at %5.0f ms\n",
                        qPrintable(a), qPrintable(b), bench::median(cpu), bench::median(all), bench::median(frames),
                        bench::median(full),
                        bench::median(areas), bench::median(wall));
        };
        clicks(QStringLiteral("Classes"), QStringLiteral("Students"));
        clicks(QStringLiteral("Dashboard"), QStringLiteral("Classes"));
        clicks(QStringLiteral("Dashboard"), QStringLiteral("Marketplace"));
        qApp->removeEventFilter(&log);
        Router::instance().setTransitionsEnabled(false);
        shell::setAnimationsEnabled(false);
    }

    if (runs("resize")) {
        QWidget empty;
        empty.installEventFilter(&frameCounter);
        empty.resize(1440, 900);
        empty.show();
        QCoreApplication::processEvents();
        printSweep("resize sweep, empty window", empty);
        empty.hide();
        if (!sandboxPort) {
            std::fprintf(stderr, "no sandbox backend: resize of the pages skipped\n");
        } else {
            QuorvinApp::current().provide<CredentialStore>(std::make_shared<MemoryStore>());
            // The sandbox's answers need the token of the sign-in, as the client's own client sends it.
            ApiClient::Options options;
            options.token = [] { return TokenStore::token(); };
            QuorvinApp::current().provide(std::make_shared<ApiClient>(
                QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(sandboxPort)), std::move(options)));
            const struct {
                const char* email;
                const char* path;
                const char* what;
            } pages[] = {
                {"admin@quorvin.test", "/admin/users", "resize sweep, admin users page"},
                {"school@quorvin.test", "/school-erp", "resize sweep, school ERP page"},
            };
            for (const auto& pg : pages) {
                if (!signInToSandbox(QString::fromLatin1(pg.email))) {
                    std::fprintf(stderr, "sign-in to the sandbox failed: %s skipped\n", pg.what);
                    continue;
                }
                window.resize(1440, 900);
                timeGo(window, QString::fromLatin1(pg.path));
                // The page's data arrives.
                bench::waitUntil([] { return false; }, 1500);
                // A failed load would time its error card instead of the page.
                if (!window.findChildren<AdminErrorCard*>().isEmpty()) {
                    std::fprintf(stderr, "%s: the page did not load\n", pg.what);
                    continue;
                }
                printSweep(pg.what, window);
            }
        }
    }
    return 0;
}
