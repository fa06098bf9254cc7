/*
 * Reads announcements, chat threads, messages and contacts from the server, and posts new
 * announcements and messages. The list calls pass through readingReply, which applies the matching
 * read() to each item of a named array. The two posting calls hand the reply's JSON to `done`
 * unread, and ChatOutbox takes the new message's id from it.
 */
#include "core/services/communication_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/reply_reading.h"

Announcement Announcement::read(const JsonReader& r) {
    // Called for its check alone: an announcement must have an id, but the value is not kept.
    r.requiredInt("id");
    Fields f;
    f.title = r.text("title", QString());
    f.body = r.text("body", QString());
    f.audience = r.text("audience", f.audience);
    // Stays optional instead of falling back to a text, so a missing author can be told from an
    // empty one.
    f.author = r.optText("author");
    return Announcement(std::move(f));
}

ChatThread ChatThread::read(const JsonReader& r) {
    Fields f;
    // The peer's id, the number that thread() and send() take as `userId`, so an item without it
    // would be of no use.
    f.userId = r.requiredInt("user_id");
    f.name = r.text("name", f.name);
    f.lastMessage = r.text("last_message", QString());
    f.unread = r.integer("unread", f.unread);
    return ChatThread(std::move(f));
}

ChatMessage ChatMessage::read(const JsonReader& r) {
    std::optional<qint64> id;
    // A missing or null id leaves the value empty. integer() by itself would give its fallback 0,
    // which looks like a real id.
    if (const Json* v = r.find("id"); v && !v->is_null()) id = r.integer("id", 0);
    return ChatMessage(r.flag("mine"), r.text("body", QString()), id);
}

Contact Contact::read(const JsonReader& r) {
    Fields f;
    f.id = r.requiredInt("id");
    f.name = r.text("name", f.name);
    f.role = r.text("role", QString());
    return Contact(std::move(f));
}

CommunicationService::CommunicationService() : api_(&ApiClient::instance()) {}
CommunicationService::CommunicationService(ApiClient& api) : api_(&api) {}

void CommunicationService::announcements(QObject* context, Callback<QList<Announcement>> done) const {
    api_->get("/announcements", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("announcements", &Announcement::read);
              }));
}

void CommunicationService::postAnnouncement(const QString& title, const QString& body, QObject* context,
                                            Callback<Json> done) const {
    // The audience is fixed here, so every announcement sent through this call is addressed to
    // "all".
    api_->post("/announcements", Json{{"title", sstr(title)}, {"body", sstr(body)}, {"audience", "all"}}, context,
               std::move(done));
}

void CommunicationService::threads(QObject* context, Callback<QList<ChatThread>> done) const {
    api_->get("/messages/threads", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("threads", &ChatThread::read);
              }));
}

void CommunicationService::thread(qint64 userId, QObject* context, Callback<QList<ChatMessage>> done) const {
    // Same path as send(): GET reads the conversation with this user, POST adds a message to it.
    api_->get(ApiPath("/messages").id(userId), context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("messages", &ChatMessage::read);
              }));
}

void CommunicationService::send(qint64 userId, const QString& text, QObject* context, Callback<Json> done) const {
    // Keeps no order between calls and holds no text for another try; ChatOutbox does both for
    // chat messages.
    api_->post(ApiPath("/messages").id(userId), Json{{"body", sstr(text)}}, context, std::move(done));
}

void CommunicationService::contacts(QObject* context, Callback<QList<Contact>> done) const {
    api_->get("/messages/contacts", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("contacts", &Contact::read);
              }));
}
