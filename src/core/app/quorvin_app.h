#pragma once

#include <QDateTime>
#include <QObject>

#include <concepts>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The application scope: every process-wide object (state holders, the API
// client, the credential store, clock, timers, the router) is reached through
// it, so screens are built without arguments and a test can swap in its own.
//
//   SessionCubit& s = QuorvinApp::current().get<SessionCubit>();
//
// A type that has `static std::shared_ptr<T> createDefault()` is made on first
// use; any other type must be provided first (the root provides the router).

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    static std::shared_ptr<Clock> createDefault() { return std::make_shared<Clock>(); }
};

// A timer the scope hands out, so tests can run the named delays (splash wait,
// code countdown, chat poll, placeholder delay) without sleeping.
class AppTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;

Q_SIGNALS:
    void timeout();
};

class Timers {
public:
    virtual ~Timers() = default;
    // The timer is owned by `parent`, so it dies with the screen that made it.
    virtual AppTimer* create(QObject* parent) = 0;
    static std::shared_ptr<Timers> createDefault();
};

struct ThemeData;
struct AccessibilityState;

class QuorvinApp {
public:
    // The accessibility transform of a theme (dyslexia font, high contrast). Pure.
    static ThemeData withA11y(const ThemeData& theme, const AccessibilityState& state);

    QuorvinApp();
    ~QuorvinApp();
    QuorvinApp(const QuorvinApp&) = delete;
    QuorvinApp& operator=(const QuorvinApp&) = delete;

    // The scope in force: the process scope unless a test installed its own.
    static QuorvinApp& current();
    static void setCurrent(QuorvinApp* scope);  // nullptr: back to the process scope

    template <class T>
    T& get() {
        if (auto it = slots_.find(typeid(T)); it != slots_.end()) return *static_cast<T*>(it->second.get());
        if constexpr (requires { { T::createDefault() } -> std::convertible_to<std::shared_ptr<T>>; }) {
            std::shared_ptr<T> made = T::createDefault();
            T* raw = made.get();
            put(typeid(T), std::move(made));
            return *raw;
        } else {
            missing(typeid(T).name());
        }
    }

    template <class T>
    T* find() {
        auto it = slots_.find(typeid(T));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    template <class T>
    void provide(std::shared_ptr<T> value) { put(typeid(T), std::move(value)); }

    template <class T>
    bool has() const { return slots_.count(typeid(T)) != 0; }

    // Drops every object, newest first.
    void clear();

private:
    void put(std::type_index key, std::shared_ptr<void> value);
    [[noreturn]] static void missing(const char* type);

    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
    std::vector<std::type_index> order_;  // creation order, for teardown
};
