#pragma once

#include "core/json/json.h"
#include "core/json/json_read.h"
#include "core/network/api_result.h"
#include "core/network/off_thread.h"
#include "core/network/reply_handler.h"

#include <memory>
#include <optional>
#include <utility>

// The handler an ApiClient call takes for an operation whose result is read
// from the reply by `read(JsonReader&)`: a server failure passes through as
// it came, a reply that breaks the reading rules becomes a ReadError. A large
// reply is read on a worker thread, so `read` only makes values.
template <class T, class Read>
ReplyHandler readingReply(Callback<T> done, Read read) {
    return ReplyHandler::reading([done = std::move(done), read = std::move(read)](Result<Json> r) -> ReplyHandler::Deliver {
        auto out = std::make_shared<std::optional<Result<T>>>();
        if (!r.ok()) {
            out->emplace(r.template failureAs<T>());
        } else {
            {
                JsonReader reader(r.value());
                T value = read(reader);
                if (reader.keptListsAreJson()) {
                    out->emplace(reader.finish(std::move(value)));
                } else {
                    // Not JSON after all: read as any reply that is not.
                    const Json none = Json::object();
                    JsonReader empty(none);
                    T again = read(empty);
                    out->emplace(empty.finish(std::move(again)));
                }
            }
            // A long reply is freed elsewhere: its records need not wait for that.
            releaseOffThread(std::move(r.value()));
        }
        return [done, out] {
            if (done) done(std::move(**out));
        };
    }, true);
}
