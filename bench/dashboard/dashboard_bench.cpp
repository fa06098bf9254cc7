// Measures the role dashboards on the offscreen platform (device pixel
// ratio 1, fonts warm, live counters answered by the loopback test backend):
//   - building each dashboard (teacher, student, parent, school) and laying
//     it out: wide at 1440 × 900, narrow at 1000 × 900 (with the live
//     counters), and apart from it the first paint of the shown window;
//   - the teacher dashboard: a theme change with the blend off, then
//     rendering the page into a QImage;
//   - one frame of the 200 ms theme blend: the blend step and the repaint.
// Median of 50 runs after 5 warm-ups, as wall time and as the CPU time of the
// UI thread (the steadier figure on a busy machine). Printed, not asserted.
//
//   quorvin_dashboard_bench [build|theme|blend]   (one part only)

#include "bench_support.h"
#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"
#include "core/session/session_cubit.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "features/dashboard/presentation/pages/parent_dashboard_page.h"
#include "features/dashboard/presentation/pages/school_dashboard_page.h"
#include "features/dashboard/presentation/pages/student_dashboard_page.h"
#include "features/dashboard/presentation/pages/teacher_dashboard_page.h"
#include "features/dashboard/presentation/widgets/live_dashboard_stats.h"
#include "support/test_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using quorvin::test::BackendJson;
using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

constexpr int kWarmups = 5;
constexpr int kRuns = 50;

// Timers the benchmark fires itself, so one blend frame can be timed alone.
using BenchTimer = bench::Timer;
using BenchTimers = bench::Timers;

class BenchClock final : public Clock {
public:
    QDateTime now() const override { return t; }
    QDateTime t = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall and UI-thread CPU time since start().
class Stopwatch {
public:
    Stopwatch() {
        wall_.start();
        cpu_ = threadCpuMs();
    }
    double wallMs() const { return double(wall_.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpu_; }

private:
    QElapsedTimer wall_;
    double cpu_;
};

struct Sample {
    double wall, cpu;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void measure(const char* what, const std::function<Sample()>& once) {
    for (int i = 0; i < kWarmups; ++i) once();
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRuns; ++i) {
        const Sample s = once();
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    const double w = median(wall), c = median(cpu);
    std::printf("%-56s wall %7.2f ms  cpu %7.2f ms  (wall min %6.2f)%s\n", what, w, c,
                *std::min_element(wall.begin(), wall.end()), std::min(w, c) <= 16.0 ? "" : "  over one 60 Hz frame");
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A page made, laid out and shown at `width` × 900, its counters in place.
template <class Page>
Page* shownPage(int width) {
    auto* page = new Page;
    page->resize(width, 900);
    page->show();
    settle();
    if (auto* live = page->template findChild<LiveDashboardStats*>()) {
        QElapsedTimer t;
        t.start();
        while (live->template findChildren<LiveStatTile*>().isEmpty() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        settle();
    }
    return page;
}

// Building and laying out one dashboard, then its first paint, wide and narrow.
template <class Page>
void measureBuild(const char* name) {
    // Fonts and glyph caches warm before anything is timed.
    delete shownPage<Page>(1440);
    delete shownPage<Page>(1000);
    const std::pair<int, const char*> widths[] = {{1440, "wide, 1440 x 900"}, {1000, "narrow, 1000 x 900"}};
    for (const auto& [width, form] : widths) {
        const QByteArray what = QByteArray(name) + ": build and lay out (" + form + ")";
        const QByteArray paint = QByteArray("  then its first paint (") + form + ")";
        std::vector<Sample> paints;
        measure(what.constData(), [width = width, &paints] {
            const Stopwatch t;
            auto* page = new Page;
            page->resize(width, 900);
            page->show();
            // Layout requests and the queued shadow placement, not the paint.
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            }
            const Sample s{t.wallMs(), t.cpuMs()};
            const Stopwatch p;
            settle();
            paints.push_back({p.wallMs(), p.cpuMs()});
            delete page;
            return s;
        });
        paints.erase(paints.begin(), paints.begin() + kWarmups);
        std::vector<double> w, c;
        for (const Sample& s : paints) {
            w.push_back(s.wall);
            c.push_back(s.cpu);
        }
        const double mw = median(w), mc = median(c);
        std::printf("%-56s wall %7.2f ms  cpu %7.2f ms%s\n", paint.constData(), mw, mc,
                    std::min(mw, mc) <= 16.0 ? "" : "  over one 60 Hz frame");
    }
}

// The offscreen platform warns on every window shown; nothing else is said.
void quiet(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

void setDark(bool dark) {
    if (dark) ThemeCubit::instance().setDarkMode();
    else ThemeCubit::instance().setLightMode();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    auto runs = [&only](const char* part) { return only.isEmpty() || only == part; };

    TestBackend backend;
    if (!backend.isListening()) {
        std::fprintf(stderr, "quorvin_dashboard_bench: no loopback port\n");
        return 1;
    }
    BackendJson stats = BackendJson::array();
    for (const char* label : {"Students", "Classes", "AI credits", "Earnings", "Messages", "Resources"})
        stats.push_back({{"label", label}, {"value", "1,204"}});
    backend.reply("GET", "/me/dashboard", Reply::json({{"stats", stats}}));

    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    auto clock = std::make_shared<BenchClock>();
    auto timers = std::make_shared<BenchTimers>();
    scope.provide<Clock>(clock);
    scope.provide<Timers>(timers);
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{200}));
    scope.provide(std::make_shared<SystemAppearance>(false));
    scope.provide(std::make_shared<ApiClient>(backend.baseUrl()));
    {
        AppUser::Fields f;
        f.name = QStringLiteral("Ama Mensah");
        f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
        SessionCubit::instance().emit(AppUser(f));
    }
    ThemeController& theme = ThemeController::instance();
    setDark(false);
    theme.setAnimationsEnabled(false);

    std::printf("role dashboards, offscreen, device pixel ratio %.0f, median of %d after %d warm-ups\n",
                app.devicePixelRatio(), kRuns, kWarmups);

    // Fonts and glyph caches warm before anything is timed.
    delete shownPage<TeacherDashboardPage>(1440);
    delete shownPage<TeacherDashboardPage>(1000);

    const std::pair<int, const char*> widths[] = {{1440, "wide, 1440 x 900"}, {1000, "narrow, 1000 x 900"}};

    if (runs("build")) {
        measureBuild<TeacherDashboardPage>("teacher");
        measureBuild<StudentDashboardPage>("student");
        measureBuild<ParentDashboardPage>("parent");
        measureBuild<SchoolDashboardPage>("school");
    }

    if (runs("theme")) {
        for (const auto& [width, form] : widths) {
            TeacherDashboardPage* page = shownPage<TeacherDashboardPage>(width);
            QImage image(width, 900, QImage::Format_ARGB32_Premultiplied);
            bool dark = false;
            const QByteArray what = QByteArray("teacher: theme change, blend off, + render (") + form + ")";
            measure(what.constData(), [&] {
                const Stopwatch t;
                dark = !dark;
                setDark(dark);
                page->render(&image);
                return Sample{t.wallMs(), t.cpuMs()};
            });
            delete page;
        }
        setDark(false);
    }

    if (runs("blend")) {
        // One frame inside the blend: the controller's step (lerp, palette,
        // signals) and the repaint at that point of the blend.
        theme.setAnimationsEnabled(true);
        for (const auto& [width, form] : widths) {
            TeacherDashboardPage* page = shownPage<TeacherDashboardPage>(width);
            QImage image(width, 900, QImage::Format_ARGB32_Premultiplied);
            bool dark = false;
            int frame = 0;
            auto restart = [&] {
                dark = !dark;
                setDark(dark);
                frame = 0;
            };
            restart();
            const QByteArray what = QByteArray("teacher: one frame of the 200 ms blend + render (") + form + ")";
            measure(what.constData(), [&] {
                // Frames 16 ms apart, never the last one of a blend.
                if (frame == 11 || !timers->last) restart();
                clock->t = clock->t.addMSecs(16);
                ++frame;
                const Stopwatch t;
                timers->last->fire();
                page->render(&image);
                return Sample{t.wallMs(), t.cpuMs()};
            });
            delete page;
            // The blend runs out before the next page.
            clock->t = clock->t.addMSecs(400);
            if (timers->last) timers->last->fire();
        }
    }

    scope.clear();
    QuorvinApp::setCurrent(nullptr);
    return 0;
}
