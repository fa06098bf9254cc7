#pragma once

#include "core/network/api_result.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <optional>
#include <utility>

namespace quorvin::test {

// Starts an asynchronous operation and runs the event loop until it calls
// back (or the time is up: nullopt). `start` gets a context object and the
// callback:  awaitResult<Json>([&](QObject* ctx, Callback<Json> cb) { api.get("/geo", ctx, cb); });
template <class T, class Start>
std::optional<Result<T>> awaitResult(Start&& start, int timeoutMs = 10000) {
    std::optional<Result<T>> out;
    QEventLoop loop;
    QObject context;
    start(&context, Callback<T>([&](Result<T> r) {
        out.emplace(std::move(r));
        loop.quit();
    }));
    if (!out) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec();
    }
    return out;
}

}  // namespace quorvin::test
