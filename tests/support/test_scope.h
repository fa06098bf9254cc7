#pragma once

#include "core/app/quorvin_app.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace quorvin::test {

// A fresh application scope for one test: installed on construction, removed
// on destruction. It starts with the test defaults (in-memory credential store,
// real timers, the real clock); a test provides its own parts on top.
class TestScope {
public:
    TestScope();
    ~TestScope();
    TestScope(const TestScope&) = delete;
    TestScope& operator=(const TestScope&) = delete;

    QuorvinApp& app() { return *app_; }
    template <class T> T& get() { return app_->get<T>(); }
    template <class T> void provide(std::shared_ptr<T> v) { app_->provide<T>(std::move(v)); }

private:
    std::unique_ptr<QuorvinApp> app_;
};

// Timers that fire only when the test advances time.
class ManualTimers final : public Timers {
public:
    AppTimer* create(QObject* parent) override;
    // Moves time forward, firing every due timer in time order.
    void advance(int ms);
    qint64 now() const { return now_; }
    // Timers that are running now.
    int activeCount() const;

private:
    friend class ManualTimer;
    qint64 now_ = 0;
    std::vector<class ManualTimer*> timers_;
};

// A clock a test sets.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime t) : time_(std::move(t)) {}
    QDateTime now() const override { return time_; }
    void set(QDateTime t) { time_ = std::move(t); }

private:
    QDateTime time_;
};

}  // namespace quorvin::test
