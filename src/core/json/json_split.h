#pragma once

#include "core/json/json.h"

#include <QtGlobal>

#include <cstddef>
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
};

// parseJson with the long arrays cut as `split` says (parseJson uses the
// defaults). The outcome is the same whatever the split.
std::optional<Json> parseJson(const QByteArray& bytes, const JsonSplit& split);
