// What leaves for the accessibility bus from a masked field, and from a
// message that appears: the guard installed at start (as the client does).
#include "core/ui/accessible.h"
#include "core/ui/screen_reader.h"
#include "core/ui/label.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QAccessibleInterface>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QLineEdit::EchoMode)

namespace {

const QString typed = QStringLiteral("quorvin-demo");

QChar maskOf(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    return QChar(char16_t(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, &edit)));
}

// The texts an event carries.
QStringList textsOf(QAccessibleEvent* e) {
    switch (e->type()) {
    case QAccessible::TextInserted: return {static_cast<QAccessibleTextInsertEvent*>(e)->textInserted()};
    case QAccessible::TextRemoved: return {static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved()};
    case QAccessible::TextUpdated: {
        auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
        return {u->textRemoved(), u->textInserted()};
    }
    default: return {};
    }
}

bool holdsTypedCharacter(const QString& text) {
    for (QChar c : text)
        if (typed.contains(c)) return true;
    return false;
}

}  // namespace

class TestAccessibleSecrets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textEventsOfAMaskedFieldCarryMaskCharactersOnly_data() {
        QTest::addColumn<QLineEdit::EchoMode>("mode");
        QTest::addColumn<bool>("passes");  // anything leaves at all
        QTest::newRow("password") << QLineEdit::Password << true;
        QTest::newRow("password echo on edit") << QLineEdit::PasswordEchoOnEdit << true;
        QTest::newRow("no echo") << QLineEdit::NoEcho << false;
    }
    void textEventsOfAMaskedFieldCarryMaskCharactersOnly() {
        QFETCH(QLineEdit::EchoMode, mode);
        QFETCH(bool, passes);
        QLineEdit edit;
        edit.setEchoMode(mode);
        const QChar mask = maskOf(edit);
        QAccessibleTextInsertEvent insert(&edit, 3, typed);
        insert.setCursorPosition(15);
        QAccessibleTextRemoveEvent remove(&edit, 0, QStringLiteral("wro"));
        QAccessibleTextUpdateEvent update(&edit, 0, QStringLiteral("wr"), typed);
        for (QAccessibleEvent* e : std::initializer_list<QAccessibleEvent*>{&insert, &remove, &update}) {
            std::unique_ptr<QAccessibleEvent> masked;
            QAccessibleEvent* out = ui::detail::screenedEvent(e, masked);
            if (!passes) {
                QVERIFY(!out);
                continue;
            }
            QVERIFY(out && out != e);
            QCOMPARE(out->type(), e->type());
            QCOMPARE(out->object(), &edit);
            const QStringList before = textsOf(e), after = textsOf(out);
            QCOMPARE(after.size(), before.size());
            for (int i = 0; i < after.size(); ++i) {
                // As long as what was typed: a screen reader says a key went in.
                QCOMPARE(after[i], QString(before[i].size(), mask));
                QVERIFY(!holdsTypedCharacter(after[i]));
            }
            QCOMPARE(static_cast<QAccessibleTextCursorEvent*>(out)->cursorPosition(),
                     static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition());
        }
        // A value change would carry the text too.
        QAccessibleValueChangeEvent value(&edit, typed);
        std::unique_ptr<QAccessibleEvent> masked;
        QVERIFY(!ui::detail::screenedEvent(&value, masked));
        // The caret moving tells no text.
        QAccessibleTextCursorEvent caret(&edit, 4);
        QCOMPARE(ui::detail::screenedEvent(&caret, masked), &caret);
    }

    // A field shown in clear (the user asked to see it) reports what it shows.
    void aFieldInClearPassesItsEventsUnchanged() {
        QLineEdit edit;
        QAccessibleTextInsertEvent insert(&edit, 0, typed);
        std::unique_ptr<QAccessibleEvent> masked;
        QCOMPARE(ui::detail::screenedEvent(&insert, masked), &insert);
        QVERIFY(!masked);
        edit.setEchoMode(QLineEdit::Password);
        QVERIFY(ui::detail::screenedEvent(&insert, masked) != &insert);
        edit.setEchoMode(QLineEdit::Normal);
        QCOMPARE(ui::detail::screenedEvent(&insert, masked), &insert);
    }

    // Every text query of a masked field, after real typing, gives no typed
    // character, and the field says it is a password field.
    void queriesOfAMaskedFieldGiveNoTypedCharacter() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        edit->setEchoMode(QLineEdit::Password);
        edit->setAccessibleName(QStringLiteral("Password"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().passwordEdit);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Password"));
        QStringList answers{iface->text(QAccessible::Value), iface->text(QAccessible::Description)};
        if (QAccessibleTextInterface* t = iface->textInterface()) {
            const int n = t->characterCount();
            answers << t->text(0, n);
            for (int at = 0; at <= n; ++at) {
                for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
                                      QAccessible::NoBoundary}) {
                    int s = 0, e = 0;
                    answers << t->textAtOffset(at, boundary, &s, &e) << t->textBeforeOffset(at, boundary, &s, &e)
                            << t->textAfterOffset(at, boundary, &s, &e);
                }
            }
        }
        for (const QString& a : answers) QVERIFY2(!holdsTypedCharacter(a), qPrintable(a));
    }

    // A message that appears is spoken when announce() says so: Qt's own
    // "shown" news of it is held back, so it is not spoken twice.
    void aMessageShowsToScreenReadersThroughAnnounceOnly() {
        quorvin::test::TestScope scope;
        QWidget window;
        auto* message = new ui::Label(QStringLiteral("Saved"), {}, &window);
        ui::setAccessibleRole(message, QAccessible::Notification);
        auto* other = new ui::Label(QStringLiteral("Title"), {}, &window);
        std::unique_ptr<QAccessibleEvent> masked;
        QAccessibleEvent shownMessage(message, QAccessible::ObjectShow);
        QVERIFY(!ui::detail::screenedEvent(&shownMessage, masked));
        QAccessibleEvent hiddenMessage(message, QAccessible::ObjectHide);
        QCOMPARE(ui::detail::screenedEvent(&hiddenMessage, masked), &hiddenMessage);
        QAccessibleEvent shownOther(other, QAccessible::ObjectShow);
        QCOMPARE(ui::detail::screenedEvent(&shownOther, masked), &shownOther);
        QCOMPARE(QAccessible::queryAccessibleInterface(message)->role(), QAccessible::Notification);
    }

    // A screen reader keeps the states it asked for on an event, and Qt's
    // bridge reports only "showing" when a widget shows: a hidden widget's
    // name and description stay in the client, and are passed on once it shows.
    void aHiddenWidgetsNameIsPassedOnOnlyOnceItShows() {
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = new QWidget(&window);
        std::unique_ptr<QAccessibleEvent> masked;
        for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
            QAccessibleEvent change(list, type);
            QVERIFY(!ui::detail::screenedEvent(&change, masked));
        }
        list->show();
        for (QAccessible::Event type : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
            QAccessibleEvent change(list, type);
            QCOMPARE(ui::detail::screenedEvent(&change, masked), &change);
        }
        // Other news of a hidden widget goes on as before.
        list->hide();
        QAccessibleEvent hidden(list, QAccessible::ObjectHide);
        QCOMPARE(ui::detail::screenedEvent(&hidden, masked), &hidden);
    }
};

QUORVIN_TEST(TestAccessibleSecrets)
#include "test_accessible_secrets.moc"
