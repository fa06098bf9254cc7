#pragma once

#include "core/services/chat_outbox.h"
#include "core/services/communication_service.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

// Matches what the user wrote in one conversation (the outbox's messages)
// against the lists the server sends of it. A text a list shows leaves the
// outbox: by the id the send's answer gave, or, when the answer was lost,
// as the first new own message with the same text after the newest message
// there was when it was written. Its bubble stays and stands for the
// server's message (it is adopted). A text the server took that
// `listsWithoutASentText` lists read after that do not show is taken for one
// the server changed, and leaves too.
class OutboxReconciler {
public:
    static constexpr int listsWithoutASentText = 3;

    // The outbox changed while `readsStarted` reads had been started: the
    // read after the server took a text is the first that must show it.
    void outboxChanged(const std::vector<ChatOutbox::Message>& waiting, quint64 readsStarted);
    // The list `server`, the answer to read number `readNumber` (newer than
    // any applied before), against what waits; the outbox numbers of the
    // texts that leave the outbox now.
    std::vector<quint64> reconcile(const QList<ChatMessage>& server, quint64 readNumber,
                                   const std::vector<ChatOutbox::Message>& waiting);
    // The outbox number of the bubble that stands for the server's message `id`.
    std::optional<quint64> adopted(qint64 id) const {
        if (adopted_.isEmpty()) return std::nullopt;
        const auto it = adopted_.constFind(id);
        return it == adopted_.cend() ? std::nullopt : std::optional<quint64>(*it);
    }

private:
    // How a message of the outbox has been seen since the server took it.
    struct Track {
        quint64 readsBeforeAccepted = 0;  // reads started before the server took it
        int listsWithout = 0;             // lists read since then that do not show it
    };

    QHash<qint64, quint64> adopted_;  // server id -> the outgoing bubble it took over
    QHash<quint64, Track> tracks_;    // by the outbox's number
};
