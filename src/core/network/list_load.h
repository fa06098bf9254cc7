#pragma once

#include "core/network/api_result.h"

#include <QString>

#include <optional>

// The course of a screen's load: loading, failed with a message, or loaded.
// Loads may overlap; only the answer to the newest one counts. A failed load
// is not data: the screen shows the message with "Retry", never figures or an
// empty state the server did not send.
class ListLoad {
public:
    bool isLoading() const { return loading_; }
    bool hasFailed() const { return !loading_ && error_.has_value(); }
    bool isLoaded() const { return !loading_ && !error_; }
    const std::optional<QString>& error() const { return error_; }

    // Loading again, no error; the number of this load.
    int begin();
    // Whether load `number` is still the newest (a load in steps goes on only then).
    bool isNewest(int number) const { return number == generation_; }
    // The answer of load `number`: false when a newer load has begun (drop
    // it), else the state follows the answer and true.
    template <class T>
    bool finish(int number, const Result<T>& r) {
        if (number != generation_) return false;
        loading_ = false;
        if (r.ok()) error_.reset();
        else error_ = failureText(r.apiError());
        return true;
    }
    // Load `number` failed with `e` (none: a reply of another shape); false
    // when a newer load has begun.
    bool fail(int number, const ApiException* e);

    // The message of a failure: the server's, or one for a reply of another
    // shape, which has none of its own.
    static QString failureText(const ApiException* e);

private:
    bool loading_ = true;
    std::optional<QString> error_;
    int generation_ = 0;
};
