/*
 * Drives the AI studio page as a user would, finding controls by accessible role and text, while a
 * scripted backend stands in for the copilot service. Studio installs the backend and a signed-in
 * user before it builds the page, then gives each test a driver for it. A transcript begins with
 * the greeting and grows by two lines per exchange, so tests wait for 3, 5, 7 lines to know an
 * answer has landed. Replies that must be seen in flight are held, checked against the typing
 * line, then released. The tests cover sending, the path per role, failures, the width switch,
 * scrolling and how little work a new line costs.
 */
#include "core/responsive/shell_parts.h"
#include "core/session/session_cubit.h"
#include "core/ui/tappable.h"
#include "features/ai_studio/presentation/pages/ai_studio_page.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"
#include "support/widget_births.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

// Lets a UserRole travel as a test data column, which copilotByRole needs; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(UserRole)

namespace {

// The field is looked up by this hint, both for typing and for tabbing to it, so it must match the
// page's wording exactly.
const QString kHint = QStringLiteral("Ask QuorvinAI anything...");

// A signed-in user of `role` on the studio, against a scripted backend.
struct Studio {
    // Members are destroyed in reverse order: the driver, which points at the page and the
    // backend, goes first, and the backend outlives the window.
    TestScope scope;
    TestBackend backend;
    // A QPointer because one test deletes the page itself; it then reads null instead of dangling.
    QPointer<AiStudioPage> page;
    std::unique_ptr<PageWindow> window;
    std::unique_ptr<ScreenDriver> screen;

    explicit Studio(int width = 1300, UserRole role = UserRole::teacher) {
        // The backend is put in place and the session emitted before the page exists, so the page
        // never meets another user or another server.
        useBackend(scope, backend);
        AppUser::Fields f;
        f.role = role;
        f.name = QStringLiteral("Ama Mensah");
        f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
        SessionCubit::instance().emit(AppUser(f));
        page = new AiStudioPage;
        window = std::make_unique<PageWindow>(page, width);
        screen = std::make_unique<ScreenDriver>(page, &backend);
    }
    // The transcript as plain strings, each marked with its speaker, so one comparison checks
    // order, author and text together.
    QStringList lines() const {
        QStringList out;
        for (const auto& m : page->messages()) out << (m.isUser ? "me: " : "ai: ") + m.text;
        return out;
    }
    bool type(const QString& text) { return screen->type(QAccessible::EditableText, kHint, text); }
    // Waits until the typing line is gone and the transcript has exactly `lines` entries, the
    // greeting included: after one exchange that is 1 + 2 = 3. The count alone would not show that
    // the page is ready for the next prompt.
    bool answered(int lines) {
        return screen->waitFor([&] { return !typing() && page->messages().size() == size_t(lines); });
    }
    // The typing line shows while an answer is on its way.
    bool typing() const { return screen->has(QAccessible::StaticText, QStringLiteral("QuorvinAI is typing")); }
    // Null when the widget found is not a ConversationList, so callers check the result before
    // using it.
    ui::ConversationList* conversation() const {
        return qobject_cast<ui::ConversationList*>(screen->find(QAccessible::List, QStringLiteral("Messages")));
    }
};

// Written as Studio::lines() gives it, speaker mark included.
const QString kGreeting =
    QStringLiteral("ai: Hi! I'm QuorvinAI, your teaching assistant. What would you like to create today?");

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data. As the class with Q_OBJECT stands in a .cpp, the moc output has to be included at the end
// of it.
class TestAiStudio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The animation switch is shared by the whole process. Qt Test calls cleanup() after a failed
    // test too, so it is switched back on whatever happens.
    void init() { shell::setAnimationsEnabled(false); }
    void cleanup() { shell::setAnimationsEnabled(true); }

    // A typed message goes alone, trimmed and without a token limit; the
    // answer follows it. Enter and the send button do the same.
    void sendingATypedMessage_data() {
        QTest::addColumn<bool>("withEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("send button") << false;
    }
    void sendingATypedMessage() {
        QFETCH(bool, withEnter);
        Studio s;
        // Held, so that the time between the prompt and its answer can be examined; without the
        // hold the typing line could be gone before it is looked for.
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Plants <make> food & air"}}).hold());
        ScreenDriver& screen = *s.screen;
        QCOMPARE(s.lines(), QStringList{kGreeting});
        QVERIFY2(s.type(QStringLiteral("  Explain photosynthesis  ")), screen.why());
        if (withEnter) QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        else QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Send")), screen.why());
        // The user's own line is there, and the field empty, before any answer has been released.
        QCOMPARE(s.lines(), (QStringList{kGreeting, "me: Explain photosynthesis"}));
        QVERIFY(s.page->input()->text().isEmpty());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("QuorvinAI is typing")));
        auto sent = screen.waitForRequest("POST", "/ai/copilot/teacher");
        QVERIFY2(sent, screen.why());
        // The whole body is compared, so an extra field such as a token limit would fail here, as
        // would the spaces typed around the prompt.
        QCOMPARE(sent->body, QByteArray(R"({"prompt":"Explain photosynthesis"})"));
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("QuorvinAI is typing")));
        QVERIFY(s.backend.release());
        QVERIFY2(s.answered(3), screen.why());
        // The angle brackets and the ampersand must arrive as typed: read as markup, `<make>`
        // would disappear from the bubble.
        QCOMPARE(s.lines().last(), QStringLiteral("ai: Plants <make> food & air"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Plants <make> food & air")));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("QuorvinAI is typing")));
        // The suggestions stand after the last line.
        for (const QString& t : AiStudioPage::suggestions()) QVERIFY2(screen.has(QAccessible::Button, t), qPrintable(t));
        // A second message carries nothing of the first.
        QVERIFY2(s.type(QStringLiteral("And respiration?")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        sent = screen.waitForRequest("POST", "/ai/copilot/teacher");
        QVERIFY2(sent, screen.why());
        // Only the new prompt is in the body, though three lines already stand in the transcript.
        QCOMPARE(sent->body, QByteArray(R"({"prompt":"And respiration?"})"));
    }

    // White space sends nothing and stays in the field.
    void blankMessageSendsNothing() {
        Studio s;
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.type(QStringLiteral("   ")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Send")), screen.why());
        QCOMPARE(s.page->input()->text(), QStringLiteral("   "));
        QCOMPARE(s.lines(), QStringList{kGreeting});
        // Passes only if the short wait runs out without a request.
        QVERIFY(!screen.waitForRequest("POST", "/ai/copilot/teacher", 200));
    }

    // Tools send their fixed sentence and suggestions their text; the field
    // is cleared all the same. While an answer is pending nothing else goes.
    void toolsAndSuggestions() {
        Studio s;
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "ok"}}).hold());
        ScreenDriver& screen = *s.screen;
        // Typed but never sent: it is there to show that a tool clears the field without using its
        // text.
        QVERIFY2(s.type(QStringLiteral("draft")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Explain Topic")), screen.why());
        QVERIFY(s.page->input()->text().isEmpty());
        auto sent = screen.waitForRequest("POST", "/ai/copilot/teacher");
        QVERIFY2(sent, screen.why());
        // The tool's label goes into the fixed sentence unchanged, here "Explain Topic".
        QCOMPARE(sent->json()->at("prompt"), BackendJson("Generate a Explain Topic for JHS 2 Science on Photosynthesis."));
        // Pending: a tool, a suggestion, Enter and the button are all ignored.
        QVERIFY2(s.type(QStringLiteral("more")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Rubric")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate to Twi")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        QCOMPARE(s.page->input()->text(), QStringLiteral("more"));
        QVERIFY(s.backend.waitForHeld(1));
        // Replaces the held reply before the first answer is released, so the prompts further down
        // are answered without another release.
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "ok"}}));
        QVERIFY(s.backend.release());
        QVERIFY2(s.answered(3), screen.why());
        // Four more attempts were made while the answer was pending, yet only the first request
        // exists; three lines are the greeting, one prompt and one answer.
        QCOMPARE(s.backend.requestsTo("POST", "/ai/copilot/teacher").size(), 1);

        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Translate to Twi")), screen.why());
        QVERIFY(s.page->input()->text().isEmpty());
        sent = screen.waitForRequest("POST", "/ai/copilot/teacher");
        QVERIFY2(sent, screen.why());
        QCOMPARE(sent->json()->at("prompt"), BackendJson("Translate to Twi"));
        QVERIFY2(s.answered(5), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Lesson Plan")), screen.why());
        QVERIFY2(s.answered(7), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Lesson Plan")), screen.why());
        QVERIFY2(s.answered(9), screen.why());
        const auto all = s.backend.requestsTo("POST", "/ai/copilot/teacher");
        QCOMPARE(all.size(), 4);
        // Requests 0 and 1 were Explain Topic and the translation, 2 and 3 are both Lesson Plan:
        // the same tool sends the same body again, whatever was said in between.
        QCOMPARE(all[2].body, all[3].body);
        QCOMPARE(all[3].json()->at("prompt"), BackendJson("Generate a Lesson Plan for JHS 2 Science on Photosynthesis."));
    }

    // District officers and platform admins share the teacher's path; parents and the curriculum
    // authority have their own.
    void copilotByRole_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("parent") << UserRole::parent << QByteArray("/ai/copilot/parent");
        QTest::newRow("district officer") << UserRole::districtOfficer << QByteArray("/ai/copilot/teacher");
        QTest::newRow("platform admin") << UserRole::admin << QByteArray("/ai/copilot/teacher");
        QTest::newRow("curriculum authority") << UserRole::curriculumAuthority << QByteArray("/ai/copilot/curriculum");
    }
    void copilotByRole() {
        QFETCH(UserRole, role);
        QFETCH(QByteArray, path);
        Studio s(1300, role);
        ScreenDriver& screen = *s.screen;
        // A suggestion is the shortest way to send something. Only the path is checked, so no
        // reply is scripted.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Add differentiation")), screen.why());
        QVERIFY2(screen.waitForRequest("POST", path), screen.why());
    }

    void outcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        // A successful reply without text is no error: the assistant's line is simply empty.
        QTest::newRow("empty answer") << 200 << QByteArray("{}") << QString("");
        QTest::newRow("402") << 402 << QByteArray(R"({"message":"Out of credits."})") << QString("\u26A0\uFE0F Out of credits.");
        QTest::newRow("502, the message too") << 502 << QByteArray(R"({"message":"No AI provider."})")
                                              << QString("\u26A0\uFE0F No AI provider.");
        // The text itself could be read, but a cost that is not a number spoils the whole reply,
        // so "x" is not shown.
        QTest::newRow("unreadable answer") << 200 << QByteArray(R"({"text":"x","cost_usd":"lots"})")
                                           << QString("\u26A0\uFE0F The assistant's answer could not be read.");
    }
    // Every outcome is one assistant line and the page is ready again; the
    // failed prompt is not put back.
    void outcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        Studio s;
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::raw(status, "application/json", body));
        ScreenDriver& screen = *s.screen;
        QVERIFY2(s.type(QStringLiteral("Quiz me")), screen.why());
        QVERIFY2(screen.press(Qt::Key_Return), screen.why());
        // Failures too end at three lines: greeting, prompt and one line for the outcome.
        QVERIFY2(s.answered(3), screen.why());
        QCOMPARE(s.lines().last(), QStringLiteral("ai: ") + line);
        QVERIFY(s.page->input()->text().isEmpty());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Worksheet")), screen.why());
        // A pending page ignores tools, so a second request proves that the first outcome ended
        // the wait.
        QVERIFY2(screen.waitFor([&] { return s.backend.requestsTo("POST", "/ai/copilot/teacher").size() == 2; }), screen.why());
    }

    // From 1000 of the page's own width the rail shows the tools and the
    // credits line; below, only the chat, suggestions included.
    void railByWidth() {
        // 1000 is the narrowest width with the rail, and 999 below is the first without it, so the
        // pair pins the limit from both sides.
        Studio s(1000);
        ScreenDriver& screen = *s.screen;
        QVERIFY(s.page->isWide());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("1,250 AI credits left")));
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Quiz Builder")));
        QVERIFY2(s.type(QStringLiteral("kept")), screen.why());
        s.window->resizeTo(999);
        QVERIFY(!s.page->isWide());
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("1,250 AI credits left")));
        for (const char* tool : {"Lesson Plan", "Quiz Builder", "Worksheet", "Explain Topic", "Rubric", "Translate"})
            QVERIFY2(!screen.has(QAccessible::Button, QString::fromLatin1(tool)), tool);
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Map to GES standards")));
        // The draft typed in the wide form survives the switch to the narrow one.
        QCOMPARE(s.page->input()->text(), QStringLiteral("kept"));
    }

    // Long lines wrap inside the row; the list follows the newest line.
    void longLinesWrapAndTheListScrollsToTheEnd() {
        Studio s(700);
        // 400 words make 1999 characters after trimming, far more than one row of a 700 wide
        // window can hold.
        const QString longText = QStringLiteral("word ").repeated(400).trimmed();
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", longText.toStdString()}}));
        ScreenDriver& screen = *s.screen;
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Create a quiz from this")), screen.why());
        QVERIFY2(s.answered(3), screen.why());
        QWidget* answer = screen.find(QAccessible::StaticText, longText);
        QVERIFY(answer);
        QScrollArea* list = s.conversation();
        QVERIFY(list);
        // A maximum above 0 is required because a list too short to scroll would have value and
        // maximum both 0 and count as being at its end.
        QVERIFY2(screen.waitFor([&] {
                     QScrollBar* bar = list->verticalScrollBar();
                     return bar->maximum() > 0 && bar->value() == bar->maximum();
                 }),
                 screen.why());
        // A label that did not wrap would be wider than the viewport.
        QVERIFY(answer->width() <= list->viewport()->width());
    }

    // An answer after the page is gone changes nothing; a new page starts
    // with the greeting alone.
    void aNewPageStartsAfresh() {
        Studio s;
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "late"}}).hold());
        ScreenDriver& screen = *s.screen;
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Rubric")), screen.why());
        // The request must have reached the backend before the page is deleted, or there would be
        // no late answer to test.
        QVERIFY(s.backend.waitForHeld(1));
        delete s.page;
        QVERIFY(s.backend.release());
        // Waits until the client has finished with the late answer; anything it could do to the
        // deleted page has happened by then.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        auto* again = new AiStudioPage;
        PageWindow w(again, 1000);
        ScreenDriver fresh(again);
        QCOMPARE(again->messages().size(), size_t(1));
        QCOMPARE(again->messages().front().text, AiStudioPage::greeting);
        QVERIFY(!fresh.has(QAccessible::StaticText, QStringLiteral("QuorvinAI is typing")));
    }

    // A new line is one more bubble before the typing line: the earlier ones
    // are neither made nor measured again.
    void aNewLineAddsOneBubble() {
        Studio s;
        s.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Here is a plan with a few steps."}}));
        // Forty exchanges give 1 + 2 * 40 = 81 lines; the wait in round i is for 3 + 2 * i, which
        // ends at 81 for i = 39.
        for (int i = 0; i < 40; ++i) {
            s.page->send(QStringLiteral("Question %1").arg(i));
            QVERIFY2(s.answered(3 + 2 * i), s.screen->why());
        }
        ui::ConversationList* list = s.conversation();
        QVERIFY(list);
        // The list has to settle at its end before the counters are read, or work left over from
        // the loop would be charged to the next line.
        QVERIFY2(s.screen->waitFor([&] { return list->isAtEnd() && list->verticalScrollBar()->maximum() > 0; }),
                 s.screen->why());
        QWidget* first = list->itemAt(0);
        // Both counters keep running, so only their growth from here on is judged.
        const int passes = list->fullPasses();
        const int measured = list->measuredItems();
        WidgetBirths births(s.page);
        s.page->send(QStringLiteral("One more"));
        // 81 lines plus the new question and its answer.
        QVERIFY2(s.answered(83), s.screen->why());
        QCOMPARE(births.count(), 5);  // two bubbles, their labels, the assistant's avatar
        // The two new lines and the typing line, a few times each.
        QVERIFY(list->measuredItems() - measured <= 8);
        // Not one pass over the whole list was needed, and the first bubble is still the same
        // widget.
        QCOMPARE(list->fullPasses(), passes);
        QVERIFY(list->itemAt(0) == first);
        QVERIFY2(s.screen->waitFor([&] { return list->isAtEnd(); }), s.screen->why());
        // The suggestions still stand after the last line.
        QCOMPARE(list->itemAt(list->count() - 1)->findChildren<ui::Tappable*>().size(), 4);
    }

    // Tab goes through the tools, the suggestions, the field and the button.
    void keyboardReachesTheControls() {
        // The default width of 1300 shows the rail; below 1000 there would be no Lesson Plan
        // button to reach.
        Studio s;
        ScreenDriver& screen = *s.screen;
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Lesson Plan")), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Add differentiation")), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::EditableText, kHint), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Send")), screen.why());
    }
};

QUORVIN_TEST(TestAiStudio)
#include "test_ai_studio.moc"
