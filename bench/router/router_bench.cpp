// Times, offscreen at 1440 × 900 with device pixel ratio 1, fonts warm and
// transitions off:
//  - from go() to the first completed paint of the window when switching
//    between two shell children;
//  - from go() into the shell to its first completed paint, for each role
//    (the shell and its page built, laid out and painted).
// Median of 50 after 5 warm-ups, as wall time and as the CPU time of the UI
// thread (the steadier figure on a busy machine); measured, not asserted.
//
//   quorvin_router_bench [switch|enter]   (one part only)
#include "bench_support.h"
#include "core/responsive/shell_parts.h"
#include "core/router/app_router.h"
#include "core/session/session_cubit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int warmUps = 5;
constexpr int kRuns = 50;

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    qInstallMessageHandler(bench::quiet);
    QApplication app(argc, argv);
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    auto runs = [&only](const char* part) { return only.isEmpty() || only == part; };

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
    return 0;
}
