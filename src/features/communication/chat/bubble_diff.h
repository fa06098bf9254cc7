#pragma once

#include "core/services/chat_outbox.h"

#include <QHash>
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

// What identifies a bubble of a conversation: a server message by its id
// (or, without one, by place and content), an outgoing text by the outbox's
// number for it.
struct BubbleKey {
    enum Kind { id, place, local } kind = id;
    qint64 value = 0;
    size_t content = 0;
    ChatOutbox::Delivery delivery = ChatOutbox::Delivery::sent;  // not part of what identifies it

    friend bool operator==(const BubbleKey& a, const BubbleKey& b) {
        return a.kind == b.kind && a.value == b.value && a.content == b.content;
    }
    friend size_t qHash(const BubbleKey& k, size_t seed = 0) {
        return qHashMulti(seed, int(k.kind), k.value, k.content);
    }
};

// How the bubbles shown for one list of keys become those for the next:
// every bubble whose key comes again, in the same order, is kept; the others
// are removed, and the new ones made between the kept ones. Mostly that is a
// few at one end, and then the work is the length of the unchanged ends.
class BubbleDiff {
public:
    void compute(const std::deque<BubbleKey>& before, const std::deque<BubbleKey>& after);

    // For each key of `after`, the index in `before` of the bubble it keeps; -1: a new one.
    const std::vector<qsizetype>& kept() const { return kept_; }
    // Runs of `before` to remove, (first index, count), the last run first,
    // so that removing them in this order leaves the earlier indexes valid.
    const std::vector<std::pair<qsizetype, qsizetype>>& removals() const { return removals_; }
    // The keys of `after` outside [head, size - tail) are kept bubbles at the same place.
    size_t head() const { return head_; }
    size_t tail() const { return tail_; }

private:
    std::vector<qsizetype> kept_;
    std::vector<bool> stays_;
    std::vector<std::pair<qsizetype, qsizetype>> removals_;
    QHash<BubbleKey, qsizetype> oldAt_;
    size_t head_ = 0;
    size_t tail_ = 0;
};
