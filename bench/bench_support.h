#pragma once

// Small helpers shared by the benchmarks: timers a benchmark fires itself,
// wall and UI-thread CPU time, medians.

#include "core/app/quorvin_app.h"

#include <QElapsedTimer>
#include <QObject>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

class Timer final : public AppTimer {
public:
    using AppTimer::AppTimer;
    void start(int ms, bool) override {
        active_ = true;
        interval_ = ms;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }
    void fire() {
        if (active_) Q_EMIT timeout();
    }

private:
    bool active_ = false;
    int interval_ = 0;
};

// The scope's timers; `last` is the newest one made that still lives.
class Timers final : public ::Timers {
public:
    AppTimer* create(QObject* parent) override {
        auto* t = new Timer(parent);
        last = t;
        QObject::connect(t, &QObject::destroyed, [this, t] {
            if (last == t) last = nullptr;
        });
        return t;
    }
    Timer* last = nullptr;
};

inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Sample {
    double wall = 0, cpu = 0;
};

// Wall and UI-thread CPU time since it was made.
class Stopwatch {
public:
    Stopwatch() {
        wall_.start();
        cpu_ = threadCpuMs();
    }
    Sample now() const { return {double(wall_.nsecsElapsed()) / 1e6, threadCpuMs() - cpu_}; }

private:
    QElapsedTimer wall_;
    double cpu_;
};

// Runs the event loop until `done` or `ms` have passed.
inline void waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// A message handler that drops the offscreen platform's size-hint notes.
inline void quiet(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What the process's resident memory grows by while a measurement runs: the
// peak is reset at the start (Linux 4.0 and later), and the growth is the new
// peak less the resident size then.
class PeakMemory {
public:
    PeakMemory() {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly)) f.write("5");
        before_ = statusKb("VmRSS");
    }
    double addedMiB() const { return double(statusKb("VmHWM") - before_) / 1024.0; }

    // A figure of /proc/self/status in KiB, or -1.
    static qint64 statusKb(const char* key) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray prefix = QByteArray(key) + ':';
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

private:
    qint64 before_ = 0;
};

// The end of a forked backend's `serve`: writes the port it listens on to
// the pipe and answers until the benchmark stops it, keeping no request
// (the benchmarks send many large ones).
template <class Backend>
[[noreturn]] void serveOn(QCoreApplication& app, Backend& backend, int portPipe) {
    const quint16 port = backend.isListening() ? backend.port() : 0;
    if (write(portPipe, &port, sizeof port) != ssize_t(sizeof port)) _exit(1);
    close(portPipe);
    if (!port) _exit(1);
    QObject::connect(&backend, &Backend::requestReceived, &backend, [&backend] {
        QTimer::singleShot(0, &backend, [&backend] { backend.clearRequests(); });
    }, Qt::QueuedConnection);
    _exit(app.exec());
}

// The backend, run in a child process so that it stays off the measured
// thread and process; it stops with the benchmark.
class ForkedBackend {
public:
    // Runs `serve` (which never returns) in the child and reads the port it
    // writes to its pipe; port() is 0 when it could not start.
    ForkedBackend(void (*serve)(int portPipe), const char* name) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        child_ = fork();
        if (child_ < 0) return;
        if (child_ == 0) {
            close(pipeEnds[0]);
            serve(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        if (read(pipeEnds[0], &port_, sizeof port_) != ssize_t(sizeof port_)) port_ = 0;
        close(pipeEnds[0]);
        if (!port_) std::fprintf(stderr, "%s: no loopback backend\n", name);
    }
    ~ForkedBackend() {
        if (child_ <= 0) return;
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
    }
    ForkedBackend(const ForkedBackend&) = delete;
    ForkedBackend& operator=(const ForkedBackend&) = delete;
    quint16 port() const { return port_; }

private:
    pid_t child_ = -1;
    quint16 port_ = 0;
};

}  // namespace bench
