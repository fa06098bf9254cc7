#pragma once

#include "core/json/json.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// A long JSON array cut between its items, so that its stretches can be read
// on several threads. Only the array's own level is cut: strings (with their
// escapes) are stepped over and nested arrays and objects are counted.
struct JsonArrayCuts {
    const char* close = nullptr;      // the bracket that ends the array
    std::vector<const char*> commas;  // commas of the array's own level chosen as cuts, in order
};

// `begin` points at the array's '['; a comma becomes a cut once `step` bytes
// or more have passed since the last cut (or the start). Nothing when the
// text ends before the array does. The cuts are only a proposal: the reader
// still checks every stretch, so text that is not JSON fails as it would.
std::optional<JsonArrayCuts> cutJsonArray(const char* begin, const char* end, std::ptrdiff_t step);

// How parseJson spreads a long array over threads.
struct JsonSplit {
    // An array (the document, or a member of the document) of at least this
    // many bytes is read in stretches; below it the threads cost more than
    // they save.
    qsizetype from = qsizetype(256) << 10;
    // The least length of a stretch.
    qsizetype step = qsizetype(64) << 10;
    // Threads at most, this one included; 0: one per core.
    int threads = 0;
    // A long array that is a member of the document's object is kept as its
    // text, cut, in a value only the functions below read: its items are made
    // where they are read, and the whole list is never held as values. Its
    // items are not checked here: the document is JSON only if they are too,
    // which whoever reads it must find out (JsonReader::keptListsAreJson).
    bool defer = false;
};

// parseJson with the long arrays cut as `split` says (parseJson uses the
// defaults). The outcome is the same whatever the split.
std::optional<Json> parseJson(const QByteArray& bytes, const JsonSplit& split);

// Whether `v` is a long array kept as text (JsonSplit::defer).
bool isDeferredArray(const Json& v);
// The stretches it was cut into (0 for any other value).
size_t deferredStretches(const Json& v);
// The array it holds, as parseJson would have given it; nothing when its text
// is not JSON (the document it came from then was not either). Any other
// value as it is.
std::optional<Json> openDeferred(const Json& v);
// Its stretches read on several threads at once: item(stretch, value) for
// each item, in order within a stretch; a value lives only during its call.
// Read: every item was read; Stopped: an item returned false (the stretches
// not yet begun are skipped); NotJson: the text of a stretch is not JSON (or
// `v` is no deferred array).
enum class DeferredRead { Read, Stopped, NotJson };
DeferredRead eachDeferred(const Json& v, const std::function<bool(size_t, const Json&)>& item);
// Whether it is JSON, all of it (its items read and let go).
bool deferredIsJson(const Json& v);
