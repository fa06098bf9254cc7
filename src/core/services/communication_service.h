#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
class JsonReader;

// One organisation-wide announcement, an item of "announcements". Its "id"
// must be a number; it is not kept.
class Announcement {
public:
    struct Fields {
        QString title;                           // "title", default ""
        QString body;                            // "body", default ""
        QString audience = QStringLiteral("all");  // "audience", shown as a chip
        std::optional<QString> author;           // "author", the author's name
    };

    Announcement() = default;
    explicit Announcement(Fields fields) : f_(std::move(fields)) {}
    static Announcement read(const JsonReader& r);

    const QString& title() const { return f_.title; }
    const QString& body() const { return f_.body; }
    const QString& audience() const { return f_.audience; }
    const std::optional<QString>& author() const { return f_.author; }

private:
    Fields f_;
};

// One conversation of the signed-in user, an item of "threads".
class ChatThread {
public:
    struct Fields {
        qint64 userId = 0;                      // "user_id", the other participant; required
        QString name = QStringLiteral("User");  // "name", the other participant's name
        QString lastMessage;                    // "last_message", default ""
        qint64 unread = 0;                      // "unread"
    };

    ChatThread() = default;
    explicit ChatThread(Fields fields) : f_(std::move(fields)) {}
    static ChatThread read(const JsonReader& r);

    qint64 userId() const { return f_.userId; }
    const QString& name() const { return f_.name; }
    const QString& lastMessage() const { return f_.lastMessage; }
    qint64 unread() const { return f_.unread; }

private:
    Fields f_;
};

// One message, an item of "messages"; the chat screen also makes one for a
// text it has just sent. "id", when present, must be a number: the chat
// screen tells messages apart by it.
class ChatMessage {
public:
    struct Fields {
        bool mine = false;         // "mine": written by the signed-in user
        QString body;              // "body", default ""
        std::optional<qint64> id;  // "id"; absent or null: none
    };

    ChatMessage() = default;
    explicit ChatMessage(Fields fields) : f_(std::move(fields)) {}
    ChatMessage(bool mine, QString body, std::optional<qint64> id = std::nullopt) : f_{mine, std::move(body), id} {}
    static ChatMessage read(const JsonReader& r);

    bool mine() const { return f_.mine; }
    const QString& body() const { return f_.body; }
    const std::optional<qint64>& id() const { return f_.id; }

private:
    Fields f_;
};

// A user the signed-in user may write to, an item of "contacts".
class Contact {
public:
    struct Fields {
        qint64 id = 0;                          // "id", the conversation's user id; required
        QString name = QStringLiteral("User");  // "name"
        QString role;                           // "role", shown under the name; default ""
    };

    Contact() = default;
    explicit Contact(Fields fields) : f_(std::move(fields)) {}
    static Contact read(const JsonReader& r);

    qint64 id() const { return f_.id; }
    const QString& name() const { return f_.name; }
    const QString& role() const { return f_.role; }

private:
    Fields f_;
};

// Messages between users and organisation-wide announcements. Lists come in
// the server's order; one item that breaks the reading rules fails the list.
class CommunicationService {
public:
    // Over ApiClient::instance().
    CommunicationService();
    explicit CommunicationService(ApiClient& api);

    // GET "/announcements"; "announcements" (empty when absent).
    void announcements(QObject* context, Callback<QList<Announcement>> done) const;
    // POST "/announcements" {"title", "body", "audience": "all"}; the reply object.
    void postAnnouncement(const QString& title, const QString& body, QObject* context, Callback<Json> done) const;
    // GET "/messages/threads"; "threads" (empty when absent).
    void threads(QObject* context, Callback<QList<ChatThread>> done) const;
    // GET "/messages/<user id>"; "messages", oldest first as the server sends them.
    void thread(qint64 userId, QObject* context, Callback<QList<ChatMessage>> done) const;
    // POST "/messages/<user id>" {"body"}; the reply object.
    void send(qint64 userId, const QString& text, QObject* context, Callback<Json> done) const;
    // GET "/messages/contacts"; "contacts" (empty when absent).
    void contacts(QObject* context, Callback<QList<Contact>> done) const;

private:
    ApiClient* api_;
};
