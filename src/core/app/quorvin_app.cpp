/*
 * Keeps the application's shared objects in a map keyed by type, beside a list of keys in creation
 * order that teardown walks backwards. Lookups go to the installed scope if there is one,
 * otherwise to a lazily made process scope. The default timers, thin wrappers around QTimer, are
 * defined here too.
 */
#include "core/app/quorvin_app.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QuorvinApp* installed = nullptr;

class QtAppTimer final : public AppTimer {
public:
    explicit QtAppTimer(QObject* parent) : AppTimer(parent), timer_(this) {
        // Qt's default coarse timers may be off by about 5 %.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &AppTimer::timeout);
    }
    void start(int intervalMs, bool repeating) override {
        timer_.setSingleShot(!repeating);
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

class QtTimers final : public Timers {
public:
    AppTimer* create(QObject* parent) override { return new QtAppTimer(parent); }
};

}  // namespace

std::shared_ptr<Timers> Timers::createDefault() { return std::make_shared<QtTimers>(); }

QuorvinApp::QuorvinApp() = default;

QuorvinApp::~QuorvinApp() { clear(); }

QuorvinApp& QuorvinApp::current() {
    if (installed) return *installed;
    // Made on first use and never destroyed: holders outlive every screen.
    static QuorvinApp* process = new QuorvinApp;
    return *process;
}

// The scope is not owned: it must stay alive until another, or nullptr, is installed.
void QuorvinApp::setCurrent(QuorvinApp* scope) { installed = scope; }

void QuorvinApp::put(std::type_index key, std::shared_ptr<void> value) {
    // Replacing an object keeps its type's original place in the teardown order.
    if (slots_.count(key) == 0) order_.push_back(key);
    slots_[key] = std::move(value);
}

void QuorvinApp::clear() {
    while (!order_.empty()) {
        const std::type_index key = order_.back();
        order_.pop_back();
        auto it = slots_.find(key);
        if (it == slots_.end()) continue;
        // Taken out of the map before it is destroyed, so its destructor can still reach older
        // objects but no longer finds itself.
        std::shared_ptr<void> doomed = std::move(it->second);
        slots_.erase(it);
        doomed.reset();
    }
    slots_.clear();
}

void QuorvinApp::missing(const char* type) {
    std::fprintf(stderr, "QuorvinApp: %s was used before it was provided\n", type);
    std::abort();
}
