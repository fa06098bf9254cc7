/*
 * Works out which chat bubbles survive a change of the key list and which runs to delete, by
 * trimming the equal ends and matching only the middle in one forward pass.
 */
#include "features/communication/chat/bubble_diff.h"

void BubbleDiff::compute(const std::deque<BubbleKey>& before, const std::deque<BubbleKey>& after) {
    const size_t oldN = before.size(), newN = after.size();
    size_t head = 0;
    while (head < oldN && head < newN && before[head] == after[head]) ++head;
    // Stops at head, so no old key counts twice: [A] to [A, A] gives head 1, tail 0 and a new
    // second bubble.
    size_t tail = 0;
    while (tail < oldN - head && tail < newN - head && before[oldN - 1 - tail] == after[newN - 1 - tail]) ++tail;
    head_ = head;
    tail_ = tail;

    kept_.assign(newN, -1);
    for (size_t i = 0; i < head; ++i) kept_[i] = qsizetype(i);
    for (size_t t = 0; t < tail; ++t) kept_[newN - 1 - t] = qsizetype(oldN - 1 - t);
    removals_.clear();
    if (head >= oldN - tail) return;  // nothing between the ends to remove

    // Between the unchanged ends, a key that comes again after the last kept
    // one keeps its bubble; the rest go.
    stays_.assign(oldN - tail - head, false);
    oldAt_.clear();
    for (size_t j = head; j < oldN - tail; ++j) oldAt_.insert(before[j], qsizetype(j));
    qsizetype last = qsizetype(head) - 1;
    // Greedy, not the longest match: [A, B, C] to [C, A, B] keeps only C, since A and B lie before
    // its index 2.
    for (size_t i = head; i < newN - tail; ++i) {
        const auto it = oldAt_.constFind(after[i]);
        if (it != oldAt_.cend() && *it > last) {
            kept_[i] = last = *it;
            stays_[size_t(*it) - head] = true;
        }
    }
    // Signed, so j can end at -1 when head is 0.
    for (qsizetype j = qsizetype(oldN - tail) - 1; j >= qsizetype(head);) {
        if (stays_[size_t(j) - head]) {
            --j;
            continue;
        }
        qsizetype from = j;
        while (from > qsizetype(head) && !stays_[size_t(from - 1) - head]) --from;
        removals_.emplace_back(from, j - from + 1);
        j = from - 1;
    }
}
