#pragma once

#include "core/services/chat_outbox.h"
#include "core/services/communication_service.h"
#include "core/ui/conversation_list.h"
#include "features/communication/chat/bubble_diff.h"
#include "features/communication/chat/outbox_reconciler.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

class AppTimer;
class QLineEdit;
class QTimer;
class ReverbService;


// One conversation with another user (the peer), opened by the communication
// centre as a full page over it (Router::pushPage). It polls the conversation
// every 5 seconds and refreshes at once when the own real-time channel
// ("private-chat.<own id>") reports a "message.sent" from the peer, and after
// every send. Bubbles are at most 72 % of the window's width.
//
// The list shown is the server's newest (the answer to the newest read wins;
// an older one that comes later is dropped), reconciled by message id, then
// what the user wrote to the peer that the server's list does not show yet,
// from the process-wide ChatOutbox: a text on its way, marked as sending, or
// one that could not be sent, marked so with "Send again". The outbox posts
// them one at a time in their order, also after this screen has closed. A
// text leaves that tail when a list shows it (by the id of the send's answer,
// or as a new own message with the same text), and its bubble stays for the
// server's message; a text the server took but three lists read after that
// do not show goes. Only the bubbles that changed are made or removed.
//
// Of a long conversation only the newest `bubblesAtOnce` messages are made as
// bubbles when it opens; the next older ones are made each time the user
// scrolls to the top, the messages in view staying where they are. Home or
// Ctrl+Home makes all the older ones, a few at a time between the events of
// the loop so nothing stalls, and stays at the first message.
class ChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pollMs = 5000;
    static constexpr int bubblesAtOnce = 200;

    using Delivery = ChatOutbox::Delivery;

    ChatScreen(const CommunicationService& service, qint64 userId, const QString& name, QWidget* parent = nullptr);
    ~ChatScreen() override;

    qint64 userId() const { return userId_; }
    // The messages shown, oldest first, with how each one stands.
    const QList<ChatMessage>& messages() const { return shown_; }
    Delivery delivery(int index) const { return keys_[size_t(index)].delivery; }
    bool isLoading() const { return state_.loading; }
    QLineEdit* input() const { return input_; }
    // Bubbles made since the screen opened (tests).
    int bubblesMade() const { return bubblesMade_; }

protected:
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct State {
        QList<ChatMessage> server;  // the newest list from the server
        bool loading = true;
        quint64 reads = 0;        // reads started
        quint64 shownRead = 0;    // the read whose answer is shown
    };
    void stopWatching();
    void load();
    void read(bool first);
    void connectReverb();
    void refresh();
    void toEnd();
    void send();
    void outboxChanged();
    void applyServer(QList<ChatMessage> messages, quint64 readNumber);
    // Shows what the state holds; a change goes to the end of the list
    // unless `keepPlace` (older messages made at the top).
    void apply(bool keepPlace = false);
    // The server's index of the oldest message made as a bubble.
    qsizetype firstShown() const { return std::clamp<qsizetype>(older_, 0, state_.server.size()); }
    QWidget* makeBubble(const ChatMessage& m, Delivery delivery, quint64 local);
    void setFooter(QWidget* bubble, Delivery delivery, quint64 local);
    void nameBubble(ui::ChatBubble* bubble, Delivery delivery) const;
    void sizeBubbles();
    BubbleKey keyOf(qsizetype index) const;
    void showOlderAtTop();
    // Makes the older bubbles down to the server's index `target` in steps;
    // `toStart`: staying at the top, on the way to the first message.
    void makeOlder(qsizetype target, bool toStart);
    void stepOlder();
    void prependOlder(qsizetype to);
    // What the conversation has waiting in the outbox, oldest first.
    const std::vector<ChatOutbox::Message>& outbox() const;

    CommunicationService service_;
    qint64 userId_;
    QString name_;
    State state_;
    OutboxReconciler reconciler_;
    QPointer<ChatOutbox> outbox_;
    bool watching_ = true;  // the outbox knows this screen shows the conversation

    // What is shown, in step with the list's items.
    QList<ChatMessage> shown_;
    std::deque<BubbleKey> keys_;
    std::deque<BubbleKey> spareKeys_;  // a buffer reused by apply()
    BubbleDiff diff_;
    qsizetype older_ = -1;  // the oldest messages not made as bubbles; -1: not read yet

    AppTimer* poll_;
    ReverbService* reverb_;
    QMetaObject::Connection eventSub_;
    QWidget* progress_;
    ui::ConversationList* list_;
    QLineEdit* input_;
    QWidget* sendButton_;
    int bubbleWidth_ = 0;
    qsizetype olderTarget_ = -1;  // making older bubbles down to this index; -1: not
    bool toStart_ = false;        // on the way to the first message
    QTimer* startStepper_;
    int olderStep_ = 8;           // how many to make at the next step
    int bubblesMade_ = 0;
};
