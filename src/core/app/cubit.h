#pragma once

#include <QObject>

#include <concepts>
#include <memory>
#include <utility>

// The non-template half of every state holder, so that listeners connect to
// one signal whatever the state type.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Sent synchronously, once per published state, in publish order.
    void changed();
};

// A holder of one immutable state. States are shared immutable objects:
// publishing the very object already held does nothing, and for state types
// with value equality (ThemeState) an equal value does nothing either. Types
// without operator== (AppUser, AccessibilityState) notify for every new object.
template <class State>
class Cubit : public CubitBase {
public:
    using StatePtr = std::shared_ptr<const State>;

    explicit Cubit(StatePtr initial, QObject* parent = nullptr)
        : CubitBase(parent), state_(std::move(initial)) {}

    const State& state() const { return *state_; }
    const StatePtr& statePtr() const { return state_; }

    void emit(StatePtr next) {
        if (!next || next == state_) return;
        if constexpr (std::equality_comparable<State>) {
            if (*next == *state_) return;
        }
        state_ = std::move(next);
        Q_EMIT changed();
    }
    void emit(State next) { emit(std::make_shared<const State>(std::move(next))); }

private:
    StatePtr state_;
};
