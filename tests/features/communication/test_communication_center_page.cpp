/*
 * Drives the communication page through the names and roles it exposes to accessibility tools,
 * against a backend whose answers are scripted route by route. A test sets its replies, opens the
 * page, acts on tabs, buttons and dialogs, then compares the visible texts and the requests the
 * backend recorded. The page reads threads first and announcements only after threads succeed, so
 * many request counts and held replies below rest on that order. A reply marked with hold() stays
 * back until release(), which lets a test look at the page in the middle of a load. Checks that
 * something did not happen come after a wait, since they would otherwise pass too early.
 */
#include "communication_fixture.h"

#include "core/network/api_client.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/tappable.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The first row has a name with text, an "&" that must come out unchanged and a three-digit unread
// count. The second has an empty name and a zero count, which must produce no count text at all.
const BackendJson kThreads = {{"threads",
                               {{{"user_id", 4}, {"name", "Kwame Boateng"}, {"last_message", "See you at 3 & not later"},
                                 {"unread", 120}},
                                {{"user_id", 5}, {"name", ""}, {"last_message", "Thanks"}, {"unread", 0}}}}};
// The second entry has a null author, which the page shows as "by Staff", while the first shows
// "by Ama Mensah".
const BackendJson kAnnouncements = {
    {"announcements",
     {{{"id", 2}, {"title", "Second term fees"}, {"body", "Invoices are out."}, {"audience", "parents"},
       {"author", "Ama Mensah"}},
      {{"id", 1}, {"title", "Library hours"}, {"body", "Opens at 7:30."}, {"audience", "all"}, {"author", nullptr}}}}};

// The texts of the page below the tabs, as a screen reader reads them.
QStringList texts(ScreenDriver& d) {
    // Keeps what follows the first "Announcements", which is the last tab's label, so the window's
    // earlier texts drop out. If that label is absent, indexOf gives -1, the start becomes 0 and
    // the whole list comes back, so a comparison fails with everything visible.
    QStringList all = d.names(QAccessible::StaticText);
    return all.mid(all.indexOf(QStringLiteral("Announcements")) + 1);
}

// Clicks the open dialog's button (the page behind has one of the same name).
bool clickInDialog(CentreScreen& s, const QString& name) {
    // False means that no dialog is open or that it has no button of this name. True says only
    // that the click was sent, so callers still have to wait for its effect.
    if (!s.modal()) return false;
    for (ui::Tappable* t : s.modal()->findChildren<ui::Tappable*>()) {
        if (t->accessibleName() != name) continue;
        QTest::mouseClick(t, Qt::LeftButton);
        return true;
    }
    return false;
}

// Waits for the "Loading" bar to be gone. It also returns true at once if no bar has appeared yet,
// so call it when a load is already showing; for a reload, first check that the load has begun.
bool loaded(ScreenDriver& d) {
    return d.waitFor([&] { return !d.has(QAccessible::ProgressBar, QStringLiteral("Loading")); });
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Each run builds its own backend and page inside the function, so rows don't see
// one another's requests or replies. QVERIFY and QCOMPARE return from the function on failure, so
// later steps can rely on the earlier ones.
class TestCommunicationCenterPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Conversations first, then announcements; switching tabs loads nothing.
    void showsBothListsInTheirTabs() {
        CentreScreen s;
        // Holding the threads answer freezes the page in its first load, so the order of the
        // requests and the "Loading" bar can be checked without a race.
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads).hold());
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(d.waitForRequest("GET", "/messages/threads"));
        // Announcements are not asked for while threads are unanswered; the request comes only
        // after the release below.
        QVERIFY(s.backend.requestsTo("GET", "/announcements").isEmpty());
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("New")));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitForRequest("GET", "/announcements"));
        QVERIFY(loaded(d));
        // The unread count 120 is shown in full, the empty name stays an empty text, and the
        // unread count 0 adds nothing after "Thanks".
        QCOMPARE(texts(d), (QStringList{"Kwame Boateng", "See you at 3 & not later", "120", "", "Thanks"}));
        // The avatars: the first character, "?" for an empty name.
        QCOMPARE(d.names(QAccessible::Button).mid(1), (QStringList{"Kwame Boateng", "? Thanks"}));
        QVERIFY(qobject_cast<ui::Tappable*>(d.find(QAccessible::PageTab, QStringLiteral("Messages")))->isSelected());

        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("Post")));
        // The action button belongs to the tab: "New" goes away when "Post" appears.
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("New")));
        QCOMPARE(texts(d), (QStringList{"Second term fees", "parents", "Invoices are out.", "by Ama Mensah",
                                        "Library hours", "all", "Opens at 7:30.", "by Staff"}));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Messages")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Kwame Boateng")));
        // One request for threads and one for announcements make the two; a tab switch that loaded
        // again would raise the count.
        QCOMPARE(s.backend.requests().size(), 2);
    }

    // Empty lists show the empty states.
    void emptyListsShowTheEmptyStates() {
        CentreScreen s;
        // The object has no "threads" key at all, and the page must treat that as an empty list,
        // not as a failure. The same holds for announcements below.
        s.backend.reply("GET", "/messages/threads", Reply::json(BackendJson::object()));
        s.backend.reply("GET", "/announcements", Reply::json(BackendJson::object()));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("No conversations")), d.why());
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Tap \u201CNew\u201D to message someone in your organization.")));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("No announcements")));
        QVERIFY(d.has(QAccessible::StaticText,
                      QStringLiteral("Tap \u201CPost\u201D to share an update with your organization.")));
        // The absence of "Retry" and of a snack is what tells an empty answer from a failed one.
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(s.snack().isEmpty());
    }

    // A load that fails in either half says so with the server's message and
    // "Retry" on both tabs, and shows no empty state the server never sent;
    // "Retry" loads both lists again.
    void aFailedLoadSaysSoWithRetry_data() {
        QTest::addColumn<int>("threadsStatus");
        QTest::addColumn<int>("announcementsStatus");
        QTest::newRow("announcements fail") << 200 << 500;
        QTest::newRow("threads fail") << 500 << 200;
    }
    void aFailedLoadSaysSoWithRetry() {
        QFETCH(int, threadsStatus);
        QFETCH(int, announcementsStatus);
        CentreScreen s;
        // Turns a row's status into a reply: 200 sends the list, anything else sends an error
        // carrying the message the page has to show.
        const auto reply = [](const BackendJson& body, int status) {
            return status == 200 ? Reply::json(body) : Reply::message(status, "Down for a moment");
        };
        s.backend.reply("GET", "/messages/threads", reply(kThreads, threadsStatus));
        s.backend.reply("GET", "/announcements", reply(kAnnouncements, announcementsStatus));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Down for a moment")), d.why());
        // With threads at 200 the page goes on to announcements, giving 1 request; with threads at
        // 500 it stops there, giving 0.
        QCOMPARE(s.backend.requestsTo("GET", "/announcements").size(), threadsStatus == 200 ? 1 : 0);
        // "Messages" comes last so that the loop ends on the tab where the conversation is looked
        // for after "Retry".
        for (const char* tab : {"Announcements", "Messages"}) {
            QVERIFY(d.click(QAccessible::PageTab, QString::fromLatin1(tab)));
            QVERIFY2(d.has(QAccessible::StaticText, QStringLiteral("Down for a moment")), tab);
            QVERIFY(d.has(QAccessible::Button, QStringLiteral("Retry")));
            // The list names matter as much as the empty states: in the "announcements fail" row
            // the threads did arrive, yet "Kwame Boateng" must not be shown, because a load counts
            // only as a whole.
            for (const char* notSent : {"No conversations", "No announcements", "Kwame Boateng", "Library hours"})
                QVERIFY2(!d.has(QAccessible::StaticText, QString::fromUtf8(notSent)), notSent);
        }
        QVERIFY(s.snack().isEmpty());

        // A later reply for the same route takes the place of the failing one, so the next load
        // succeeds in both rows.
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("Kwame Boateng")), d.why());
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Down for a moment")));
        QVERIFY(!d.has(QAccessible::Button, QStringLiteral("Retry")));
        // One threads request from opening and one from "Retry". This holds in both rows, because
        // every load begins with threads.
        QCOMPARE(s.backend.requestsTo("GET", "/messages/threads").size(), 2);
    }

    // Posting: the dialog's texts trimmed, the audience "all", a message and
    // both lists loaded again.
    void postingAnAnnouncement() {
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("POST", "/announcements", Reply::json({{"announcement", {{"id", 3}}}}, 201));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Post")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("New announcement")), d.why());
        // The spaces around both texts are there to be trimmed: "  Sports day  " must reach the
        // server as "Sports day".
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Title"), QStringLiteral("  Sports day  ")));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message"), QStringLiteral(" Bring water. ")));
        // Must be set before the click on "Post", since the reload follows the answer to the post
        // and would otherwise finish before "Loading" could be seen.
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads).hold());
        QVERIFY(clickInDialog(s, QStringLiteral("Post")));
        auto req = d.waitForRequest("POST", "/announcements");
        QVERIFY(req);
        // The audience was never entered in the dialog; the page supplies "all" itself.
        QCOMPARE(req->json(), BackendJson({{"title", "Sports day"}, {"body", "Bring water."}, {"audience", "all"}}));
        QVERIFY(d.waitFor([&] { return s.snack() == QStringLiteral("Announcement posted."); }));
        QVERIFY(d.waitForRequest("GET", "/messages/threads"));
        // The first load's threads reply was not held, so one held reply can only be the reload's.
        // This shows the second load is under way before the bar is checked.
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        QVERIFY(s.backend.release());
        QVERIFY(d.waitForRequest("GET", "/announcements"));
        QVERIFY(loaded(d));
        QVERIFY(!s.modal());
    }

    // The page left while an announcement is posted: the answer still shows
    // in the window, and a page opened again meanwhile reads the lists again.
    void postingOutlivesThePage() {
        // Built by hand because the test has to delete the page while its window lives on. Locals
        // are destroyed in reverse order, so the window goes before the backend and the scope it
        // works with.
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        // The held answer keeps the post unfinished while the first page is deleted and the second
        // one opens.
        backend.reply("POST", "/announcements", Reply::json({{"announcement", {{"id", 3}}}}, 201).hold());
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        // QPointer becomes null when the page is destroyed, whether by the deletes below or with
        // the window after an early return, so it never dangles.
        QPointer<CommunicationCenterPage> page = new CommunicationCenterPage;
        box->addWidget(page);
        window.resize(1100, 860);
        window.show();
        ScreenDriver d(&window, &backend);
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Post")));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Title"), QStringLiteral("Sports day")));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message"), QStringLiteral("Bring water.")));
        // The dialog is reached through the window's overlay host, because clickInDialog needs a
        // CentreScreen and this test has none.
        ui::Modal* modal = ui::OverlayHost::of(&window)->topModal();
        QVERIFY(modal);
        for (ui::Tappable* t : modal->findChildren<ui::Tappable*>())
            if (t->accessibleName() == QLatin1String("Post")) QTest::mouseClick(t, Qt::LeftButton);
        QVERIFY(d.waitForRequest("POST", "/announcements"));
        delete page;
        page = new CommunicationCenterPage;
        box->addWidget(page);
        // The second announcements request belongs to the new page's own load. It has to be
        // finished before the release, or the third request could not be credited to the post.
        QVERIFY(d.waitFor([&] { return backend.requestsTo("GET", "/announcements").size() == 2; }));
        QVERIFY(loaded(d));
        QVERIFY(backend.release());
        QVERIFY(d.waitFor([&] {
            // The snack is read from the window, not from a page, as the page that sent the post
            // is gone by now.
            return shownSnackText(&window) == QLatin1String("Announcement posted.");
        }));
        // The counts run 1 for the first page, 2 for the second page opening and 3 for the reload
        // after the post. The page that reloads is not the one that posted.
        QVERIFY(d.waitFor([&] { return backend.requestsTo("GET", "/announcements").size() == 3; }));
        QCOMPARE(backend.requestsTo("POST", "/announcements").size(), 1);
        delete page;
    }

    // Two loads overlapping: the newer one's lists stay, whenever the older
    // one's answer comes in.
    void theNewestLoadWins() {
        CentreScreen s;
        // The name "Older List" occurs nowhere else, so seeing it would prove that the late answer
        // had replaced the newer list.
        const BackendJson older = {{"threads", {{{"user_id", 9}, {"name", "Older List"}, {"last_message", "old"}}}}};
        s.backend.reply("GET", "/messages/threads", Reply::json(older).hold());
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("POST", "/announcements", Reply::json({{"announcement", {{"id", 3}}}}, 201));
        s.open();
        ScreenDriver d = s.driver();
        // The first request must have arrived before the route gets its new reply below. Otherwise
        // it would be answered with kThreads and the two loads would never overlap.
        QVERIFY(d.waitForRequest("GET", "/messages/threads"));
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        // A post while the first load runs loads both lists again.
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Post")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("New announcement")), d.why());
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Title"), QStringLiteral("Sports day")));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message"), QStringLiteral("Bring water.")));
        QVERIFY(clickInDialog(s, QStringLiteral("Post")));
        QVERIFY(d.waitForRequest("POST", "/announcements"));
        QVERIFY(d.waitForRequest("GET", "/messages/threads"));
        QVERIFY(d.waitForRequest("GET", "/announcements"));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Messages")));
        // The newer load is complete on screen here while the older one is still held, which sets
        // up the late arrival.
        QVERIFY(d.waitFor(QAccessible::StaticText, QStringLiteral("Kwame Boateng")));
        // The older answer arrives last and changes nothing.
        QVERIFY(s.backend.release());
        // An idle backend shows that the answer went out, and a pending count of zero that the
        // client is done with it. Without both waits the checks below could pass before the older
        // answer arrived.
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Kwame Boateng")));
        QVERIFY(!d.has(QAccessible::StaticText, QStringLiteral("Older List")));
        QVERIFY(!d.has(QAccessible::ProgressBar, QStringLiteral("Loading")));
        // Two loads asked for threads but only the newer went on to announcements. The older one,
        // once overtaken, must stop after its threads answer instead of sending its second
        // request.
        QCOMPARE(s.backend.requestsTo("GET", "/announcements").size(), 1);
    }

    // With a text left blank, "Post" and Enter in the title keep the dialog
    // and what was typed, and the blank text takes the focus; once both are
    // given, the same key posts.
    void blankTextKeepsTheDialog_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("how");  // "Post" or "Enter" in the title
        // Names the field that must hold the focus after the refused attempt, which is also the
        // field filled in afterwards.
        QTest::addColumn<QString>("focus");
        QTest::newRow("enter, no message yet") << "Sports day" << "" << "Enter" << "Message";
        QTest::newRow("enter, blank message") << "Sports day" << "  " << "Enter" << "Message";
        QTest::newRow("enter, blank title") << " " << "Bring water." << "Enter" << "Title";
        QTest::newRow("post, blank title") << "   " << "Bring water." << "Post" << "Title";
        QTest::newRow("post, blank message") << "Sports day" << "   " << "Post" << "Message";
    }
    void blankTextKeepsTheDialog() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, how);
        QFETCH(QString, focus);
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("POST", "/announcements", Reply::json({{"announcement", {{"id", 3}}}}, 201));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Post")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("New announcement")), d.why());
        // Submits in the row's own way. Typing an empty string into the title only brings the
        // keyboard there without changing its text, so that Return is pressed in the title and not
        // in the message.
        const auto submit = [&] {
            if (how == QLatin1String("Post")) return clickInDialog(s, QStringLiteral("Post"));
            return d.type(QAccessible::EditableText, QStringLiteral("Title"), QString()) && d.press(Qt::Key_Return);
        };
        // The row with an empty message leaves the field untouched, unlike the rows that type only
        // spaces. The title is filled last, so rows expecting "Message" need the focus to move.
        if (!message.isEmpty()) QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message"), message));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Title"), title));
        QVERIFY(submit());
        QTest::qWait(100);  // checks that the dialog stays
        QVERIFY(s.modal());
        QCOMPARE(QApplication::focusWidget(), d.find(QAccessible::EditableText, focus));
        // Compared with the untrimmed input: a title of three spaces must still be three spaces,
        // as trimming applies to what is sent and not to the fields.
        QCOMPARE(qobject_cast<QLineEdit*>(d.find(QAccessible::EditableText, QStringLiteral("Title")))->text(), title);
        QCOMPARE(qobject_cast<QPlainTextEdit*>(d.find(QAccessible::EditableText, QStringLiteral("Message")))->toPlainText(),
                 message);
        QVERIFY(s.backend.requestsTo("POST", "/announcements").isEmpty());

        // The missing text given, the same way posts.
        QVERIFY(d.type(QAccessible::EditableText, focus, focus == QLatin1String("Title") ? "Sports day" : "Bring water."));
        // Any spaces typed earlier may still surround the new text, but the request below must
        // carry the trimmed values.
        QVERIFY(submit());
        auto req = d.waitForRequest("POST", "/announcements");
        QVERIFY(req);
        QCOMPARE(req->json(), BackendJson({{"title", "Sports day"}, {"body", "Bring water."}, {"audience", "all"}}));
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
    }

    // The dialog's other ways out post nothing; a refusal is a message.
    void postingOtherwise_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        // The backend would accept a post with 201 here, so the empty request log is what proves
        // that leaving the dialog sent nothing. The empty snack also selects that branch of the
        // test.
        QTest::newRow("cancel") << "Title" << "Body" << "Cancel" << 201 << QString();
        QTest::newRow("escape") << "Title" << "Body" << "Esc" << 201 << QString();
        QTest::newRow("refused") << "Title" << "Body" << "Post" << 403 << "Only staff may post announcements.";
    }
    void postingOtherwise() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, close);
        QFETCH(int, status);
        QFETCH(QString, snack);
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("POST", "/announcements", Reply::message(status, snack));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::PageTab, QStringLiteral("Announcements")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Post")));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Title"), title));
        QVERIFY(d.type(QAccessible::EditableText, QStringLiteral("Message"), message));
        if (close == QLatin1String("Esc")) QVERIFY(d.press(Qt::Key_Escape));
        else QVERIFY(clickInDialog(s, close));
        // The dialog closes in all three rows, even when the server refuses the post; the refusal
        // is then told by the snack alone.
        QVERIFY(d.waitFor([&] { return !s.modal(); }));
        if (snack.isEmpty()) {
            QTest::qWait(100);  // checks that nothing is posted
            QVERIFY(s.backend.requestsTo("POST", "/announcements").isEmpty());
        } else {
            QVERIFY(d.waitFor([&] { return s.snack() == snack; }));
            // Still only the load from opening: a refused post must not load the lists again,
            // whereas an accepted one does.
            QCOMPARE(s.backend.requestsTo("GET", "/messages/threads").size(), 1);
        }
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Second term fees")));
    }

    // "New" lists the contacts; picking one opens the conversation, and
    // closing it loads both lists again.
    void startingAConversation() {
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("GET", "/messages/contacts",
                        Reply::json({{"contacts",
                                      {{{"id", 9}, {"name", "Efua Owusu"}, {"role", "Parent"}},
                                       {{"id", 10}, {"name", ""}, {"role", "school_admin"}}}}}));
        // The route ends in the contact's id, 9, so this reply is used only if the picked contact
        // leads to the right conversation.
        s.backend.reply("GET", "/messages/9", Reply::json({{"messages", BackendJson::array()}}));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("New")));
        QVERIFY2(d.waitFor(QAccessible::StaticText, QStringLiteral("New message")), d.why());
        QStringList sheet = d.names(QAccessible::StaticText);
        // Starts at the sheet's title to drop the texts of the page behind it. The contact without
        // a name keeps an empty text, and its role is shown exactly as sent.
        sheet = sheet.mid(sheet.indexOf(QStringLiteral("New message")));
        QCOMPARE(sheet, (QStringList{"New message", "Efua Owusu", "Parent", "", "school_admin"}));
        // With no name to take a character from, the avatar falls back to "?", and the button's
        // name joins it with the role.
        QVERIFY(d.has(QAccessible::Button, QStringLiteral("? school_admin")));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Efua Owusu")));
        QVERIFY(d.waitFor([&] { return s.chat() != nullptr; }));
        QCOMPARE(s.chat()->userId(), 9);
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Efua Owusu")));
        QVERIFY(d.waitForRequest("GET", "/messages/9"));
        // The conversation opens over the page without a change of route, so "Back" closes it and
        // does not navigate.
        QCOMPARE(s.router->location(), QStringLiteral("/communication"));

        QVERIFY(d.click(QAccessible::Button, QStringLiteral("Back")));
        // The first threads request came from opening the page, so a count of 2 is the reload
        // caused by closing the conversation.
        QVERIFY(d.waitFor([&] { return s.backend.requestsTo("GET", "/messages/threads").size() == 2; }));
        QVERIFY(!s.chat());
        QVERIFY(d.waitFor(QAccessible::StaticText, QStringLiteral("Kwame Boateng")));
    }

    void contactsThatLeadNowhere_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        // An empty list gets a message instead of an empty sheet. The failed row expects no snack,
        // and neither row may open a dialog.
        QTest::newRow("none") << 200 << QByteArray(R"({"contacts":[]})") << "No contacts in your organization yet.";
        QTest::newRow("failed") << 500 << QByteArray(R"({"message":"Down"})") << QString();
    }
    void contactsThatLeadNowhere() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("GET", "/messages/contacts", Reply::raw(status, "application/json", body));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        QVERIFY(d.click(QAccessible::Button, QStringLiteral("New")));
        QVERIFY(d.waitForRequest("GET", "/messages/contacts"));
        QVERIFY(s.backend.waitForIdle());
        // The answer must have been handled on the client side too, or the missing dialog and the
        // empty snack would prove nothing.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(s.snack(), snack);
        QVERIFY(!s.modal());
    }

    // A conversation row opens that conversation.
    void aRowOpensItsConversation() {
        CentreScreen s;
        s.backend.reply("GET", "/messages/threads", Reply::json(kThreads));
        s.backend.reply("GET", "/announcements", Reply::json(kAnnouncements));
        s.backend.reply("GET", "/messages/4", Reply::json({{"messages", {{{"mine", false}, {"body", "Hello"}}}}}));
        s.open();
        ScreenDriver d = s.driver();
        QVERIFY(loaded(d));
        // Once the new rows are laid out.
        QVERIFY2(d.waitFor([&] { return d.click(QAccessible::Button, QStringLiteral("Kwame Boateng")); }), d.why());
        // The null check comes first because the chat does not exist until the row has opened it.
        // Waiting for its load to end makes the check for "Hello" dependable.
        QVERIFY(d.waitFor([&] { return s.chat() && !s.chat()->isLoading(); }));
        // The 4 is the user_id of the first entry in kThreads and matches the route scripted
        // above.
        QCOMPARE(s.chat()->userId(), 4);
        QVERIFY(d.has(QAccessible::StaticText, QStringLiteral("Hello")));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below, after
// the declaration; without it the meta-object code would be undefined at link time.
QUORVIN_TEST(TestCommunicationCenterPage)
#include "test_communication_center_page.moc"
