#pragma once

#include "core/json/json.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

// The one failure of every server call: a text for the user and the HTTP
// status of a reply of 400 or more (absent when no usable reply arrived).
struct ApiException {
    QString message;
    std::optional<int> statusCode;
};

// A reply that does not fit the reading rules (a required key missing, a
// string where a number must be). Not an ApiException: screens that handle
// only server errors do not treat it as one.
struct ReadError {
    QString what;
};

// The credential store could not be used (locked, absent, refused).
struct StoreError {
    QString what;
};

struct Unit {};

// Outcome of an asynchronous operation. No C++ exception crosses the event loop.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(ApiException e) : v_(std::move(e)) {}
    Result(ReadError e) : v_(std::move(e)) {}
    Result(StoreError e) : v_(std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const ApiException* apiError() const { return std::get_if<ApiException>(&v_); }
    const ReadError* readError() const { return std::get_if<ReadError>(&v_); }
    const StoreError* storeError() const { return std::get_if<StoreError>(&v_); }

    // Carries a failure over to another value type.
    template <class U>
    Result<U> failureAs() const {
        if (auto* a = apiError()) return *a;
        if (auto* r = readError()) return *r;
        return *storeError();
    }

private:
    std::variant<T, ApiException, ReadError, StoreError> v_;
};

template <class T>
using Callback = std::function<void(Result<T>)>;

// Delivers to `done` only while `context` exists: a closed screen receives nothing.
template <class T>
Callback<T> guarded(QObject* context, Callback<T> done) {
    QPointer<QObject> alive(context);
    const bool hasContext = context != nullptr;
    return [alive, hasContext, done = std::move(done)](Result<T> r) {
        if (hasContext && !alive) return;
        if (done) done(std::move(r));
    };
}
