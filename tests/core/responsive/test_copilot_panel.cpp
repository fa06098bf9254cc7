/*
 * Drives the shell's assistant panel by keyboard, clicks and direct send() calls, and checks what
 * it posts, shows and lays out. CopilotApp joins a signed-in ShellApp to a TestBackend; a prompt
 * becomes a user line and a POST to the role's copilot path, and the answer or failure comes back
 * as an assistant line. The panel is busy in between and takes no second prompt, so tests wait for
 * isBusy() to clear before they read the reply or send again. Held replies keep the busy state
 * open long enough to inspect.
 */
#include "core/network/api_client.h"
#include "core/responsive/copilot_panel.h"
#include "core/ui/conversation_list.h"
#include "core/ui/label.h"
#include "shell_fixture.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/widget_births.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

using namespace quorvin::test;

namespace {

struct CopilotApp {
    ShellApp app;
    TestBackend backend;
    CopilotApp() { useBackend(app.scope, backend); }
    // Looked up anew on each call, because closing the panel leaves null here and reopening it
    // gives a panel with an empty conversation.
    shell::AiPanel* panel() { return app.shell()->aiPanel(); }
    void type(const QString& text) {
        panel()->input()->setFocus();
        QTest::keyClicks(panel()->input(), text);
    }
    void enter() { QTest::keyClick(panel()->input(), Qt::Key_Return); }
    QStringList texts() {
        QStringList out;
        for (const auto& m : panel()->messages()) out << (m.fromUser ? "me: " : "ai: ") + m.text;
        return out;
    }
};

}  // namespace

class TestCopilotPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copilotNamesByRole() {
        QCOMPARE(copilotForRole(UserRole::student), QStringLiteral("student"));
        QCOMPARE(copilotForRole(UserRole::parent), QStringLiteral("parent"));
        QCOMPARE(copilotForRole(UserRole::schoolAdmin), QStringLiteral("school"));
        QCOMPARE(copilotForRole(UserRole::curriculumAuthority), QStringLiteral("curriculum"));
        QCOMPARE(copilotForRole(UserRole::seller), QStringLiteral("marketplace"));
        QCOMPARE(copilotForRole(UserRole::buyer), QStringLiteral("marketplace"));
        // Officers and admins share the teacher's copilot. ShellApp signs in as a teacher by
        // default, hence /ai/copilot/teacher in the tests below.
        for (UserRole r : {UserRole::teacher, UserRole::districtOfficer, UserRole::govOfficer, UserRole::admin})
            QCOMPARE(copilotForRole(r), QStringLiteral("teacher"));
    }

    void aPromptGoesOutTrimmedAndItsAnswerComesBack() {
        CopilotApp c;
        // The angle brackets and ampersand must come out literally, which would fail if the answer
        // were read as rich text. The hold leaves time to check the busy state.
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Light becomes <sugar> & air"}}).hold());
        // Three spaces trim to nothing, so Enter must add no line and send no request.
        c.type(QStringLiteral("   "));
        c.enter();
        QVERIFY(c.panel()->messages().empty());
        c.panel()->input()->clear();
        c.type(QStringLiteral("  Explain photosynthesis  "));
        c.enter();
        // The user's line is there before the server has answered, already without its outer
        // spaces.
        QCOMPARE(c.texts(), QStringList{"me: Explain photosynthesis"});
        QVERIFY(c.panel()->isBusy());
        QVERIFY(c.panel()->input()->text().isEmpty());
        QVERIFY(c.panel()->findChild<ui::Label*>(QStringLiteral("thinking")));
        QVERIFY(!named(c.panel(), QStringLiteral("Send to AI Assistant"))->isEnabled());
        // One request at a time: Enter now keeps the text and sends nothing.
        c.type(QStringLiteral("more"));
        c.enter();
        QCOMPARE(c.panel()->input()->text(), QStringLiteral("more"));
        auto sent = c.backend.waitForRequest("POST", "/ai/copilot/teacher");
        QVERIFY(sent);
        // Compared as exact text, so the order of the keys counts as well as their values.
        QCOMPARE(QString::fromUtf8(sent->body), QStringLiteral(R"({"prompt":"Explain photosynthesis","max_tokens":700})"));
        QVERIFY(c.backend.waitForHeld(1));
        QVERIFY(c.panel()->isBusy());
        QVERIFY(c.backend.release());
        QTRY_VERIFY(!c.panel()->isBusy());
        QCOMPARE(c.texts(), (QStringList{"me: Explain photosynthesis", "ai: Light becomes <sugar> & air"}));
        QVERIFY(showing<ui::Label>(c.panel(), QStringLiteral("Light becomes <sugar> & air")));
        QVERIFY(named(c.panel(), QStringLiteral("Send to AI Assistant"))->isEnabled());
        // One request in total: neither the blank prompt nor the Enter pressed while busy got
        // through.
        QCOMPARE(c.backend.requestsTo("POST", "/ai/copilot/teacher").size(), 1);
    }

    void failuresBecomeAnAssistantLineAndEndTheBusyState_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server error") << 500 << R"({"message":"Copilot is down"})" << "\u26A0\uFE0F Copilot is down";
        QTest::newRow("no provider") << 502 << R"({"message":"No provider"})" << "\u26A0\uFE0F No provider";
        // A 200 whose "model" is a number counts as a failure although "text" is usable. The empty
        // last column means that only the warning prefix is checked, not the wording.
        QTest::newRow("unreadable answer") << 200 << R"({"text":"x","model":5})" << "";
    }
    void failuresBecomeAnAssistantLineAndEndTheBusyState() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        CopilotApp c;
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::raw(status, "application/json", body.toUtf8()));
        c.panel()->send(AiPanel_suggestion());
        QTRY_VERIFY(!c.panel()->isBusy());
        // The user's line and the failure line; the failure takes the place of an answer.
        QCOMPARE(int(c.panel()->messages().size()), 2);
        const auto& reply = c.panel()->messages().back();
        QVERIFY(!reply.fromUser);
        if (!shown.isEmpty()) QCOMPARE(reply.text, shown);
        else QVERIFY(reply.text.startsWith(QString::fromUtf8("\u26A0\uFE0F ")));
        QVERIFY(named(c.panel(), QStringLiteral("Send to AI Assistant"))->isEnabled());
    }

    void anUnreachableServerGivesTheClientsMessage() {
        ShellApp app;
        // Replaces the client in the app's scope with one aimed at a port from refusedPort(), so
        // the failure comes from the connection and not from an HTTP status.
        app.scope.provide(std::make_shared<ApiClient>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
        shell::AiPanel* panel = app.shell()->aiPanel();
        panel->send(QStringLiteral("Hello"));
        QTRY_VERIFY(!panel->isBusy());
        QCOMPARE(int(panel->messages().size()), 2);
        QVERIFY(panel->messages().back().text.startsWith(QString::fromUtf8("\u26A0\uFE0F ")));
        // The warning sign, its variation selector and the space are three UTF-16 units, so more
        // than 3 means that a message follows the prefix.
        QVERIFY(panel->messages().back().text.size() > 3);
    }

    void aSuggestionIsSentAtOnce() {
        CopilotApp c;
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Quiz"}}));
        QVERIFY(c.panel()->findChild<ui::Label*>(QStringLiteral("greeting")));
        tap(named(c.panel(), QStringLiteral("Create a quiz on Algebra Basics")));
        QCOMPARE(c.texts(), QStringList{"me: Create a quiz on Algebra Basics"});
        QVERIFY(c.panel()->input()->text().isEmpty());
        // The suggestions give way to the conversation once its first line is there.
        QVERIFY(!named(c.panel(), QStringLiteral("Explain Newton's Second Law")));
        QTRY_VERIFY(!c.panel()->isBusy());
    }

    void aLateAnswerAfterClosingIsDropped() {
        CopilotApp c;
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Too late"}}).hold());
        c.panel()->send(QStringLiteral("Hello"));
        // Closing only after the request has reached the server makes sure there is an answer that
        // can come late.
        QVERIFY(c.backend.waitForHeld(1));
        tap(named(c.panel(), QStringLiteral("Close")));
        QVERIFY(!c.app.shell()->aiPanel());
        QVERIFY(c.backend.release());
        // Waits until the client has nothing outstanding; checking earlier could pass merely
        // because the answer had not yet been dealt with.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        tap(named(c.app.shell(), QStringLiteral("AI Assistant")));
        QVERIFY(c.panel()->messages().empty());
        QVERIFY(!c.panel()->isBusy());
        QVERIFY(c.panel()->findChild<ui::Label*>(QStringLiteral("greeting")));
    }

    void theGreetingUsesTheFirstName() {
        ShellApp app;
        // The first name is the first word once outer and repeated spaces are ignored. With no
        // name at all, as below, the greeting keeps its space: "Hi !".
        app.signIn(UserRole::teacher, QStringLiteral("  Grace   Hopper "));
        QVERIFY(showing<ui::Label>(app.shell()->aiPanel(), QString::fromUtf8("Hi Grace! \U0001F44B")));
        app.signIn(UserRole::teacher, QString());
        QVERIFY(showing<ui::Label>(app.shell()->aiPanel(), QString::fromUtf8("Hi ! \U0001F44B")));
    }

    // A new line is one more bubble: the earlier ones are neither made nor
    // measured again, and the list follows the newest line.
    void aNewLineAddsOneBubble() {
        CopilotApp c;
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "An answer that wraps over a line or two."}}));
        shell::setAnimationsEnabled(false);
        // 40 questions and their answers make 80 lines, enough to overflow the view, so that being
        // at the end means something. The extra round below brings the count to 82.
        for (int i = 0; i < 40; ++i) {
            c.panel()->send(QStringLiteral("Question %1").arg(i));
            QTRY_VERIFY(!c.panel()->isBusy());
        }
        auto* list = qobject_cast<ui::ConversationList*>(findUnder(c.panel(), QAccessible::List, QStringLiteral("AI Assistant messages")));
        QVERIFY(list);
        QTRY_VERIFY(list->isAtEnd() && list->verticalScrollBar()->maximum() > 0);
        QWidget* first = list->itemAt(0);
        // Both counters run on from the first 40 rounds, so their values are kept here and only
        // the growth is judged.
        const int passes = list->fullPasses();
        const int measured = list->measuredItems();
        // Created after the first 80 lines, so that it counts only the widgets the last round
        // makes.
        WidgetBirths births(c.panel());
        c.panel()->send(QStringLiteral("One more"));
        QTRY_VERIFY(!c.panel()->isBusy());
        QCOMPARE(int(c.panel()->messages().size()), 82);
        QCOMPARE(births.count(), 4);  // two bubbles and their labels
        // The two new lines and the thinking line, a few times each.
        QVERIFY(list->measuredItems() - measured <= 8);
        QCOMPARE(list->fullPasses(), passes);
        // The same pointer as before: the first bubble was kept, not rebuilt with equal content.
        QVERIFY(list->itemAt(0) == first);
        QTRY_VERIFY(list->isAtEnd());
        shell::setAnimationsEnabled(true);
    }

    // An answer of any length is all there: the 70,000 characters of a long
    // one are laid out as they come into view, and scrolling to the end of
    // the panel shows its last word.
    void aLongAnswerIsAllThereToItsLastWord() {
        CopilotApp c;
        QString answer;
        // Adds numbered sentences until the text reaches 70,000 characters, with a paragraph break
        // after every twelfth (i = 11, 23, 35), so that both wrapped and explicit line ends occur.
        for (int i = 0; answer.size() < 70000; ++i)
            answer += QStringLiteral("Step %1: mix the soil, water the seedlings and note the light. ").arg(i) +
                      (i % 12 == 11 ? QStringLiteral("\n\n") : QString());
        answer += QStringLiteral("The last word is Zanzibar.");
        c.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", answer.toStdString()}}));
        c.panel()->send(QStringLiteral("Tell me everything"));
        QTRY_VERIFY(!c.panel()->isBusy());
        auto* list = qobject_cast<ui::ConversationList*>(findUnder(c.panel(), QAccessible::List, QStringLiteral("AI Assistant messages")));
        QVERIFY(list);
        ui::Label* label = nullptr;
        // The user's bubble and the greeting are labels too; the object name and the full text
        // together pick out the answer.
        for (auto* l : list->findChildren<ui::Label*>(QStringLiteral("assistantBubble")))
            if (l->text() == answer) label = l;
        QVERIFY(label);
        // Whether lines are still to be laid out here depends on how far the
        // panel has followed the new answer already, so only the end is checked.
        QScrollBar* bar = list->verticalScrollBar();
        // The end moves while lines are laid out and the label takes its
        // final height: scroll there until it stays.
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), QCoreApplication::processEvents(),
                                  label->allLaidOut() && label->height() == label->heightForWidth(label->width()) &&
                                  bar->value() == bar->maximum()), 20000);
        // About 70,000 characters over more than 1000 lines is roughly 70 or fewer a line: the
        // text really was wrapped to the panel's width.
        QVERIFY(label->laidOutLines() > 1000);
        const QStringList lines = label->shownLines();
        QVERIFY2(lines.last().endsWith(QStringLiteral("The last word is Zanzibar.")), qPrintable(lines.last()));
        // Wrapping may drop spaces and line breaks at line ends, so both sides are compared
        // without them. Equality then shows that nothing is lost or repeated in the middle, which
        // a look at the last line alone could not.
        QString joined = lines.join(QString()), whole = answer;
        QCOMPARE(joined.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')), whole.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')));
        // The last line is inside the panel's view, and painted there.
        const double lineHeight = double(label->height()) / lines.size();
        // Takes the average line height and maps the label's last strip into viewport coordinates.
        // With a label 20,000 high and 1000 lines, a line is 20 high and the strip starts at
        // 19,980 in the label.
        const QRect lastLine(label->mapTo(list->viewport(), QPoint(0, int(label->height() - lineHeight))),
                             QSize(label->width(), int(lineHeight)));
        QVERIFY2(list->viewport()->rect().contains(lastLine), qPrintable(QStringLiteral("%1,%2 in %3").arg(lastLine.y()).arg(lastLine.height()).arg(list->viewport()->height())));
        const QImage view = list->viewport()->grab().toImage();
        // The background colour is sampled near the right edge of the last line, where the text is
        // expected to have ended.
        const QColor ground = view.pixelColor(lastLine.right() - 2, lastLine.center().y());
        int ink = 0;
        // Walks 120 pixels along the middle of the line from its left edge; more than 5 that
        // differ from the background count as painted text.
        for (int x = lastLine.left(); x < lastLine.left() + 120; ++x)
            if (view.pixelColor(x, lastLine.center().y()) != ground) ++ink;
        QVERIFY2(ink > 5, "nothing painted on the last line");
    }

private:
    // Kept out of the slots section, because QtTest runs private slots as tests.
    static QString AiPanel_suggestion() { return shell::AiPanel::suggestions().front(); }
};

QUORVIN_TEST(TestCopilotPanel)
#include "test_copilot_panel.moc"
