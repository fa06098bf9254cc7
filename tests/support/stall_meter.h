#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

#if defined(__unix__)
#include <time.h>
#endif

namespace quorvin::test {

// The longest time between two ticks of a 5 ms timer while it runs: how long
// the UI thread was kept from its events. `longestMs` is the time on the
// clock; `longestBusyMs` counts only the time the UI thread itself worked
// in that gap, so a machine busy with other programs does not count.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
            const qint64 now = threadNs();
            longestBusy_ = std::max(longestBusy_, now - busyFrom_);
            busyFrom_ = now;
        });
        clock_.start();
        busyFrom_ = threadNs();
        timer_.start();
    }
    qint64 longestMs() const { return std::max(longest_, clock_.elapsed()); }
    qint64 longestBusyMs() const { return std::max(longestBusy_, threadNs() - busyFrom_) / 1'000'000; }
    // Starts over, as if made now.
    void reset() {
        longest_ = 0;
        longestBusy_ = 0;
        clock_.restart();
        busyFrom_ = threadNs();
    }

private:
    // The CPU time of the calling thread; the clock's time where there is none.
    qint64 threadNs() const {
#if defined(__unix__)
        timespec ts{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
#endif
        return wall_.isValid() ? wall_.nsecsElapsed() : (wall_.start(), 0);
    }

    QTimer timer_;
    QElapsedTimer clock_;
    mutable QElapsedTimer wall_;
    qint64 longest_ = 0;
    qint64 longestBusy_ = 0;
    qint64 busyFrom_ = 0;
};

// Address sanitizing makes every allocation several times dearer (and a
// fresh page now and then far more): bounds on UI work allow for it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// A bound on a step of UI work, given as the optimised build's: the address
// sanitizer makes it about five times dearer, a build without optimisation
// (the g++ tree, -O0) about twice.
inline constexpr double uiBudgetMs(double optimisedMs) {
#if defined(__OPTIMIZE__)
    constexpr bool optimised = true;
#else
    constexpr bool optimised = false;
#endif
    return kSanitized ? optimisedMs * 5 : optimised ? optimisedMs : optimisedMs * 2;
}

// The CPU time the calling thread has used, in milliseconds. What a step of
// UI work costs apart from the other work a shared machine runs meanwhile,
// which a wall clock counts too.
inline double threadCpuMs() {
#if defined(__unix__)
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
#endif
    static QElapsedTimer wall;
    if (!wall.isValid()) wall.start();
    return double(wall.nsecsElapsed()) / 1e6;
}

}  // namespace quorvin::test
