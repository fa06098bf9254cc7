/*
 * Drives the update banner from an offer through its download to each way that download ends here,
 * with a scripted feed and a downloader steered by hand. A test builds a Fixture, lets offer()
 * answer the version check, then clicks on screen and compares the card, its buttons and the
 * message shown. "Update" hands the downloader its callbacks, and the test plays the network by
 * calling report() and fail() on them. Services have to be provided before the banner is created.
 * Waiting checks (QTRY) stand where a result may need the event loop first.
 */
#include "core/network/api_client.h"
#include "core/responsive/shell_update_slot.h"
#include "core/services/update_service.h"
#include "core/storage/preference_store.h"
#include "core/ui/overlay_host.h"
#include "core/widgets/update_banner.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using quorvin::test::ManualTimers;
using quorvin::test::Reply;
using quorvin::test::ScreenDriver;
using quorvin::test::shownSnack;
using quorvin::test::shownSnackText;

namespace {

// The download's bar moves on its own while the size is unknown; a known
// share stands still.
bool barMoves(ScreenDriver& screen) {
    QWidget* bar = screen.find(QAccessible::ProgressBar, QStringLiteral("Download progress"));
    // No bar counts as no movement, so a false result alone does not show that a bar is there and
    // still.
    if (!bar) return false;
    const QImage first = bar->grab().toImage();
    // Grabs the bar again until a picture differs from the first, for up to 700 ms. A moving bar
    // ends the wait at its first change, a still one costs the full time.
    return QTest::qWaitFor([&] { return bar->grab().toImage() != first; }, 700);
}

// A download that reports and ends when the test says so.
class HeldDownloader final : public UpdateDownloader {
public:
    // Only keeps what it is given, so the download moves on through report() and fail() alone. A
    // second call replaces the callbacks of the first, while urls keeps both addresses.
    void download(const QUrl& url, const QString&, UpdateProgress progress, QObject* context, Callback<Unit> done) override {
        urls.push_back(url);
        context_ = context;
        progress_ = std::move(progress);
        done_ = std::move(done);
    }
    // Whether the update still wants this download (Cancel ends it).
    bool wanted() const { return !context_.isNull(); }
    // Needs an earlier download(). The callback stays stored after a failure or a cancel, which
    // lets a test send a late report.
    void report(double p) { progress_(p); }
    // Takes the callback out before calling it, so running() is already false while the failure is
    // being handled.
    void fail() { std::exchange(done_, {})(ApiException{QStringLiteral("The download failed."), std::nullopt}); }
    // True from download() until fail(). A cancelled download still counts as running, since
    // nothing calls its callback; wanted() tells the two apart.
    bool running() const { return static_cast<bool>(done_); }
    QList<QUrl> urls;

private:
    // Watched, not owned: QPointer turns null when the object is destroyed, and that is what
    // wanted() reads.
    QPointer<QObject> context_;
    UpdateProgress progress_;
    Callback<Unit> done_;
};

// A platform whose check could pass (the download is the test's own).
class ReadyVerifier final : public UpdateVerifier {
public:
    bool ready(QString*) override { return true; }
};

// Members are destroyed in reverse order, so the window and its banner go first, while the
// downloader, timers, backend and scope are still there.
struct Fixture {
    quorvin::test::TestScope scope;
    quorvin::test::TestBackend backend;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<HeldDownloader> downloader = std::make_shared<HeldDownloader>();
    QWidget window;
    UpdateBanner* banner;

    // With verifierReady false no UpdateVerifier is provided here;
    // updateHereFailsBeforeDownloading relies on the update being refused then.
    explicit Fixture(bool verifierReady = true) {
        quorvin::test::useBackend(scope, backend);
        scope.provide<Timers>(timers);
        scope.provide<UpdateDownloader>(downloader);
        if (verifierReady) scope.provide<UpdateVerifier>(std::make_shared<ReadyVerifier>());
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // The cast is unchecked: it holds only as long as the slot creates an UpdateBanner. The
        // window owns the banner as its Qt parent.
        banner = static_cast<UpdateBanner*>(ShellUpdateSlot::instance().createBanner(&window));
        box->addWidget(banner);
        // Takes the free height below, so the banner keeps its own. Without it the height checks
        // could measure the window's 400 instead.
        box->addStretch(1);
        window.resize(900, 400);
        window.show();
    }

    // The shell's check against a feed's "windows" object.
    void offer(const Json& windows) {
        backend.reply("GET", "/app/version", Reply::json(Json{{"windows", windows}}));
        ShellUpdateSlot::instance().startCheck();
        // Three waits in turn: the request has reached the backend, the client has no call open,
        // and queued events are handled. A check that fails in here leaves offer() only; the
        // calling test goes on, already marked as failed.
        QVERIFY(backend.waitForRequest("GET", "/app/version"));
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCoreApplication::processEvents();
    }
};

// Build 5 is the number that "Later" stores and the mandatory test presets. The notes carry an
// ampersand and a tag, so a label that read them as markup would show a different text.
const Json kOffer = {{"version", "1.4.0"}, {"build", 5}, {"url", "https://dl.example/Quorvin-Setup.exe"},
                     {"notes", "Faster sync & <b>offline</b> mode."}};

}  // namespace

// A slot ending in _data fills the table for the slot it is named after, which then runs once for
// each row. Tests that need a window make their own Fixture, so no window or downloader is shared
// between them.
class TestUpdateBanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadingText_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("Downloading update\u2026 0%");
        QTest::newRow("0.505 rounds up") << 0.505 << QStringLiteral("Downloading update\u2026 51%");
        // 0.125 is exact in binary, so 12.5 is a true half: it has to become 13, where rounding to
        // the even neighbour would give 12.
        QTest::newRow("0.125 half away from zero") << 0.125 << QStringLiteral("Downloading update\u2026 13%");
        QTest::newRow("0.004 rounds down") << 0.004 << QStringLiteral("Downloading update\u2026 0%");
        QTest::newRow("1") << 1.0 << QStringLiteral("Downloading update\u2026 100%");
    }
    void downloadingText() {
        QFETCH(double, progress);
        QFETCH(QString, text);
        // The leading :: is needed, as the plain name would find this slot instead of the function
        // under test.
        QCOMPARE(::downloadingText(progress), text);
    }

    void nothingOfferedTakesNoSpace() {
        Fixture f;
        QVERIFY(!f.banner->card());
        QCOMPARE(f.banner->height(), 0);
        // This feed is answered like any other, but its build 2 is no update, so the banner stays
        // as flat as before the check.
        f.offer({{"build", 2}, {"version", "1.0.0"}});
        QVERIFY(!f.banner->card());
        QCOMPARE(f.banner->height(), 0);
    }

    void offerShowsTheCard() {
        Fixture f;
        f.offer(kOffer);
        QWidget* card = f.banner->card();
        QVERIFY(card);
        ScreenDriver screen(&f.window);
        QVERIFY2(screen.has(QAccessible::Heading, QStringLiteral("Update available")),
                 qPrintable(screen.describe().join('\n')));
        QVERIFY2(screen.has(QAccessible::StaticText, QStringLiteral("v1.4.0")), qPrintable(screen.describe().join('\n')));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Faster sync & <b>offline</b> mode.")));
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Later", "Update"}));
        QVERIFY(!screen.has(QAccessible::ProgressBar, QStringLiteral("Download progress")));
        // Inset 16 left and right, 12 above.
        QTRY_VERIFY(card->geometry().width() > 0);
        QCOMPARE(card->geometry().left(), 16);
        // QRect::right() is the last column inside the card, hence the extra 1. In a banner 900
        // wide, a card from 16 to 883 leaves 900 - 883 - 1 = 16.
        QCOMPARE(f.banner->width() - card->geometry().right() - 1, 16);
        QCOMPARE(card->geometry().top(), 12);
        QCOMPARE(f.banner->height(), card->height() + 12);
        // The keyboard reaches both buttons.
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Later")), screen.why());
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Update")), screen.why());
    }

    void emptyNotesShowTheDefaultText() {
        Fixture f;
        f.offer({{"version", "1.4.0"}, {"build", 3}, {"notes", ""}});
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Get the latest features and fixes."));
    }

    void mandatoryOfferHasNoLater() {
        Fixture f;
        // The stored build equals the offered one, which hides an optional offer (see
        // laterPutsItOff). The "Update" button showing anyway proves that a mandatory offer passes
        // over an earlier "Later".
        QVERIFY(PreferenceStore::instance().setInteger(PreferenceKeys::dismissedBuild, 5));
        Json mandatory = kOffer;
        mandatory["mandatory"] = true;
        f.offer(mandatory);
        ScreenDriver screen(&f.window);
        QCOMPARE(screen.names(QAccessible::Button), QStringList{"Update"});
    }

    void laterPutsItOff() {
        Fixture f;
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Later")), screen.why());
        QTRY_VERIFY(!f.banner->card());
        QTRY_COMPARE(f.banner->height(), 0);
        // The offered build itself is stored, not a mere flag, and the next check with the same
        // build 5 is held back by it.
        QCOMPARE(PreferenceStore::instance().integer(PreferenceKeys::dismissedBuild), std::optional<qint64>(5));
        f.offer(kOffer);  // the next shell's check
        QVERIFY(!f.banner->card());
    }

    void downloadShowsProgressThenFailureReturnsToTheOffer() {
        Fixture f;
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Update")), screen.why());
        QTRY_VERIFY(f.downloader->running());
        QCOMPARE(f.downloader->urls, QList<QUrl>{QUrl(QStringLiteral("https://dl.example/Quorvin-Setup.exe"))});
        QVERIFY(f.banner->downloading());
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Downloading update\u2026 0%"));
        // No report has come yet, so the share is unknown: the text says 0 % while the bar moves.
        QVERIFY(barMoves(screen));
        QCOMPARE(screen.names(QAccessible::Button), QStringList{"Cancel"});
        QVERIFY(screen.has(QAccessible::ProgressBar, QStringLiteral("Download progress")));
        QVERIFY(screen.has(QAccessible::Animation, QStringLiteral("Downloading")));

        // The text changes within the call, so nothing is awaited. 0.505 is 50.5 percent, shown as
        // 51, and from here on the bar stands still.
        f.downloader->report(0.505);
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Downloading update\u2026 51%"));
        QVERIFY(!barMoves(screen));
        // A full share does not end the download. Only the done callback does, so the card still
        // counts as downloading in the next step.
        f.downloader->report(1.0);
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Downloading update\u2026 100%"));

        // A new check while downloading keeps the card as it is.
        f.offer(kOffer);
        QVERIFY(f.banner->downloading());

        f.downloader->fail();
        QVERIFY(!f.banner->downloading());
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Faster sync & <b>offline</b> mode."));
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Later", "Update"}));
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Update failed to start. Please try again."));
        QCOMPARE(shownSnack(&f.window)->options().durationMs, 4000);
        QCOMPARE(f.banner->progress(), 1.0);  // kept until the next report
    }

    // No size known: no report ever comes, so 0 % and the indeterminate bar throughout.
    void unknownSizeStaysIndeterminate() {
        Fixture f;
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Update")));
        QTRY_VERIFY(f.downloader->running());
        QTest::qWait(50);  // checks that no progress is reported meanwhile
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Downloading update\u2026 0%"));
        QVERIFY(barMoves(screen));
    }

    void addressThatIsNotHttpsFailsBackToTheOffer_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("http") << "http://dl.example/Quorvin-Setup.exe";
    }
    void addressThatIsNotHttpsFailsBackToTheOffer() {
        QFETCH(QString, url);
        Fixture f;
        Json o = kOffer;
        o["url"] = url.toStdString();
        f.offer(o);
        ScreenDriver screen(&f.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Update")));
        // The card switches to downloading with the click and falls back afterwards. Without this
        // check the wait below could pass before the attempt had begun.
        QVERIFY(f.banner->downloading());
        QTRY_VERIFY(!f.banner->downloading());
        QVERIFY(f.downloader->urls.isEmpty());
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Update failed to start. Please try again."));
    }

    // Cancel, by keyboard: the download stops and the offer is back, with
    // no failure message and the focus on "Update".
    void cancelReturnsToTheOffer() {
        Fixture f;
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Update")), screen.why());
        QTRY_VERIFY(f.downloader->running());
        // Reported first, so that the cancel meets a download under way and the notes have to
        // replace a percentage text.
        f.downloader->report(0.25);
        QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Cancel")), screen.why());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!f.banner->downloading());
        QVERIFY(!f.downloader->wanted());
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Later", "Update"}));
        QCOMPARE(f.banner->subtitle(), QStringLiteral("Faster sync & <b>offline</b> mode."));
        QVERIFY(shownSnackText(&f.window).isEmpty());
        // The focused "Cancel" is gone by now, so the focus must have been moved for a keyboard
        // user to carry on from here.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus->accessibleName() == QStringLiteral("Update"));
        // A late report of the stopped download changes nothing.
        f.downloader->report(0.9);
        QVERIFY(!f.banner->downloading());
        // And the offer can be taken up again.
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Update")));
        // Counts addresses instead of asking running(), which is still true from the cancelled
        // download and would pass at once.
        QTRY_COMPARE(f.downloader->urls.size(), 2);
        QVERIFY(f.banner->downloading());
    }

    // Where the installer could not be checked, the update fails at once,
    // with the message, and nothing is downloaded.
    void updateHereFailsBeforeDownloading() {
        Fixture f(false);
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Update")));
        // downloading() is false before the click too, so the message below is what shows that an
        // attempt was made and failed.
        QTRY_VERIFY(!f.banner->downloading());
        QVERIFY(f.downloader->urls.isEmpty());
        QCOMPARE(shownSnackText(&f.window), QStringLiteral("Update failed to start. Please try again."));
        QCOMPARE(screen.names(QAccessible::Button), (QStringList{"Later", "Update"}));
    }

    // The card is gone (the shell closed) when the download fails: nothing is shown, nothing breaks.
    void closedWhileDownloading() {
        Fixture f;
        f.offer(kOffer);
        ScreenDriver screen(&f.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Update")));
        QTRY_VERIFY(f.downloader->running());
        // The downloader still holds both callbacks, which must now find no card to change.
        // f.banner dangles from here on.
        delete f.banner;
        f.downloader->report(0.5);
        f.downloader->fail();
        QCoreApplication::processEvents();
        QVERIFY(shownSnackText(&f.window).isEmpty());
    }
};

QUORVIN_TEST(TestUpdateBanner)
#include "test_update_banner.moc"
