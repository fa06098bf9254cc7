/*
 * Decides which waiting texts leave the outbox when a server list arrives. outboxChanged notes how
 * many reads had started when a text is first seen as sent; reconcile then matches by id, falls
 * back to the text, and otherwise counts the lists that lack it. It only returns the numbers to
 * settle: the caller takes them out of the outbox.
 */
#include "features/communication/chat/outbox_reconciler.h"

#include <QSet>

namespace {

// Searched from the end: the texts waiting are mostly among the newest.
int indexOfId(const QList<ChatMessage>& list, qint64 id) {
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].id() == id) return int(i);
    return -1;
}

}  // namespace

void OutboxReconciler::outboxChanged(const std::vector<ChatOutbox::Message>& waiting, quint64 readsStarted) {
    for (const ChatOutbox::Message& o : waiting)
        if (o.delivery == ChatOutbox::Delivery::sent && !tracks_.contains(o.local))
            tracks_[o.local].readsBeforeAccepted = readsStarted;
}

std::vector<quint64> OutboxReconciler::reconcile(const QList<ChatMessage>& server, quint64 readNumber,
                                                 const std::vector<ChatOutbox::Message>& waiting) {
    std::vector<quint64> settled;
    QSet<int> claimed;
    // Ids already given to waiting texts are barred from the text match, so a text without an
    // answer cannot take another's message.
    QSet<qint64> outgoingIds;
    for (const ChatOutbox::Message& o : waiting)
        if (o.serverId) outgoingIds.insert(*o.serverId);
    for (const ChatOutbox::Message& o : waiting) {
        int match = o.serverId ? indexOfId(server, *o.serverId) : -1;
        if (match < 0 && o.posts > 0) {
            // The send may have arrived although its answer did not.
            int from = int(server.size());
            if (o.emptyWhenSent) {
                from = 0;
            } else if (o.lastIdWhenSent) {
                // If that message is not in the list, from stays at the end and nothing is matched
                // by text.
                const int at = indexOfId(server, *o.lastIdWhenSent);
                if (at >= 0) from = at + 1;
            }
            for (int i = from; i < server.size(); ++i) {
                const ChatMessage& m = server[i];
                // Through claimed, two waiting texts "ok" take two different messages.
                if (m.mine() && m.id() && m.body() == o.text && !claimed.contains(i) && !outgoingIds.contains(*m.id())) {
                    match = i;
                    break;
                }
            }
        }
        if (match >= 0) {
            claimed.insert(match);
            if (server[match].id()) adopted_.insert(*server[match].id(), o.local);
            tracks_.remove(o.local);
            settled.push_back(o.local);
            continue;
        }
        if (o.delivery != ChatOutbox::Delivery::sent) continue;
        Track& t = tracks_[o.local];
        // With 4 reads started at acceptance, list 4 does not count; lists 5, 6 and 7 without the
        // text settle it at 7.
        if (readNumber > t.readsBeforeAccepted && ++t.listsWithout >= listsWithoutASentText) {
            // The server took it, yet lists read since do not show it: those
            // lists are the truth.
            tracks_.remove(o.local);
            settled.push_back(o.local);
        }
    }
    return settled;
}
