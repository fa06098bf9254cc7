// Times, offscreen at 1440 × 900 with device pixel ratio 1, fonts warm and
// transitions off:
//  - from go() to the first completed paint of the window when switching
//    between two shell children;
//  - from go() into the shell to its first completed paint, for each role
//    (the shell and its page built, laid out and painted).
// Median of 50 after 5 warm-ups; measured, not asserted.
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
constexpr int runs = 50;

struct Figures {
    double median, min, p90;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v[std::min(n - 1, size_t(double(n) * 0.9))]};
}

// go(), then what the event loop would do before the frame: deferred shows
// and layout requests, then one synchronous paint and flush of the window.
double phases[3];
double timeGo(QWidget& window, const QString& path) {
    QElapsedTimer t;
    t.start();
    Router::instance().go(path);
    phases[0] = double(t.nsecsElapsed()) / 1e6;
    QCoreApplication::sendPostedEvents();
    phases[1] = double(t.nsecsElapsed()) / 1e6;
    window.repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    phases[2] = ms;
    if (qEnvironmentVariableIsSet("BENCH_PHASES")) std::fprintf(stderr, "%s go %.2f posted %.2f paint %.2f\n", qPrintable(path), phases[0], phases[1], phases[2]);
    // The pages that were left are deleted outside the measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ms;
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
    std::printf("%-52s median %6.2f ms   min %6.2f   p90 %6.2f\n", what, f.median, f.min, f.p90);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);

    QWidget window;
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
                window.devicePixelRatioF(), runs, warmUps);

    // Switching between two shell children (the teacher's, with the copilot panel).
    signIn(UserRole::teacher);
    timeGo(window, QStringLiteral("/teacher"));
    const QStringList pair{QStringLiteral("/classes"), QStringLiteral("/students")};
    std::vector<double> switches;
    for (int i = 0; i < warmUps + runs; ++i) {
        const double ms = timeGo(window, pair[i % 2]);
        if (i >= warmUps) switches.push_back(ms);
    }
    print("go() to paint, /classes <-> /students", figures(switches));

    // The same between the teacher's dashboard and a plain page.
    const QStringList withHome{QStringLiteral("/teacher"), QStringLiteral("/classes")};
    std::vector<double> homeSwitches;
    for (int i = 0; i < warmUps + runs; ++i) {
        const double ms = timeGo(window, withHome[i % 2]);
        if (i >= warmUps) homeSwitches.push_back(ms);
    }
    print("go() to paint, /teacher <-> /classes", figures(homeSwitches));

    // Entering the shell, for each role, from a stand-alone page: the shell
    // around a plain page ("/help"), then around the role's home.
    for (const QString& target : {QStringLiteral("/help"), QString()}) {
        for (UserRole role : allUserRoles) {
            signIn(role);
            const QString path = target.isEmpty() ? homeRouteForRole(role) : target;
            std::vector<double> builds;
            for (int i = 0; i < warmUps + runs; ++i) {
                timeGo(window, QStringLiteral("/offline"));
                const double ms = timeGo(window, path);
                if (i >= warmUps) builds.push_back(ms);
            }
            const QString what = QStringLiteral("shell for %1, go(%2) to paint").arg(userRoleName(role), path);
            print(qPrintable(what), figures(builds));
        }
    }
    return 0;
}
