/*
 * Keeps a queue of written messages per peer and posts them one by one through
 * CommunicationService. send() and sendAgain() mark messages as sending, and pump() picks the
 * first such message and gives it to post(). The answer updates the message and releases the
 * peer's key in PendingRequests, whose `ended` signal leads back to pump() for the next one. A
 * generation number, raised by clear(), separates answers to dropped messages from current ones.
 */
#include "core/services/chat_outbox.h"

#include "core/app/quorvin_app.h"
#include "core/json/json_read.h"
#include "core/services/communication_service.h"
#include "core/services/pending_requests.h"
#include "core/session/session_cubit.h"

#include <QPointer>

namespace {

// The "message" "id" of a send's reply, when it has one.
std::optional<qint64> replyId(const Json& reply) {
    // A reply without an integer id yields nothing, yet the message still counts as sent; only its
    // serverId stays empty.
    JsonReader r(reply);
    const JsonReader message = r.objectOrEmpty("message");
    const Json* id = message.find("id");
    if (id && id->is_number_integer()) return message.integer("id", 0);
    return std::nullopt;
}

// messages() returns a reference, so an unknown peer needs an empty list that outlives the call.
const std::vector<ChatOutbox::Message> kNone;

}  // namespace

ChatOutbox::ChatOutbox() {
    // What was written before a sign-out is nobody's to send any more.
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] {
        if (SessionCubit::instance().statePtr() == AppUser::signedOut()) clear();
    });
    connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this](const QString& key) {
        // messageKey(0) is "message:0"; without its last character it is the prefix "message:", so
        // the key format is written only in messageKey().
        static const QString prefix = messageKey(0).chopped(1);
        if (!key.startsWith(prefix)) return;
        bool number = false;
        // "message:42" gives peer 42. `ended` also fires for other keys, such as those of
        // checkouts, which the prefix test turns away.
        const qint64 peer = key.mid(prefix.size()).toLongLong(&number);
        if (number) pump(peer);
    });
}

ChatOutbox& ChatOutbox::instance() { return QuorvinApp::current().get<ChatOutbox>(); }

std::shared_ptr<ChatOutbox> ChatOutbox::createDefault() { return std::make_shared<ChatOutbox>(); }

QString ChatOutbox::messageKey(qint64 peer) { return QStringLiteral("message:") + QString::number(peer); }

quint64 ChatOutbox::send(qint64 peer, const QString& peerName, const QString& text, bool emptyWhenSent,
                         std::optional<qint64> lastIdWhenSent) {
    // Creates the conversation on first use. The reference is not used after the signal below,
    // because a slot may change the hash.
    Conversation& c = conversations_[peer];
    c.peerName = peerName;
    Message m;
    m.local = ++nextLocal_;
    m.text = text;
    m.emptyWhenSent = emptyWhenSent;
    m.lastIdWhenSent = lastIdWhenSent;
    c.messages.push_back(m);
    Q_EMIT changed(peer);
    // Does nothing while an earlier message to this peer awaits its answer; the `ended` signal
    // starts this one later.
    pump(peer);
    return m.local;
}

void ChatOutbox::sendAgain(qint64 peer, quint64 local) {
    auto it = conversations_.find(peer);
    if (it == conversations_.end()) return;
    bool from = false;
    for (Message& m : it->messages) {
        // Stays true from the chosen message onward. With 5, 6 and 7 failed, choosing 6 marks 6
        // and 7 and leaves 5 failed.
        from = from || m.local == local;
        if (from && m.delivery == Delivery::failed) m.delivery = Delivery::sending;
    }
    if (!from) return;
    Q_EMIT changed(peer);
    pump(peer);
}

// The reference, like the pointer from find(), holds only until the outbox next changes, so
// callers should not keep it.
const std::vector<ChatOutbox::Message>& ChatOutbox::messages(qint64 peer) const {
    auto it = conversations_.constFind(peer);
    return it == conversations_.cend() ? kNone : it->messages;
}

const ChatOutbox::Message* ChatOutbox::find(qint64 peer, quint64 local) const {
    for (const Message& m : messages(peer))
        if (m.local == local) return &m;
    return nullptr;
}

ChatOutbox::Message* ChatOutbox::findMessage(qint64 peer, quint64 local) {
    auto it = conversations_.find(peer);
    if (it == conversations_.end()) return nullptr;
    for (Message& m : it->messages)
        if (m.local == local) return &m;
    return nullptr;
}

void ChatOutbox::settle(qint64 peer, quint64 local) {
    auto it = conversations_.find(peer);
    if (it == conversations_.end()) return;
    // A message may be removed while its POST is still out; the answer then finds no message and
    // only `answered` is told.
    std::erase_if(it->messages, [local](const Message& m) { return m.local == local; });
}

void ChatOutbox::watch(qint64 peer) { ++conversations_[peer].watchers; }

void ChatOutbox::unwatch(qint64 peer) {
    auto it = conversations_.find(peer);
    // An unwatch() without a matching watch() is ignored, so the count never falls below zero.
    if (it == conversations_.end() || it->watchers == 0) return;
    if (--it->watchers == 0) dropSent(peer);
}

bool ChatOutbox::isWatched(qint64 peer) const {
    auto it = conversations_.constFind(peer);
    return it != conversations_.cend() && it->watchers > 0;
}

void ChatOutbox::dropSent(qint64 peer) {
    auto it = conversations_.find(peer);
    if (it == conversations_.end()) return;
    // The server has them: the conversation read next shows them.
    std::erase_if(it->messages, [](const Message& m) { return m.delivery == Delivery::sent; });
}

void ChatOutbox::clear() {
    // Answers to POSTs already out carry the old number and are ignored by the handler in post().
    ++generation_;
    QList<qint64> peers;
    // The peers are gathered first, so that signals go out only after every list is empty and no
    // slot can disturb the loop over the hash.
    for (auto it = conversations_.cbegin(); it != conversations_.cend(); ++it)
        if (!it->messages.empty()) peers.push_back(it.key());
    // Only the messages go: the entries keep their watcher counts, since open screens will still
    // call unwatch().
    for (auto it = conversations_.begin(); it != conversations_.end(); ++it) it->messages.clear();
    for (qint64 peer : peers) Q_EMIT changed(peer);
}

void ChatOutbox::pump(qint64 peer) {
    auto it = conversations_.find(peer);
    if (it == conversations_.end()) return;
    if (PendingRequests::instance().isPending(messageKey(peer))) return;
    // Failed messages are passed over, so a new text goes out even when an older one before it
    // failed.
    for (Message& m : it->messages)
        if (m.delivery == Delivery::sending) {
            post(peer, m);
            return;
        }
}

void ChatOutbox::post(qint64 peer, Message& m) {
    const QString key = messageKey(peer);
    if (!PendingRequests::instance().begin(key)) return;
    ++m.posts;
    // The answer looks the message up by number: a reference to it could dangle once the list
    // grows or shrinks.
    const quint64 local = m.local;
    const quint64 generation = generation_;
    QPointer<PendingRequests> pending(&PendingRequests::instance());
    CommunicationService().send(peer, m.text, this, [this, pending, key, peer, local, generation](Result<Json> r) {
        // The key is released below even when the generation differs; otherwise messages written
        // to this peer after a clear() would never leave.
        if (generation == generation_) {
            if (Message* m = findMessage(peer, local)) {
                Conversation& c = conversations_[peer];
                if (r.ok()) {
                    m->delivery = Delivery::sent;
                    m->serverId = replyId(r.value());
                    // This may erase the message `m` points to, so `m` must not be used after it.
                    if (c.watchers == 0) dropSent(peer);
                } else {
                    // It and what waits behind it stay with the conversation, unsent.
                    for (Message& later : c.messages)
                        if (later.delivery == Delivery::sending) later.delivery = Delivery::failed;
                    m->delivery = Delivery::failed;
                    // Told once per failed POST, not once for each message that fails along with
                    // it.
                    if (c.watchers == 0) Q_EMIT undelivered(peer, c.peerName);
                }
                Q_EMIT changed(peer);
            }
            Q_EMIT answered(peer);
        }
        // The next message of the conversation may leave now.
        if (pending) pending->end(key);
    });
}
