#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of the global pool and hands its value to `done`
// on the application's thread, as an event; nothing once `context` (an
// object of the application's thread) is gone. `work` must touch nothing
// the application's thread uses meanwhile.
template <class Work, class Done>
void runOffThread(QObject* context, Work work, Done done) {
    using Value = std::invoke_result_t<Work&>;
    QPointer<QObject> alive(context);
    QThreadPool::globalInstance()->start([alive, work = std::move(work), done = std::move(done)]() mutable {
        auto value = std::make_shared<Value>(work());
        // The application outlives the pool's work: its end waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, value, done]() mutable {
                if (alive) done(std::move(*value));
            },
            Qt::QueuedConnection);
    });
}

// Lets go of `value` on another thread of the pool when called off the
// application's thread (a long reply read there: its handing over need not
// wait for the freeing), else here.
template <class T>
void releaseOffThread(T&& value) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return;
    QThreadPool::globalInstance()->start([held = std::make_shared<std::decay_t<T>>(std::forward<T>(value))] {});
}
