#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Runs work(0) .. work(parts - 1) on this thread and on threads of the global
// pool (at most `threads` in all, 0: one per core); true when every part
// returned true (after a false the parts not yet begun are skipped). This
// thread takes every part no other has begun, so it never waits on a pool
// that is busy elsewhere, nor on work queued behind its own.
bool inParallel(size_t parts, const std::function<bool(size_t)>& work, int threads = 0);

// The threads inParallel uses when given 0.
int parallelThreads();

// [0, count) in consecutive stretches of at least `least` items, a few per
// thread, so that one slow thread holds up little; one stretch when `count`
// is below twice `least`.
std::vector<std::pair<size_t, size_t>> stretchesOf(size_t count, size_t least);

// each(0) .. each(count - 1) through inParallel, in stretches of at least
// `least` items (see stretchesOf).
void eachInParallel(size_t count, size_t least, const std::function<void(size_t)>& each, int threads = 0);
