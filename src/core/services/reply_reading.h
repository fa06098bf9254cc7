#pragma once

#include "core/json/json.h"
#include "core/json/json_read.h"
#include "core/network/api_result.h"

#include <utility>

// The callback an ApiClient call takes for an operation whose result is read
// from the reply by `read(JsonReader&)`: a server failure passes through as
// it came, a reply that breaks the reading rules becomes a ReadError.
template <class T, class Read>
Callback<Json> readingReply(Callback<T> done, Read read) {
    return [done = std::move(done), read = std::move(read)](Result<Json> r) {
        if (!r.ok()) {
            done(r.template failureAs<T>());
            return;
        }
        JsonReader reader(r.value());
        T value = read(reader);
        done(reader.finish(std::move(value)));
    };
}
