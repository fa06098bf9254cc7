// The splash animation looping for 10 s: CPU time of this process over that
// time (getrusage, user + system), its context switches (all threads, those
// that ended included), the UI thread's wake-ups (its voluntary context
// switches), frames drawn, the threads alive at the end and once the view is
// gone, and the shipped animation's frame rate, frame count and layer count.
// Two forms:
//   view    the animation alone in a 96 x 96 window
//   splash  the whole splash screen in a 1280 x 800 window (the page under
//           the animation is repainted with every frame)
// Prints one line of key=value figures.
#include "core/app/quorvin_app.h"
#include "core/json/json.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "features/splash/presentation/widgets/lottie_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

// Timers that never fire: the splash keeps showing instead of moving on.
class HeldTimer final : public AppTimer {
public:
    using AppTimer::AppTimer;
    void start(int ms, bool) override { interval_ = ms; active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

private:
    int interval_ = 0;
    bool active_ = false;
};

class HeldTimers final : public Timers {
public:
    AppTimer* create(QObject* parent) override { return new HeldTimer(parent); }
};

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

int threads() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

long contextSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// The UI thread's voluntary context switches: each one a sleep it woke from.
long wakeUps() {
    QFile f(QStringLiteral("/proc/thread-self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
    return -1;
}

int layerCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
    return j.is_object() && j.contains("layers") && j["layers"].is_array() ? int(j["layers"].size()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool splash = argc > 1 && std::strcmp(argv[1], "splash") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    QuorvinApp::current().provide<Timers>(std::make_shared<HeldTimers>());
    const QString asset = QuorvinApp::current().get<SplashAnimationAsset>().path;

    std::unique_ptr<QWidget> window;
    LottieView* view = nullptr;
    QElapsedTimer built;
    built.start();
    if (splash) {
        auto* page = new SplashPage;
        window.reset(page);
        window->resize(1280, 800);
        view = page->findChild<LottieView*>();
    } else {
        view = new LottieView(asset, QSize(96, 96));
        window.reset(view);
    }
    const double buildMs = double(built.nsecsElapsed()) / 1e6;
    if (!view) {
        std::fprintf(stderr, "the animation did not load\n");
        return 1;
    }
    window->show();

    // One second to settle (the intro, first frames), then the measured loop.
    // Settled once the intro is over and a whole loop has been shown.
    const int settleMs = std::max(1000, int(1000.0 * view->frameCount() / view->frameRate()) + 200);
    double cpu0 = 0;
    long switches0 = 0, wakes0 = 0;
    int frames0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(settleMs, &app, [&] {
        cpu0 = cpuMs();
        switches0 = contextSwitches();
        wakes0 = wakeUps();
        frames0 = view->framesDrawn();
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, [&] {
            const double cpu = cpuMs() - cpu0;
            const double ms = double(wall.elapsed());
            const double switches = double(contextSwitches() - switches0);
            const double wakes = double(wakeUps() - wakes0);
            const int frames = view->framesDrawn() - frames0;
            const int alive = threads();
            const double fps = view->frameRate();
            const int perLoop = view->frameCount();
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::printf("form=%s size=96x96 animation_fps=%.0f frames_per_loop=%d layers=%d built_ms=%.1f wall_ms=%.0f "
                        "cpu_ms=%.1f cpu_percent=%.2f ctx_switches_per_s=%.1f ui_wakeups_per_s=%.1f "
                        "ui_wakeups_per_frame=%.2f frames_drawn=%d drawn_fps=%.1f threads=%d threads_after=%d\n",
                        splash ? "splash" : "view", fps, perLoop, layerCount(asset), buildMs, ms, cpu,
                        100.0 * cpu / ms, switches * 1000.0 / ms, wakes * 1000.0 / ms, frames ? wakes / frames : 0.0,
                        frames, frames * 1000.0 / ms, alive, threads());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return app.exec();
}
