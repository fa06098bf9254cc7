#pragma once

#include "core/network/list_load.h"
#include "core/services/communication_service.h"

#include <QList>
#include <QString>
#include <QWidget>

class AdminErrorCard;
class DashEmptyState;
class QVBoxLayout;
namespace ui {
class LazyColumn;
}

// "/communication": the user's conversations and the organisation's
// announcements in two tabs; "New" picks a contact to write to, "Post" posts
// an announcement to everyone. A conversation opens as a full page over this
// one (ChatScreen), and both lists load again when it closes. No breakpoint of
// its own: the page frame pads by the width it is given.
class CommunicationCenterPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationCenterPage(QWidget* parent = nullptr);

    int tab() const { return state_.tab; }

private:
    struct State {
        int tab = 0;  // 0: Messages, 1: Announcements
        ListLoad load;  // both lists; the newest load wins
        QList<ChatThread> threads;
        QList<Announcement> announcements;
        int version = 0;  // counts the lists stored, so the rows are made once per load
    };

    void load();
    void setTab(int tab);
    void openChat(qint64 userId, const QString& name);
    void postAnnouncement();
    void newChat();
    void apply();
    void fillThreads();
    void fillAnnouncements();

    CommunicationService service_;
    State state_;

    QWidget* newButton_;
    QWidget* postButton_;
    QWidget* tabs_;  // the two segments
    QWidget* progress_;
    AdminErrorCard* failed_;
    DashEmptyState* noThreads_;
    DashEmptyState* noAnnouncements_;
    QWidget* threadCard_;
    ui::LazyColumn* threadRows_;
    ui::LazyColumn* announcementBox_;
    int shownVersion_ = -1;
};
