#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The messages the user wrote that the server has not confirmed yet, per
// conversation (by the peer's user id), for the life of the process: they
// belong to their conversation, not to the chat screen, so leaving the chat
// loses nothing and a text still goes out after its screen closed. A sign-out
// drops them all.
//
// A conversation posts one message at a time, in the order they were written:
// the next leaves once the one before has its answer. When one fails, it and
// every message queued behind it are not sent; sending one of them again sends
// it and the unsent ones after it, in their order. The one-at-a-time rule runs
// through PendingRequests, under messageKey(peer).
class ChatOutbox : public QObject {
    Q_OBJECT
public:
    enum class Delivery { sent, sending, failed };

    struct Message {
        quint64 local = 0;  // its number, unique in the process
        QString text;
        Delivery delivery = Delivery::sending;
        int posts = 0;                   // POSTs made for it so far
        std::optional<qint64> serverId;  // the reply's "message" "id", when given
        // The conversation as the writer saw it: the server's copy of a text
        // whose answer was lost is the first new own message after that.
        bool emptyWhenSent = false;
        std::optional<qint64> lastIdWhenSent;
    };

    ChatOutbox();
    static ChatOutbox& instance();
    static std::shared_ptr<ChatOutbox> createDefault();
    static QString messageKey(qint64 peer);

    // Queues `text` for `peer` (whose name the user is told if it fails);
    // its number.
    quint64 send(qint64 peer, const QString& peerName, const QString& text, bool emptyWhenSent,
                 std::optional<qint64> lastIdWhenSent);
    // `local`, when not sent, and every unsent message after it, in order.
    void sendAgain(qint64 peer, quint64 local);
    // Oldest first; empty for a conversation with nothing waiting.
    const std::vector<Message>& messages(qint64 peer) const;
    const Message* find(qint64 peer, quint64 local) const;
    // A list from the server shows it now: it leaves without telling `changed`
    // (the caller shows the change).
    void settle(qint64 peer, quint64 local);

    // While a screen of the conversation is open it shows what happens there,
    // so a failure is not told elsewhere, and a sent message stays until the
    // screen's list shows it; once none is open, sent messages leave.
    void watch(qint64 peer);
    void unwatch(qint64 peer);
    bool isWatched(qint64 peer) const;

    // Everything goes; answers still to come change nothing.
    void clear();

Q_SIGNALS:
    // A message of the conversation was queued, answered, or marked again.
    void changed(qint64 peer);
    // A POST of the conversation has its answer (either way).
    void answered(qint64 peer);
    // Messages to `peerName` could not be sent while no screen of theirs was open.
    void undelivered(qint64 peer, const QString& peerName);

private:
    struct Conversation {
        QString peerName;
        std::vector<Message> messages;
        int watchers = 0;
    };
    Message* findMessage(qint64 peer, quint64 local);
    void pump(qint64 peer);
    void post(qint64 peer, Message& m);
    void dropSent(qint64 peer);

    QHash<qint64, Conversation> conversations_;
    quint64 nextLocal_ = 0;
    quint64 generation_ = 0;  // raised by clear()
};
