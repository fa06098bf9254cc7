/*
 * Keeps chat messages and announcements in memory and serves them to signed-in users. One
 * Messaging object, seeded when the routes are added, holds both lists, and new entries go at the
 * end. There is no stored conversation: the handlers work out chats and threads on each request by
 * comparing sender and recipient ids. Opening a chat also marks its incoming messages as read,
 * which lowers the unread counts in the thread list. A new message is pushed to its recipient as
 * well when the realtime server is present.
 */
#include "sandbox/sandbox.h"
#include "support/pusher_server.h"

#include <QDateTime>

namespace sandbox {

namespace {

struct Message {
    qint64 id;
    qint64 from;
    qint64 to;
    QString body;
    // One flag is enough because a message has a single recipient. It is set when that person
    // opens the chat.
    bool read;
    QDateTime sentAt;
};

struct Announcement {
    qint64 id;
    QString title;
    QString body;
    QString audience;
    QString author;  // empty: none
};

struct Messaging {
    std::vector<Message> messages;            // oldest first
    std::vector<Announcement> announcements;  // oldest first
    // Ids start at 1 and only go up within a run.
    qint64 nextMessage = 1;
    qint64 nextAnnouncement = 1;

    // The list follows the order of the calls and is not sorted by time, so the message added last
    // counts as the latest.
    void add(qint64 from, qint64 to, const QString& body, bool read, const QDateTime& at) {
        messages.push_back({nextMessage++, from, to, body, read, at});
    }
};

QString roleLabel(const QString& role) {
    static const std::map<QString, QString> labels = {
        {"teacher", "Teacher"}, {"student", "Student"}, {"parent", "Parent"}, {"school_admin", "School Admin"},
        {"district_officer", "District Officer"}, {"gov_officer", "Government Officer"},
        {"curriculum_authority", "Curriculum Authority"}, {"seller", "Marketplace Seller"},
        {"buyer", "Marketplace Buyer"}, {"admin", "Platform Admin"},
    };
    auto it = labels.find(role);
    // A role without a label is returned as it is, so a new role still shows up, under its raw
    // name.
    return it == labels.end() ? role : it->second;
}

// Returns 0 when no account has this email.
qint64 idOf(Data& d, const char* email) {
    Account* a = d.byEmail(QString::fromLatin1(email));
    return a ? a->id : 0;
}

// Looks the accounts up by email, so they have to be loaded first.
void seed(Messaging& m, Data& d) {
    const qint64 teacher = idOf(d, "teacher@quorvin.test");
    const qint64 parent = idOf(d, "parent@quorvin.test");
    const qint64 school = idOf(d, "school@quorvin.test");
    const qint64 student = idOf(d, "student@quorvin.test");
    // All times are set back from this one moment, so the sample chats look recent on each start
    // and keep exact gaps.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m.add(parent, teacher, QStringLiteral("Good morning! Is Kofi's project due on Friday?"), true, now.addSecs(-26 * 3600));
    m.add(teacher, parent, QStringLiteral("Yes, Friday. He can hand it in on Monday if he needs the weekend."), true,
          now.addSecs(-25 * 3600));
    m.add(parent, teacher, QStringLiteral("Thank you, that helps a lot."), false, now.addSecs(-3600));
    m.add(school, teacher, QStringLiteral("Staff meeting moved to 3 pm tomorrow."), false, now.addSecs(-2 * 3600));
    m.add(student, teacher, QStringLiteral("Please can you share the fractions worksheet again?"), true,
          now.addSecs(-5 * 3600));
    m.add(teacher, student, QStringLiteral("Sent it to the class page just now."), true, now.addSecs(-4 * 3600));

    const Account* head = d.byId(school);
    // Without a school account the author is empty, which the list route sends as null.
    const QString author = head ? head->name : QString();
    m.announcements.push_back({m.nextAnnouncement++, QStringLiteral("Sports day on Friday"),
                               QStringLiteral("Classes end at 11:00. Learners should bring water and a hat."),
                               QStringLiteral("all"), author});
    m.announcements.push_back({m.nextAnnouncement++, QStringLiteral("Second term fees"),
                               QStringLiteral("Invoices for the second term are out. Pay at the office or online."),
                               QStringLiteral("parents"), author});
    m.announcements.push_back({m.nextAnnouncement++, QStringLiteral("New library hours"),
                               QStringLiteral("The library now opens at 7:30 every weekday."), QStringLiteral("all"),
                               QString()});
}

// The result depends on who is reading: the same message has "mine" true for its sender and false
// for its recipient.
Json messageJson(const Message& msg, qint64 me) {
    return {{"id", msg.id}, {"mine", msg.from == me}, {"body", s(msg.body)},
            {"sent_at", s(msg.sentAt.toString(Qt::ISODate))}};
}

}  // namespace

void addMessagingRoutes(Sandbox& sb) {
    auto m = std::make_shared<Messaging>();
    seed(*m, sb.data());

    sb.userRoute("GET", "/announcements", [m](Call&) {
        Json out = Json::array();
        // Walks backwards to list the newest first while the stored order stays as it is.
        for (auto it = m->announcements.rbegin(); it != m->announcements.rend(); ++it)
            out.push_back({{"id", it->id}, {"title", s(it->title)}, {"body", s(it->body)},
                           {"audience", s(it->audience)},
                           {"author", it->author.isEmpty() ? Json() : Json(s(it->author))}});
        return ok({{"announcements", out}});
    });

    sb.userRoute("POST", "/announcements", [m](Call& c) {
        const QString title = c.text("title").trimmed();
        const QString body = c.text("body").trimmed();
        if (title.isEmpty()) return invalid("title", QStringLiteral("The title field is required."));
        if (body.isEmpty()) return invalid("body", QStringLiteral("The body field is required."));
        // Only an empty audience becomes "all"; other text is stored as it was sent.
        const QString audience = c.text("audience").isEmpty() ? QStringLiteral("all") : c.text("audience");
        m->announcements.push_back({m->nextAnnouncement++, title, body, audience, c.user->name});
        // back() is the announcement added on the line before, so nothing may be appended in
        // between.
        return Reply::json({{"announcement", {{"id", m->announcements.back().id}, {"title", s(title)}}}}, 201);
    });

    sb.userRoute("GET", "/messages/{id}", [m](Call& c) {
        bool isNumber = false;
        const qint64 peer = c.args.value(QStringLiteral("id")).toLongLong(&isNumber);
        // Text that is not a number converts to 0, so the flag is tested before the id is looked
        // up.
        if (!isNumber || !c.data.byId(peer)) return fail(404, QStringLiteral("There is no such user."));
        const qint64 me = c.user->id;
        Json out = Json::array();
        // Takes a plain reference, not a const one, because the loop changes the read flag in the
        // stored message.
        for (Message& msg : m->messages)
            if ((msg.from == me && msg.to == peer) || (msg.from == peer && msg.to == me)) {
                // Only incoming messages are marked. The user's own stay unread until the other
                // person opens the chat.
                if (msg.to == me) msg.read = true;
                out.push_back(messageJson(msg, me));
            }
        return ok({{"messages", out}});
    });

    sb.userRoute("POST", "/messages/{id}", [m](Call& c) {
        bool isNumber = false;
        const qint64 peer = c.args.value(QStringLiteral("id")).toLongLong(&isNumber);
        if (!isNumber || !c.data.byId(peer)) return fail(404, QStringLiteral("There is no such user."));
        // A message to oneself would have no other side, and the thread list needs one to group
        // by.
        if (peer == c.user->id) return invalid("body", QStringLiteral("You can't message yourself."));
        const QString body = c.text("body").trimmed();
        if (body.isEmpty()) return invalid("body", QStringLiteral("The body field is required."));
        m->add(c.user->id, peer, body, false, QDateTime::currentDateTimeUtc());
        // The recipient's open chat hears of it at once.
        if (c.data.realtime)
            c.data.realtime->trigger(QStringLiteral("private-chat.%1").arg(peer), QStringLiteral("message.sent"),
                                     {{"from", c.user->id}, {"message", messageJson(m->messages.back(), peer)}});
        return Reply::json({{"message", messageJson(m->messages.back(), c.user->id)}}, 201);
    });

    // Registered after "{id}", so these two win over it.
    sb.userRoute("GET", "/messages/threads", [m](Call& c) {
        const qint64 me = c.user->id;
        std::vector<qint64> order;  // peers, latest conversation first
        std::map<qint64, std::pair<QString, int>> last;  // peer -> last message, unread
        // Going from newest to oldest, the first message met for a peer is the latest one, so it
        // fixes both the thread's place and its preview. Older messages only add to the unread
        // count. In the seeded data the teacher's thread with the parent shows the thank-you
        // message and 1 unread.
        for (auto it = m->messages.rbegin(); it != m->messages.rend(); ++it) {
            if (it->from != me && it->to != me) continue;
            // The peer is whichever side is not the current user, so both directions fall into one
            // thread.
            const qint64 peer = it->from == me ? it->to : it->from;
            if (!last.count(peer)) {
                order.push_back(peer);
                last[peer] = {it->body, 0};
            }
            if (it->to == me && !it->read) ++last[peer].second;
        }
        Json out = Json::array();
        for (qint64 peer : order) {
            // If the account can't be found, the thread is still listed, with a null name.
            const Account* a = c.data.byId(peer);
            out.push_back({{"user_id", peer}, {"name", a ? Json(s(a->name)) : Json()},
                           {"last_message", s(last[peer].first)}, {"unread", last[peer].second}});
        }
        return ok({{"threads", out}});
    });

    sb.userRoute("GET", "/messages/contacts", [](Call& c) {
        Json out = Json::array();
        // Leaves out the user, who can't be messaged by themselves, and accounts whose status is
        // not "active".
        for (const Account& a : c.data.accounts)
            if (a.id != c.user->id && a.status == QLatin1String("active"))
                out.push_back({{"id", a.id}, {"name", s(a.name)}, {"role", s(roleLabel(a.role))}});
        return ok({{"contacts", out}});
    });
}

}  // namespace sandbox
