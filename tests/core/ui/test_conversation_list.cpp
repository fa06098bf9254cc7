// The kit's conversation list as a screen reader and a keyboard meet it: the
// items in the order drawn wherever they were inserted, each bubble named
// after who wrote it, one Tab stop whose keys move the focus from bubble to
// bubble, and the ends reached by Home and End.

#include "core/ui/conversation_list.h"
#include "core/ui/label.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// A list between a button and a field, as a screen has it: where Tab
// comes from and goes to.
struct Between {
    quorvin::test::TestScope scope;
    QWidget window;
    QPushButton* before = new QPushButton(QStringLiteral("Before"));
    ConversationList* list = new ConversationList;
    QLineEdit* after = new QLineEdit;

    explicit Between(int bubbles) {
        auto* box = new QVBoxLayout(&window);
        box->addWidget(before);
        box->addWidget(list, 1);
        box->addWidget(after);
        after->setAccessibleName(QStringLiteral("After"));
        for (int i = 0; i < bubbles; ++i) list->append(bubble(i));
        window.resize(480, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->scrollToEnd();
        QTRY_VERIFY(list->isAtEnd());
        before->setFocus();
    }
    static ChatBubble* bubble(int i) {
        auto* b = new ChatBubble(QStringLiteral("message %1").arg(i), i % 2, ChatBubble::Look());
        b->setSpeaker(i % 2 ? QStringLiteral("You") : QStringLiteral("Ama"));
        return b;
    }
    static QString item(int i) {
        return QStringLiteral("list item \"%1: message %2\"").arg(i % 2 ? QStringLiteral("You") : QStringLiteral("Ama")).arg(i);
    }
    ScreenDriver driver() { return ScreenDriver(&window); }
    bool press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return driver().press(key, mods); }
    // The focused item lies in the view.
    bool focusInView() const {
        QWidget* f = QApplication::focusWidget();
        if (!f || !list->column()->isAncestorOf(f)) return false;
        const QRect r(f->mapTo(list->viewport(), QPoint(0, 0)), f->size());
        return r.intersects(list->viewport()->rect());
    }
};

// An item that is no list item: a line of text with its own layout.
QWidget* note(const QString& text) {
    auto* w = new QWidget;
    (new QVBoxLayout(w))->addWidget(new QLabel(text));
    return w;
}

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

    // The list is one Tab stop, on the newest bubble, whether it fits its
    // view or not; Up and Down move the focus from bubble to bubble (a
    // screen reader speaks each one's name as it takes the focus), and Tab
    // and Shift+Tab leave the list in one step, from whichever bubble.
    void oneTabStopWhoseArrowsMoveTheFocus_data() {
        QTest::addColumn<int>("bubbles");
        QTest::newRow("fits its view") << 4;
        QTest::newRow("longer than its view") << 40;
    }
    void oneTabStopWhoseArrowsMoveTheFocus() {
        QFETCH(int, bubbles);
        Between b(bubbles);
        const int last = bubbles - 1;
        QVERIFY(b.press(Qt::Key_Tab));
        QCOMPARE(b.driver().focused(), Between::item(last));
        QVERIFY(b.press(Qt::Key_Up));
        QCOMPARE(b.driver().focused(), Between::item(last - 1));
        QVERIFY(b.press(Qt::Key_Up));
        QVERIFY(b.press(Qt::Key_Down));
        QCOMPARE(b.driver().focused(), Between::item(last - 1));
        QVERIFY(b.press(Qt::Key_Tab));
        QCOMPARE(b.driver().focused(), QStringLiteral("text field \"After\""));
        // Back in, on the bubble last read.
        QVERIFY(b.press(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(b.driver().focused(), Between::item(last - 1));
        QVERIFY(b.press(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(b.driver().focused(), QStringLiteral("button \"Before\""));
        // The ends: Home and End, with Ctrl too, move the focus there.
        QVERIFY(b.press(Qt::Key_Tab));
        QVERIFY(b.press(Qt::Key_Home, Qt::ControlModifier));
        QCOMPARE(b.driver().focused(), Between::item(0));
        QVERIFY(b.focusInView());
        QVERIFY(b.press(Qt::Key_Up));  // the first stays
        QCOMPARE(b.driver().focused(), Between::item(0));
        QVERIFY(b.press(Qt::Key_End));
        QCOMPARE(b.driver().focused(), Between::item(last));
        QVERIFY(b.focusInView());
        QVERIFY(b.press(Qt::Key_Tab));
        QCOMPARE(b.driver().focused(), QStringLiteral("text field \"After\""));
    }

    // The arrows bring the bubble they move to into view; Page Up and Page
    // Down move the view a page and the focus to a bubble in it.
    void pagesAndArrowsKeepTheFocusInView() {
        Between b(60);
        QScrollBar* bar = b.list->verticalScrollBar();
        QVERIFY(b.press(Qt::Key_Tab));
        const int end = bar->value();
        for (int i = 0; i < 12; ++i) QVERIFY(b.press(Qt::Key_Up));
        QCOMPARE(b.driver().focused(), Between::item(47));
        QVERIFY(b.focusInView());
        QVERIFY(bar->value() < end);
        QVERIFY(b.press(Qt::Key_PageUp));
        QVERIFY(b.focusInView());
        const QString paged = b.driver().focused();
        QVERIFY2(paged.startsWith(QStringLiteral("list item")) && paged != Between::item(47), qPrintable(paged));
        QVERIFY(b.press(Qt::Key_PageDown));
        QVERIFY(b.press(Qt::Key_PageDown));
        QVERIFY(b.press(Qt::Key_PageDown));
        QVERIFY(b.focusInView());
        QVERIFY(b.list->isAtEnd());
        QCOMPARE(b.driver().focused(), Between::item(59));
    }

    // While the focus is elsewhere the Tab stop follows the view: Tab comes
    // into the list where the user looks, and on the newest one at the end.
    void theTabStopFollowsTheView() {
        Between b(60);
        b.list->verticalScrollBar()->setValue(0);
        QVERIFY(b.press(Qt::Key_Tab));
        QVERIFY(b.focusInView());
        QVERIFY(b.list->verticalScrollBar()->value() == 0);
        QVERIFY(b.press(Qt::Key_Tab));
        b.list->append(Between::bubble(60));
        b.list->scrollToEnd();
        QTRY_VERIFY(b.list->isAtEnd());
        QVERIFY(b.press(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(b.driver().focused(), Between::item(60));
    }

    // A click gives a bubble the focus and makes it the Tab stop; a click in
    // its text gives the text the focus (to select and copy it), and the
    // arrows go on from that bubble. A bubble removed while it has the focus
    // hands it to the next one.
    void aClickedBubbleIsTheCurrentOne() {
        Between b(6);
        auto* third = qobject_cast<ChatBubble*>(b.list->itemAt(2));
        QTest::mouseClick(third->label(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), third->label());
        QCOMPARE(b.list->currentItem(), third);
        QVERIFY(b.press(Qt::Key_Down));
        QCOMPARE(b.driver().focused(), Between::item(3));
        b.list->remove(3);
        QCOMPARE(b.driver().focused(), Between::item(4));
        QVERIFY(b.press(Qt::Key_Tab));
        QVERIFY(b.press(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(b.driver().focused(), Between::item(4));
    }

    // A list with no list items in it is a Tab stop only while it is longer
    // than its view (its keys would do nothing in one that fits), as a
    // named list.
    void withoutListItemsATabStopOnlyWhileItScrolls() {
        Fixture f;
        QTRY_VERIFY(f.window.isVisible());
        f.list->append(note(QStringLiteral("Hello")));
        QTRY_COMPARE(f.list->verticalScrollBar()->maximum(), 0);
        QVERIFY(!(f.list->focusPolicy() & Qt::TabFocus));
        for (int i = 0; i < 40; ++i) f.list->append(note(QStringLiteral("line %1").arg(i)));
        QTRY_VERIFY(f.list->verticalScrollBar()->maximum() > 0);
        QVERIFY(f.list->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.list);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Messages"));
        // A bubble in it takes the stop over.
        f.list->append(f.bubble(QStringLiteral("Hi")));
        QVERIFY(!(f.list->focusPolicy() & Qt::TabFocus));
        QVERIFY(f.list->itemAt(f.list->count() - 1)->focusPolicy() & Qt::TabFocus);
        f.list->remove(f.list->count() - 1);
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
