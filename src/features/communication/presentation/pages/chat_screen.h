#pragma once

#include "core/services/communication_service.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

class AppTimer;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class ReverbService;

// One conversation with another user (the peer), opened by the communication
// centre as a full page over it (Router::pushPage). It polls the conversation
// every 5 seconds and refreshes at once when the own real-time channel
// ("private-chat.<own id>") reports a "message.sent" from the peer; a refresh
// replaces the list only when the number of messages changed. Sent text shows
// at once. Bubbles are at most 72 % of the window's width.
class ChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pollMs = 5000;

    ChatScreen(const CommunicationService& service, qint64 userId, const QString& name, QWidget* parent = nullptr);
    ~ChatScreen() override;

    qint64 userId() const { return userId_; }
    const QList<ChatMessage>& messages() const { return state_.messages; }
    bool isLoading() const { return state_.loading; }
    ReverbService* reverb() const { return reverb_; }
    QScrollArea* messageList() const { return scroll_; }
    QLineEdit* input() const { return input_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct State {
        QList<ChatMessage> messages;
        bool loading = true;
        int version = 0;  // counts the lists shown, so the bubbles are made once per list
    };

    void load();
    void connectReverb();
    void refresh();
    void toEnd();
    void send();
    void replaceList(QList<ChatMessage> messages);
    void apply();
    void sizeBubbles();

    CommunicationService service_;
    qint64 userId_;
    QString name_;
    State state_;

    AppTimer* poll_;
    ReverbService* reverb_;
    QMetaObject::Connection eventSub_;
    QWidget* progress_;
    QScrollArea* scroll_;
    QVBoxLayout* bubbles_;
    QLineEdit* input_;
    QVariantAnimation* scrollAnimation_;
    int shownVersion_ = -1;
    int bubbleWidth_ = 0;
};
