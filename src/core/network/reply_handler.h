#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// What an ApiClient call does with its outcome, in two steps: `read` turns
// the outcome into a step that hands it over. A large reply is read on a
// worker thread and only the handing over runs on the client's thread, so
// turning a long list into records costs that thread nothing. A plain
// callback of Result<Json> reads nothing: it gets the JSON as a value.
class ReplyHandler {
public:
    using Deliver = std::function<void()>;
    using Read = std::function<Deliver(Result<Json>)>;

    ReplyHandler() = default;
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, ReplyHandler> &&
                                            std::is_invocable_v<F&, Result<Json>>,
                                        int> = 0>
    ReplyHandler(F done)
        : read_([done = Callback<Json>(std::move(done))](Result<Json> r) -> Deliver {
              auto kept = std::make_shared<Result<Json>>(std::move(r));
              return [done, kept] {
                  if (done) done(std::move(*kept));
              };
          }) {}

    // `read` may run on a worker thread: it must only turn the reply into values.
    // `throughReader`: it reads the reply only with a JsonReader, so a long
    // list may reach it kept as text (JsonSplit::defer).
    static ReplyHandler reading(Read read, bool throughReader = false) {
        ReplyHandler h;
        h.read_ = std::move(read);
        h.throughReader_ = throughReader;
        return h;
    }

    bool readsThroughReader() const { return throughReader_; }

    Deliver read(Result<Json> r) const {
        if (!read_) return [] {};
        return read_(std::move(r));
    }

    // Hands over only while `context` exists (no context: always).
    ReplyHandler within(QObject* context) const {
        if (!context || !read_) return *this;
        QPointer<QObject> alive(context);
        return reading(
            [alive, read = read_](Result<Json> r) -> Deliver {
                Deliver deliver = read(std::move(r));
                return [alive, deliver] {
                    if (alive) deliver();
                };
            },
            throughReader_);
    }

private:
    Read read_;
    bool throughReader_ = false;
};
