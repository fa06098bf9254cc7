/*
 * Checks three helpers that turn money into text or text into money, then the helper that opens
 * links outside the app. The first groups are table-driven: Qt Test runs each slot ending in _data
 * first, then calls its partner once per row. The link tests read back what a recording launcher
 * was asked to open, so they see both the returned result and whether the launcher was reached.
 * The last test follows a failed launch through the dialog, the clipboard and the closing snack
 * message.
 */
#include "core/app/build_settings.h"
#include "core/ui/external_url.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/overlay_host.h"
#include "support/recording_url_launcher.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>

namespace {
// Marks rows where no amount may come back. The lowest qint64 can't be mistaken for an expected
// amount in the centsFromDollars table.
constexpr qint64 kRefused = std::numeric_limits<qint64>::min();
}

class TestUiHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatUsdCents_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        // The cast matters: Qt Test checks each value's type against its column, and a plain 0 is
        // an int.
        QTest::newRow("zero") << qint64(0) << "$0.00";
        QTest::newRow("five cents") << qint64(5) << "$0.05";
        QTest::newRow("99") << qint64(99) << "$0.99";
        QTest::newRow("one dollar") << qint64(100) << "$1.00";
        QTest::newRow("1999") << qint64(1999) << "$19.99";
        QTest::newRow("no grouping") << qint64(123456789) << "$1234567.89";
        QTest::newRow("negative") << qint64(-250) << "$-2.50";
        // Whole dollars are 0 here, and -5 / 100 in integers drops the sign, so the minus has to
        // come from the cents value itself.
        QTest::newRow("negative cents only") << qint64(-5) << "$-0.05";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "$92233720368547758.07";
        // The magnitude of this value doesn't fit in qint64, so simply negating it would overflow.
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << "$-92233720368547758.08";
    }
    void formatUsdCents() {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        // The leading :: is needed because the slot has the same name and hides the free function.
        QCOMPARE(::formatUsdCents(cents), text);
    }

    void centsFromDollars_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");  // kRefused: no amount
        QTest::newRow("whole") << "120" << qint64(12000);
        // 0.125 is exact in binary, so this is a true tie: 12.5 cents becomes 13.
        QTest::newRow("half away from zero") << "0.125" << qint64(13);
        // In doubles 1.005 * 100 comes out just under 100.5, so rounding gives 100, not 101.
        QTest::newRow("product formed first") << "1.005" << qint64(100);
        QTest::newRow("negative half") << "-0.125" << qint64(-13);
        QTest::newRow("blanks around") << "  19.99 " << qint64(1999);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("trailing point") << "5." << qint64(500);
        QTest::newRow("exponent") << "1e3" << qint64(100000);
        QTest::newRow("plus sign") << "+2" << qint64(200);
        QTest::newRow("comma") << "12,50" << kRefused;
        QTest::newRow("letters") << "abc" << kRefused;
        QTest::newRow("empty") << "" << kRefused;
        QTest::newRow("inf") << "inf" << kRefused;
        QTest::newRow("Infinity") << "Infinity" << kRefused;
        QTest::newRow("nan") << "nan" << kRefused;
        QTest::newRow("overflowing double") << "1e400" << kRefused;
        // 1e14 dollars is 1e16 cents, past 2^53 (about 9.007e15), where a double no longer holds
        // every whole number.
        QTest::newRow("beyond exact cents") << "1e14" << kRefused;
        QTest::newRow("grouping") << "1 000" << kRefused;
        QTest::newRow("hex") << "0x10" << kRefused;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0661\u0662") << kRefused;
    }
    void centsFromDollars() {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        const std::optional<qint64> got = ::centsFromDollars(typed);
        // The refusal marker must be handled apart, since the helper reports a refusal as an empty
        // optional. On failure the message shows the amount that came back.
        if (cents == kRefused) QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        else QCOMPARE(got, std::optional<qint64>(cents));
    }

    void parseDollarsKeepsTheRealNumber() {
        QCOMPARE(parseDollars(QStringLiteral("2500.75")), std::optional<double>(2500.75));
        QVERIFY(!parseDollars(QStringLiteral("-inf")));
    }

    void openExternalUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://pay.example.com/checkout?id=1" << true;
        QTest::newRow("https upper case scheme") << "HTTPS://pay.example.com/" << true;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("plain http") << "http://pay.example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/checkout" << false;
        QTest::newRow("not a URI") << "https://exa mple.com/" << false;
        QTest::newRow("empty") << "" << false;
        // Test builds are sandbox builds: loopback http is allowed there, and only there.
        QTest::newRow("loopback http") << "http://127.0.0.1:8765/pay" << BuildSettings::sandboxBuild();
        QTest::newRow("localhost http") << "http://localhost:8765/pay" << BuildSettings::sandboxBuild();
        QTest::newRow("ipv6 loopback http") << "http://[::1]:8765/pay" << BuildSettings::sandboxBuild();
        // The host merely begins with the loopback address, so a prefix comparison would wrongly
        // accept it.
        QTest::newRow("lookalike host") << "http://127.0.0.1.example.com/" << false;
    }
    void openExternalUrl() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        quorvin::test::TestScope scope;
        QCOMPARE(::openExternalUrl(url), opened);
        // A refused link must not reach the launcher at all; returning false isn't enough.
        QCOMPARE(quorvin::test::openedUrls().size(), opened ? 1 : 0);
        if (opened) QCOMPARE(quorvin::test::openedUrls().first(), QUrl(url));
    }

    // When the system cannot open a link, the window says so and offers the
    // link to copy; "Copy link" puts it on the clipboard and says so.
    void linkTheSystemCannotOpen() {
        quorvin::test::TestScope scope;
        quorvin::test::urlLauncher().fails = true;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* page = new QLabel(QStringLiteral("Page"), &window);
        box->addWidget(page);
        window.resize(800, 600);
        window.show();
        // The escaped space and the ampersand show that the link is displayed and copied without
        // being decoded.
        const QString url = QStringLiteral("https://pay.example.com/checkout?ref=a%20b&x=1");
        QVERIFY(!::openExternalUrl(url, page));
        QCOMPARE(quorvin::test::openedUrls().size(), 1);  // it was tried
        quorvin::test::ScreenDriver screen(&window);
        QVERIFY2(screen.waitFor(QAccessible::StaticText, QStringLiteral("The page could not be opened")), screen.why());
        auto* field = qobject_cast<QLineEdit*>(screen.find(QAccessible::EditableText, QStringLiteral("Link")));
        QVERIFY(field);
        QCOMPARE(field->text(), url);
        QVERIFY(field->isReadOnly());
        // Emptied first, so the text found afterwards can only come from the click.
        QApplication::clipboard()->clear();
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Copy link")));
        QCOMPARE(QApplication::clipboard()->text(), url);
        QVERIFY(screen.waitFor([&] { return !ui::OverlayHost::of(&window)->topModal(); }));
        QCOMPARE(quorvin::test::shownSnackText(&window), QStringLiteral("Link copied."));

        // A link the client would not open at all shows nothing.
        QVERIFY(!::openExternalUrl(QStringLiteral("ftp://files.example.com/x"), page));
        // The earlier dialog was already gone before this call, so one found here would belong to
        // the refused link.
        QVERIFY(!ui::OverlayHost::of(&window)->topModal());
    }
};

QUORVIN_TEST(TestUiHelpers)
#include "test_ui_helpers.moc"
