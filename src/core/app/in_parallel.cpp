/*
 * Spreads numbered parts over the calling thread and pool helpers, which claim indices from one
 * shared atomic counter until none are left. The caller works too, then sleeps until the count of
 * finished parts is complete. The stretch functions sit on top, turning many small items into
 * fewer parts.
 */
#include "core/app/in_parallel.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

int parallelThreads() { return std::max(1, QThread::idealThreadCount()); }

bool inParallel(size_t parts, const std::function<bool(size_t)>& work, int threads) {
    if (parts == 0) return true;
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::atomic<bool> ok{true};
        std::mutex mutex;
        std::condition_variable finished;
        size_t parts = 0;
        const std::function<bool(size_t)>* work = nullptr;
    };
    // Shared ownership, since a queued helper may start after the call has returned; it then reads
    // only these counters.
    auto shared = std::make_shared<Shared>();
    shared->parts = parts;
    shared->work = &work;
    // A helper that starts after all is done finds nothing left and never touches `work`.
    auto run = [shared] {
        for (size_t i; (i = shared->next.fetch_add(1)) < shared->parts;) {
            // After a failure the remaining parts are still claimed and counted as done, otherwise
            // the wait below would never end.
            if (!shared->ok || !(*shared->work)(i)) shared->ok = false;
            if (shared->done.fetch_add(1) + 1 == shared->parts) {
                // Without the lock the notification could fall between the waiter's check and its
                // sleep, and be lost.
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->finished.notify_all();
            }
        }
    };
    const size_t most = size_t(threads > 0 ? threads : parallelThreads());
    // Less one for the caller: 10 parts with 4 threads start 3 helpers.
    const size_t helpers = std::min(parts, most) - 1;
    for (size_t i = 0; i < helpers; ++i) QThreadPool::globalInstance()->start(run);
    run();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->parts; });
    return shared->ok;
}

std::vector<std::pair<size_t, size_t>> stretchesOf(size_t count, size_t least) {
    least = std::max<size_t>(least, 1);
    // For 100 items of at least 30, 100 / 30 allows 3 stretches: 0-33, 33-66 and 66-100. No items
    // give one empty stretch.
    const size_t wanted = std::max<size_t>(1, std::min(count / least, size_t(parallelThreads()) * 4));
    std::vector<std::pair<size_t, size_t>> out;
    out.reserve(wanted);
    for (size_t i = 0; i < wanted; ++i) out.emplace_back(count * i / wanted, count * (i + 1) / wanted);
    return out;
}

void eachInParallel(size_t count, size_t least, const std::function<void(size_t)>& each, int threads) {
    const std::vector<std::pair<size_t, size_t>> stretches = stretchesOf(count, least);
    inParallel(
        stretches.size(),
        [&](size_t s) {
            for (size_t i = stretches[s].first; i < stretches[s].second; ++i) each(i);
            return true;
        },
        threads);
}
