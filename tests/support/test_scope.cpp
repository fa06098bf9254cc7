/*
 * Gives each test its own application object and, on request, timers that run on simulated time. A
 * scope fills the application with the test defaults before making it current, and withdraws it
 * before clearing it. Manual timers enter themselves in their owner's list and leave it on
 * destruction, so the owner must outlive them.
 */
#include "support/test_scope.h"

#include "support/test_defaults.h"

#include <algorithm>

namespace quorvin::test {

TestScope::TestScope() : app_(std::make_unique<QuorvinApp>()) {
    installTestDefaults(*app_);
    QuorvinApp::setCurrent(app_.get());
}

TestScope::~TestScope() {
    QuorvinApp::setCurrent(nullptr);
    app_->clear();
}

class ManualTimer final : public AppTimer {
public:
    ManualTimer(ManualTimers* owner, QObject* parent) : AppTimer(parent), owner_(owner) {
        owner_->timers_.push_back(this);
    }
    ~ManualTimer() override {
        auto& v = owner_->timers_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    void start(int intervalMs, bool repeating) override {
        interval_ = intervalMs;
        repeating_ = repeating;
        due_ = owner_->now_ + intervalMs;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

    ManualTimers* owner_;
    int interval_ = 0;
    bool repeating_ = false;
    bool active_ = false;
    qint64 due_ = 0;
};

AppTimer* ManualTimers::create(QObject* parent) { return new ManualTimer(this, parent); }

int ManualTimers::activeCount() const {
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](ManualTimer* t) { return t->active_; }));
}

void ManualTimers::advance(int ms) {
    const qint64 end = now_ + ms;
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* t : timers_)
            if (t->active_ && t->due_ <= end && (!next || t->due_ < next->due_)) next = t;
        if (!next) break;
        now_ = next->due_;
        // The timer's state is settled before the signal, since a handler may delete it. With
        // interval 10, advance(25) from 0 fires at 10 and 20, then leaves the clock at 25. The
        // minimum step of 1 lets a repeating timer of interval 0 get past the end.
        if (next->repeating_) next->due_ += std::max(1, next->interval_);
        else next->active_ = false;
        Q_EMIT next->timeout();  // may delete timers or start new ones
    }
    now_ = end;
}

}  // namespace quorvin::test
