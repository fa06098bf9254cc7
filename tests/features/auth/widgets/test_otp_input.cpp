/*
 * Drives a six-box OTP input with real mouse, key and clipboard events and checks what the boxes
 * hold, where the focus ends and which codes were reported. A table row lists steps as short
 * strings; Screen::run() turns each into events on the shown window, and the row's end state is
 * compared once after the last step. Completions pile up over the whole row, so a code reported
 * twice or too early shows as an extra entry.
 */
#include "features/auth/presentation/widgets/otp_input.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The input in a shown, active window, since the steps depend on real keyboard focus. The layout
// makes the input a child of the window, which deletes it. The completion callback holds this
// pointer, so a Screen has to stay where it was built.
struct Screen {
    QWidget window;
    OtpInput* input;
    QStringList completions;

    Screen() {
        auto* box = new QVBoxLayout(&window);
        input = new OtpInput(6, [this](const QString& code) { completions << code; });
        box->addWidget(input);
        window.resize(420, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }

    OtpBox* box(int i) const { return input->boxes()[i]; }
    void focus(int i) {
        QTest::mouseClick(box(i), Qt::LeftButton);
        // End puts the cursor behind a digit already in the box, so typing appends and Backspace
        // removes that digit.
        QTest::keyClick(box(i), Qt::Key_End);
    }
    // Keys go wherever the focus is, as when a person types on.
    void keys(const QString& text) {
        // The focus widget is looked up again for each character because the input moves the focus
        // while typing. Sending the whole string to one widget would put it all in the first box.
        for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    // "paste i TEXT", "type i TEXT" (from box i on), "del i" (Backspace in box i).
    void run(const QString& step) {
        // The split is on spaces, so a step's text can't contain one. "del" has no third part,
        // which is why parts[2] is read only in the other branches.
        const QStringList parts = step.split(QLatin1Char(' '));
        const int i = parts[1].toInt();
        focus(i);
        if (parts[0] == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(parts[2]);
            QTest::keyClick(box(i), Qt::Key_V, Qt::ControlModifier);
        } else if (parts[0] == QLatin1String("type")) {
            keys(parts[2]);
        } else {
            QTest::keyClick(box(i), Qt::Key_Backspace);
        }
    }

    QString texts() const {
        QStringList t;
        for (OtpBox* b : input->boxes()) t << b->text();
        return t.join(QLatin1Char('|'));
    }
    // A focus outside the boxes casts to null, which is not in the list, so the result is -1.
    int focused() const { return int(input->boxes().indexOf(qobject_cast<OtpBox*>(QApplication::focusWidget()))); }
};

}  // namespace

class TestOtpInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userSteps_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<int>("focus");  // -1: none of the boxes
        QTest::addColumn<QStringList>("completions");
        // The focus never was in the last box, so taking it from there leaves it in the first.
        QTest::newRow("paste six digits") << QStringList{"paste 0 123456"} << "1|2|3|4|5|6" << 0 << QStringList{"123456"};
        // The cut to "123-45" comes before the dash is dropped, so five digits remain and no code
        // is reported.
        QTest::newRow("paste 123-456: cut to six characters first")
            << QStringList{"paste 0 123-456"} << "1|2|3|4|5|" << 0 << QStringList{};
        QTest::newRow("paste with spaces and letters") << QStringList{"paste 0 a1b2c3"} << "1|2|3|||" << 0 << QStringList{};
        // Boxes after the first hold one character, so "789" leaves the 7 and the focus moves on
        // to box 4.
        QTest::newRow("paste into a later box keeps one character")
            << QStringList{"paste 3 789"} << "|||7||" << 4 << QStringList{};
        // The first box then holds "19", which is spread from the start as a new code: boxes 0 and
        // 1 are filled and the old digits behind them cleared.
        QTest::newRow("second digit in the first box spreads")
            << QStringList{"paste 0 123456", "type 0 9"} << "1|9||||" << 0 << QStringList{"123456"};
        QTest::newRow("typing moves on") << QStringList{"type 2 5"} << "||5|||" << 3 << QStringList{};
        QTest::newRow("deleting moves back") << QStringList{"type 2 5", "del 2"} << "|||||" << 1 << QStringList{};
        QTest::newRow("deleting in the first box stays") << QStringList{"type 0 5", "del 0"} << "|||||" << 0 << QStringList{};
        QTest::newRow("typing all six completes in the last box")
            << QStringList{"type 0 123456"} << "1|2|3|4|5|6" << 5 << QStringList{"123456"};
        QTest::newRow("a letter counts") << QStringList{"type 0 1a3456"} << "1|a|3|4|5|6" << 5 << QStringList{"1a3456"};
        // The refused character changes no text, so the focus doesn't move on either.
        QTest::newRow("a full box takes no second character")
            << QStringList{"type 3 4", "type 3 7"} << "|||4||" << 3 << QStringList{};
        // Emptying box 5 makes the code incomplete, and filling it again reports the new one.
        QTest::newRow("changed code completes again")
            << QStringList{"type 0 123456", "del 5", "type 5 9"} << "1|2|3|4|5|9" << 5
            << QStringList{"123456", "123459"};
    }
    void userSteps() {
        QFETCH(QStringList, steps);
        QFETCH(QString, boxes);
        QFETCH(int, focus);
        QFETCH(QStringList, completions);
        quorvin::test::TestScope scope;
        Screen s;
        for (const QString& step : steps) s.run(step);
        QCOMPARE(s.texts(), boxes);
        QCOMPARE(s.focused(), focus);
        QCOMPARE(s.completions, completions);
    }

    void boxesAreNamedAndOnlyTheFirstTakesACode() {
        quorvin::test::TestScope scope;
        Screen s;
        QCOMPARE(s.input->length(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(s.box(i)->accessibleName(), QStringLiteral("Digit %1 of 6").arg(i + 1));
            // The first box needs room for the whole code, because a paste or an autofill lands
            // there before it is spread.
            QCOMPARE(s.box(i)->maxLength(), i == 0 ? 6 : 1);
        }
        QCOMPARE(s.box(0)->property("autofillHints").toStringList(), QStringList{QStringLiteral("oneTimeCode")});
        QVERIFY(!s.box(1)->property("autofillHints").isValid());
        // Tab walks the boxes in order.
        s.focus(0);
        QTest::keyClick(s.box(0), Qt::Key_Tab);
        QCOMPARE(s.focused(), 1);
    }
};

QUORVIN_TEST(TestOtpInput)
#include "test_otp_input.moc"
