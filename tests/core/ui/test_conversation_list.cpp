// The kit's conversation list as a screen reader and a keyboard meet it: the
// items in the order drawn wherever they were inserted, each bubble named
// after who wrote it, and the ends reached by Home and End.

#include "core/ui/conversation_list.h"
#include "core/ui/label.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QAccessibleInterface>
#include <QtTest>

using quorvin::test::ScreenDriver;
using ui::ChatBubble;
using ui::ConversationList;

namespace {

struct Fixture {
    quorvin::test::TestScope scope;
    QWidget window;
    ConversationList* list = new ConversationList;

    Fixture() {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(list);
        window.resize(480, 400);
        window.show();
    }
    ChatBubble* bubble(const QString& text, bool own = false) {
        auto* b = new ChatBubble(text, own, ChatBubble::Look());
        b->setSpeaker(own ? QStringLiteral("You") : QStringLiteral("Ama"));
        return b;
    }
    // The items' names in the accessibility tree's order.
    QStringList spoken() const { return ScreenDriver(const_cast<QWidget*>(&window)).names(QAccessible::ListItem); }
    // The items' names in the order they are drawn, top to bottom.
    QStringList drawn() const {
        QList<std::pair<int, QString>> byTop;
        for (int i = 0; i < list->count(); ++i)
            byTop.push_back({list->itemAt(i)->y(), list->itemAt(i)->accessibleName()});
        std::sort(byTop.begin(), byTop.end());
        QStringList out;
        for (const auto& [y, name] : byTop) out << name;
        return out;
    }
};

}  // namespace

class TestConversationList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Items inserted at the top, in the middle and at the end are read in
    // the order drawn; a removal keeps it.
    void theTreeFollowsTheDrawnOrder() {
        Fixture f;
        f.list->append(f.bubble(QStringLiteral("b")));
        f.list->append(f.bubble(QStringLiteral("d"), true));
        f.list->insert(0, f.bubble(QStringLiteral("a")));
        f.list->insert(2, f.bubble(QStringLiteral("c"), true));
        {
            ConversationList::Batch batch(f.list);
            for (int i = 0; i < 3; ++i) f.list->insert(i, f.bubble(QStringLiteral("older %1").arg(i)));
        }
        f.list->append(f.bubble(QStringLiteral("e")));
        const QStringList expected{"Ama: older 0", "Ama: older 1", "Ama: older 2", "Ama: a", "Ama: b",
                                   "You: c", "You: d", "Ama: e"};
        QTRY_COMPARE(f.drawn(), expected);
        QCOMPARE(f.spoken(), expected);
        f.list->remove(1, 2);
        QTRY_COMPARE(f.spoken(), (QStringList{"Ama: older 0", "Ama: a", "Ama: b", "You: c", "You: d", "Ama: e"}));
    }

    // A bubble is a list item named after who wrote it; a long text is cut
    // for the screen reader at a word.
    void aBubbleSaysWhoWroteIt() {
        Fixture f;
        ChatBubble* b = f.bubble(QStringLiteral("Hello & <b>welcome</b>"), true);
        f.list->append(b);
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->role(), QAccessible::ListItem);
        QCOMPARE(b->accessibleName(), QStringLiteral("You: Hello & <b>welcome</b>"));
        ChatBubble* huge = f.bubble(QStringLiteral("word ").repeated(4000));
        f.list->append(huge);
        QVERIFY(huge->accessibleName().startsWith(QStringLiteral("Ama: word word")));
        QVERIFY(huge->accessibleName().size() <= 2001);
    }

    // Home and Ctrl+Home go to the top and ask for the start; End and
    // Ctrl+End go to the newest.
    void homeAndEndReachTheEnds_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("plain") << int(Qt::NoModifier);
        QTest::newRow("ctrl") << int(Qt::ControlModifier);
    }
    void homeAndEndReachTheEnds() {
        QFETCH(int, modifiers);
        Fixture f;
        for (int i = 0; i < 60; ++i) f.list->append(f.bubble(QStringLiteral("message %1").arg(i), i % 2));
        f.list->scrollToEnd();
        QScrollBar* bar = f.list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && f.list->isAtEnd());
        QSignalSpy asked(f.list, &ConversationList::startRequested);
        f.list->setFocus();
        QTest::keyClick(f.list, Qt::Key_Home, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(asked.size(), 1);
        QTest::keyClick(f.list, Qt::Key_End, Qt::KeyboardModifiers(modifiers));
        QVERIFY(f.list->isAtEnd());
        // Home right after a move to the end wins over that move's second
        // look at the end, once later layouts moved it.
        f.list->scrollToEnd();
        QTest::keyClick(f.list, Qt::Key_Home, Qt::KeyboardModifiers(modifiers));
        f.list->append(f.bubble(QStringLiteral("one more")));
        QTest::qWait(30);  // nothing may move the list back to the end
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(f.list, Qt::Key_End, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(f.list->isAtEnd());
        // Other keys still scroll as before.
        QTest::keyClick(f.list, Qt::Key_PageUp);
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(asked.size(), 2);
    }

    // A conversation that fits its view is no Tab stop (its keys would do
    // nothing there); one longer than the view is, as a named list.
    void aTabStopOnlyWhileThereIsSomethingToMoveThrough() {
        Fixture f;
        QTRY_VERIFY(f.window.isVisible());
        f.list->append(f.bubble(QStringLiteral("Hello")));
        QTRY_COMPARE(f.list->verticalScrollBar()->maximum(), 0);
        QVERIFY(!(f.list->focusPolicy() & Qt::TabFocus));
        for (int i = 0; i < 40; ++i) f.list->append(f.bubble(QStringLiteral("line %1").arg(i), i % 2));
        QTRY_VERIFY(f.list->verticalScrollBar()->maximum() > 0);
        QVERIFY(f.list->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.list);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Messages"));
        f.list->remove(1, 40);
        QTRY_COMPARE(f.list->verticalScrollBar()->maximum(), 0);
        QVERIFY(!(f.list->focusPolicy() & Qt::TabFocus));
    }

    // Items made above a long list, far from the view, are put in their
    // place when the view reaches them: every item shows where the list
    // says it is once scrolled to, and none overlaps another in view.
    void farItemsTakeTheirPlaceWhenTheViewComes() {
        Fixture f;
        QTRY_VERIFY(f.window.isVisible());
        for (int i = 0; i < 120; ++i) f.list->append(f.bubble(QStringLiteral("new %1").arg(i), i % 2));
        f.list->scrollToEnd();
        QScrollBar* bar = f.list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && f.list->isAtEnd());
        {
            ConversationList::Batch batch(f.list);
            for (int i = 0; i < 120; ++i) f.list->insert(i, f.bubble(QStringLiteral("old %1").arg(i), i % 2));
        }
        // What shows did not move: the end is still in view.
        bar->setValue(bar->maximum());
        auto inView = [&] {
            QStringList wrong;
            const QRect view(QPoint(0, bar->value()), f.list->viewport()->size());
            for (int i = 0; i < f.list->count(); ++i) {
                const QRect at = f.list->itemGeometry(i);
                if (at.intersects(view) && f.list->itemAt(i)->geometry() != at) wrong << f.list->itemAt(i)->accessibleName();
            }
            return wrong;
        };
        for (int step = 0; step <= 10; ++step) {
            bar->setValue(bar->maximum() * (10 - step) / 10);
            QVERIFY2(inView().isEmpty(), qPrintable(inView().join(QStringLiteral(", "))));
        }
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f.list->itemAt(0)->geometry(), f.list->itemGeometry(0));
        QCOMPARE(f.spoken().front(), QStringLiteral("Ama: old 0"));
    }
};

QUORVIN_TEST(TestConversationList)
#include "test_conversation_list.moc"
