/*
 * Drives the desktop update from download through verification and launch to exit, against a local
 * HTTPS server. In most tests a Rig replaces the verifier, launcher and exit with recorders, so
 * the whole path runs without starting a program or ending the test process; the last two use a
 * child process instead. The server lives for the whole class, so its request counts accumulate
 * and tests compare them with a count taken beforehand. Each test gets its own TMPDIR, which lets
 * leftover update directories be counted. Success shows as a recorded exit code, while the
 * completion callback reports failures.
 */
#include "core/services/update_apply_io.h"
#include "support/https_file_server.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>

using quorvin::test::HttpsFileServer;
using quorvin::test::ManualTimers;
using quorvin::test::TestScope;
using quorvin::test::TestTls;

namespace {

// The "installer" of these tests: a script that writes where it runs from
// and its arguments, one a line, into $QUORVIN_TEST_INSTALLER_LOG.
const QByteArray kInstaller =
    "#!/bin/sh\n"
    "log=\"$QUORVIN_TEST_INSTALLER_LOG\"\n"
    "{ printf '%s\\n' \"$0\"; printf '%s\\n' \"$@\"; } > \"$log.part\" && mv \"$log.part\" \"$log\"\n";

// Accepts or refuses every installer; optionally holds each check until the
// test releases it. Called on the verification thread.
class AcceptingVerifier final : public UpdateVerifier {
public:
    // The verdict is fixed for the verifier's lifetime and does not depend on the file.
    explicit AcceptingVerifier(bool accept) : accept_(accept) {}
    // Saying yes lets the download begin; the platform's own verifier says no here, which ends the
    // update before any request.
    bool ready(QString*) override { return true; }
    // Reads the file during the check, so tests can compare the bytes the verifier really saw even
    // if the directory is removed later.
    bool verify(const QString& installer, QString* why) override {
        QByteArray bytes;
        QFile f(installer);
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        {
            // The lock covers just the three lists, which grow together so that one index
            // describes one check. It is released before the wait below; otherwise checks() would
            // block the UI thread for as long as a check is held.
            QMutexLocker lock(&mutex_);
            checked.push_back(installer);
            contents.push_back(bytes);
            onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        }
        // Set before blocking, so a test that sees it knows the check has begun and cannot finish
        // until a permit is released.
        if (hold) entered = true;
        // The 20 second limit keeps a test that forgets to release from hanging. When it runs out
        // the check goes on to its verdict, and heldTooLong lets the test notice.
        if (hold && !release.tryAcquire(1, 20000)) heldTooLong = true;
        if (!accept_) *why = QStringLiteral("refused by the test");
        return accept_;
    }
    // For use while a check might still be running. Tests that read the lists directly do so once
    // the update has ended or the check is known to be over.
    int checks() {
        QMutexLocker lock(&mutex_);
        return int(checked.size());
    }
    QStringList checked;
    QList<QByteArray> contents;
    QList<bool> onUiThread;
    std::atomic<bool> hold = false;
    std::atomic<bool> entered = false;
    // A semaphore remembers permits, so a release that comes before the check starts waiting is
    // not lost.
    QSemaphore release;
    std::atomic<bool> heldTooLong = false;

private:
    QMutex mutex_;
    bool accept_;
};

class RecordingLauncher final : public UpdateLauncher {
public:
    explicit RecordingLauncher(bool starts = true) : starts_(starts) {}
    // Records the request even when it is set to refuse, so a test can tell "asked and failed"
    // from "never asked".
    bool start(const QString& program, const QStringList& arguments, QString* why) override {
        programs.push_back(program);
        // The parameter hides the member of the same name, hence this->.
        this->arguments.push_back(arguments);
        if (!starts_) *why = QStringLiteral("could not start");
        return starts_;
    }
    QStringList programs;
    QList<QStringList> arguments;

private:
    bool starts_;
};

class RecordingExit final : public AppExit {
public:
    // Returns to its caller, where a real exit would end the process; the tests use the recorded
    // code as the sign that the update has run to its end.
    void exit(int code) override { codes.push_back(code); }
    QList<int> codes;
};

// The called flag separates a wait that timed out from a failure that arrived with an empty
// message.
struct Outcome {
    bool called = false;
    QString failure;
    QList<double> progress;
};

}  // namespace

class TestUpdateApply : public QObject {
    Q_OBJECT

    std::shared_ptr<TestTls> tls_;
    std::unique_ptr<HttpsFileServer> https_;
    std::unique_ptr<QTemporaryDir> temp_;  // TMPDIR of each test
    QByteArray oldTmp_;

    // Declaration order matters: scope comes first, so it exists before anything is provided
    // through it and is destroyed after the Rig's own references to the fakes. The defaults
    // describe an update that succeeds; each test changes just the part it wants to fail.
    struct Rig {
        TestScope scope;
        std::shared_ptr<AcceptingVerifier> verifier;
        std::shared_ptr<RecordingLauncher> launcher;
        std::shared_ptr<RecordingExit> exit = std::make_shared<RecordingExit>();
        std::shared_ptr<ManualTimers> timers;
        explicit Rig(const TestTls& tls, bool accept = true, bool starts = true, qint64 maxBytes = UpdateDownloader::kMaxBytes)
            : verifier(std::make_shared<AcceptingVerifier>(accept)), launcher(std::make_shared<RecordingLauncher>(starts)) {
            // Uses the test's TLS configuration so that the local server's certificate is
            // accepted. A downloader built without it trusts the system's CAs and refuses this
            // server.
            scope.provide(std::make_shared<UpdateDownloader>(tls.clientConfiguration(), maxBytes));
            scope.provide<UpdateVerifier>(verifier);
            scope.provide<UpdateLauncher>(launcher);
            scope.provide<AppExit>(exit);
        }
        // The download's stall timer under the test's hand.
        void manualTime() {
            // The tests call this before starting the update, so that the stall timer is created
            // on the manual clock; from then on time passes only through advance().
            timers = std::make_shared<ManualTimers>();
            scope.provide<Timers>(timers);
        }
    };

    // Meant for updates expected to fail: a successful one never calls the completion callback, so
    // this would wait the full waitMs. The callbacks refer to the local out; context is declared
    // after it and is destroyed first, which stops late callbacks from reaching it.
    Outcome apply(const QString& url, int waitMs = 10000) {
        Outcome out;
        QObject context;
        applyDesktopUpdate(url, [&](double p) { out.progress.push_back(p); }, &context, [&](Result<Unit> r) {
            out.called = true;
            if (auto* e = r.apiError()) out.failure = e->message;
        });
        (void)QTest::qWaitFor([&] { return out.called; }, waitMs);
        return out;
    }

    // Update directories left in this test's temporary directory.
    QStringList tempEntries() const {
        // Hidden entries are included so that no leftover escapes the check. Entries with other
        // names are ignored.
        return QDir(temp_->path()).entryList({QStringLiteral("quorvin-update-*")}, QDir::AllEntries | QDir::Hidden);
    }

private Q_SLOTS:
    // Runs once, before the tests. A failed check returns at once, so the server is not built from
    // a null TLS object.
    void initTestCase() {
        QString why;
        tls_ = TestTls::make(&why);
        QVERIFY2(tls_, qPrintable(why));
        https_ = std::make_unique<HttpsFileServer>(tls_->serverConfiguration());
        QVERIFY(https_->isListening());
        https_->serve(QStringLiteral("/Quorvin-Setup.exe"), {.body = kInstaller});
        // 200000 bytes in pieces of 16384 make 13 pieces, the last of 3392 bytes, so progress has
        // several steps to report.
        https_->serve(QStringLiteral("/big.exe"), {.body = QByteArray(200000, 'x'), .chunkSize = 16384});
        https_->serve(QStringLiteral("/unsized.exe"), {.body = QByteArray(100000, 'y'), .knownLength = false, .chunkSize = 8192});
        https_->serve(QStringLiteral("/missing.exe"), {.body = "gone", .status = 404});
        // Announces 200000 bytes, sends 50000 and then falls silent with the connection open, so
        // the download can end only through the stall timer or a cancel.
        https_->serve(QStringLiteral("/stalls.exe"),
                      {.body = QByteArray(50000, 's'), .declaredLength = 200000, .stallAfterBody = true});
        https_->serve(QStringLiteral("/stalls-unsized.exe"),
                      {.body = QByteArray(50000, 's'), .knownLength = false, .stallAfterBody = true});
        https_->serve(QStringLiteral("/silent.exe"), {.silent = true});
        https_->serve(QStringLiteral("/endless.exe"), {.knownLength = false, .chunkSize = 65536, .endless = true});
        // Announces 1048577 bytes, one more than the 1 MiB bound used below, but sends only 1000:
        // the announced size alone has to trigger the refusal.
        https_->serve(QStringLiteral("/announced-huge.exe"),
                      {.body = QByteArray(1000, 'h'), .declaredLength = (qint64(1) << 20) + 1, .stallAfterBody = true});
        // Saved once, before init() first overwrites the variable.
        oldTmp_ = qgetenv("TMPDIR");
    }
    void init() {
        temp_ = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", temp_->path().toUtf8());
    }
    void cleanup() {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so an
        // empty TMPDIR comes back as unset.
        if (oldTmp_.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTmp_);
        // Removes the directory after TMPDIR has stopped pointing at it.
        temp_.reset();
    }

    void installerArgumentsInOrder() {
        QCOMPARE(installerArguments(), (QStringList{"/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS",
                                                    "/NORESTART", "/SUPPRESSMSGBOXES"}));
    }

    // Anything but an absolute https address fails before any request.
    void onlyHttpsIsFetched_data() {
        QTest::addColumn<QString>("url");
        // Port 1 stands in when no server exists, so building the rows does not dereference null.
        const QString port = QString::number(https_ ? https_->port() : 1);
        QTest::newRow("empty") << "";
        QTest::newRow("plain http") << "http://127.0.0.1:" + port + "/Quorvin-Setup.exe";
        QTest::newRow("ftp") << "ftp://127.0.0.1:" + port + "/Quorvin-Setup.exe";
        QTest::newRow("file") << "file:///tmp/Quorvin-Setup.exe";
        QTest::newRow("relative") << "/Quorvin-Setup.exe";
        QTest::newRow("no host") << "https:///Quorvin-Setup.exe";
        QTest::newRow("no scheme") << "127.0.0.1:" + port + "/Quorvin-Setup.exe";
        // The space and the control character 0x01 are what make this one invalid; scheme, host
        // and port are right.
        QTest::newRow("not a URL") << "https://127.0.0.1:" + port + "/a b\x01";
    }
    void onlyHttpsIsFetched() {
        QFETCH(QString, url);
        Rig rig(*tls_);
        // Earlier tests have already made requests to the shared server, so just the difference
        // counts.
        const qsizetype before = https_->requests().size();
        const Outcome out = apply(url);
        QVERIFY(out.called);
        QVERIFY(!out.failure.isEmpty());
        QCOMPARE(https_->requests().size(), before);
        QVERIFY(rig.verifier->checked.isEmpty());
        QVERIFY(rig.launcher->programs.isEmpty());
        QVERIFY(rig.exit->codes.isEmpty());
        QVERIFY(tempEntries().isEmpty());
    }

    // Verified: the installer downloaded into a private directory starts
    // with the unattended switches, and the client exits with 0.
    void verifiedInstallerStartsAndTheClientExits() {
        Rig rig(*tls_);
        QObject context;
        bool called = false;
        const qsizetype before = https_->requests().size();
        applyDesktopUpdate(https_->url(QStringLiteral("/big.exe")).toString(), {}, &context,
                           [&](Result<Unit>) { called = true; });
        // The exit is the last step, so once its code is recorded the launcher's and verifier's
        // records are complete and can be read without waiting.
        QTRY_COMPARE(rig.exit->codes, QList<int>{0});
        QVERIFY(!called);  // it returns only by failing
        QCOMPARE(rig.launcher->arguments, QList<QStringList>{installerArguments()});
        const QString program = rig.launcher->programs.value(0);
        // The path that was checked must be the very path that was started.
        QCOMPARE(rig.verifier->checked, QStringList{program});
        QCOMPARE(rig.verifier->contents.value(0), QByteArray(200000, 'x'));
        // The saved name is fixed and does not follow the URL, which ends in big.exe here.
        QCOMPARE(QFileInfo(program).fileName(), QStringLiteral("Quorvin-Setup.exe"));
        // The directory's own absolutePath() is its parent, which the next line expects to be this
        // test's TMPDIR.
        const QFileInfo dir(QFileInfo(program).absolutePath());
        QCOMPARE(dir.absolutePath(), QFileInfo(temp_->path()).absoluteFilePath());
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(dir.absoluteFilePath()).constData(), &st), 0);
        // 077 selects the group's and others' permission bits: 0700 leaves 0 and passes, while
        // 0750 would leave 050 and fail.
        QCOMPARE(st.st_mode & 077, 0u);  // private to the user
        QVERIFY(QFileInfo::exists(program));  // kept: the installer runs from it

        // No bearer token and none of the API's headers.
        QCOMPARE(https_->requests().size(), before + 1);
        const auto& request = https_->requests().back();
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(request.header("Accept").value_or("") != "application/json");
    }

    void progressIsReceivedOverTotal() {
        Rig rig(*tls_);
        QObject context;
        QList<double> progress;
        applyDesktopUpdate(https_->url(QStringLiteral("/big.exe")).toString(),
                           [&](double p) { progress.push_back(p); }, &context, {});
        QTRY_COMPARE(rig.exit->codes.size(), 1);
        QVERIFY(!progress.isEmpty());
        // The last report is 200000 / 200000, exactly 1.0, so comparing it with a literal is
        // sound.
        QCOMPARE(progress.back(), 1.0);
        for (qsizetype i = 0; i < progress.size(); ++i) {
            QVERIFY(progress[i] >= 0 && progress[i] <= 1);
            // Equal neighbours are allowed; only a step backwards fails.
            if (i) QVERIFY(progress[i] >= progress[i - 1]);
        }
    }

    void unknownSizeReportsNoProgress() {
        Rig rig(*tls_);
        QObject context;
        QList<double> progress;
        applyDesktopUpdate(https_->url(QStringLiteral("/unsized.exe")).toString(),
                           [&](double p) { progress.push_back(p); }, &context, {});
        QTRY_COMPARE(rig.exit->codes.size(), 1);
        // Without an announced length there is no total to divide by, so the callback stays silent
        // while the download itself still completes.
        QVERIFY(progress.isEmpty());
        QCOMPARE(rig.verifier->contents.value(0), QByteArray(100000, 'y'));
    }

    // Each row breaks exactly one stage, so the counts below show how far the update got before it
    // stopped.
    void failuresStartNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("verifies");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("trustsCa");
        QTest::newRow("verification fails") << "/Quorvin-Setup.exe" << false << true << true;
        QTest::newRow("installer cannot start") << "/Quorvin-Setup.exe" << true << false << true;
        QTest::newRow("download 404") << "/missing.exe" << true << true << true;
        QTest::newRow("server not trusted") << "/Quorvin-Setup.exe" << true << true << false;
    }
    void failuresStartNothing() {
        QFETCH(QString, path);
        QFETCH(bool, verifies);
        QFETCH(bool, starts);
        QFETCH(bool, trustsCa);
        Rig rig(*tls_, verifies, starts);
        // Takes the place of the downloader the Rig provided, so it has to come before the update
        // starts.
        if (!trustsCa) rig.scope.provide(std::make_shared<UpdateDownloader>());  // the system's CAs only
        const int handshakeFailures = https_->handshakeFailures();
        const qsizetype requests = https_->requests().size();
        const Outcome out = apply(https_->url(path).toString());
        if (!trustsCa) {
            // The server may notice the broken handshake later than the client reports its
            // failure, hence the polling.
            QTRY_VERIFY(https_->handshakeFailures() > handshakeFailures);  // refused by TLS, not ignored
            QCOMPARE(https_->requests().size(), requests);
        }
        QVERIFY(out.called);
        QVERIFY(!out.failure.isEmpty());
        // A 404 or an untrusted server ends the update before the check, so 0 is expected. The
        // other two rows complete the download, so the file is checked once, even when the launch
        // fails afterwards.
        QCOMPARE(rig.verifier->checked.size(), (path == "/missing.exe" || !trustsCa) ? 0 : 1);
        // Asked to start only what was downloaded and verified.
        QCOMPARE(rig.launcher->programs.size(), (verifies && trustsCa && path != "/missing.exe") ? 1 : 0);
        QVERIFY(rig.exit->codes.isEmpty());
        // Polled, because the directory may be removed after the failure has been reported.
        QTRY_VERIFY(tempEntries().isEmpty());  // the private directory is gone again
    }

    // https to http is never followed.
    void redirectToHttpIsRefused() {
        // This server would deliver a complete installer over plain http, so a followed redirect
        // would show up as a request here.
        quorvin::test::TestBackend plain;
        plain.reply("GET", "/Quorvin-Setup.exe", quorvin::test::Reply::raw(200, "application/octet-stream", kInstaller));
        // Registered here and not in initTestCase, because the target contains this test's own
        // server address.
        https_->serve(QStringLiteral("/moved.exe"),
                      {.status = 302, .location = plain.origin().toString().toUtf8() + "/Quorvin-Setup.exe"});
        Rig rig(*tls_);
        const Outcome out = apply(https_->url(QStringLiteral("/moved.exe")).toString());
        QVERIFY(!out.failure.isEmpty());
        QVERIFY(plain.requests().isEmpty());
        QVERIFY(rig.launcher->programs.isEmpty());
    }

    // The download goes on when the screen that asked is gone; only its
    // callbacks stop.
    void closedScreenStillUpdates() {
        Rig rig(*tls_);
        auto context = std::make_unique<QObject>();
        int progressCalls = 0;
        applyDesktopUpdate(https_->url(QStringLiteral("/big.exe")).toString(), [&](double) { ++progressCalls; },
                           context.get(), {});
        // The event loop has not run since the update was started, so no progress can have been
        // delivered yet and the count below must stay 0.
        context.reset();
        QTRY_COMPARE(rig.exit->codes.size(), 1);
        QCOMPARE(progressCalls, 0);
    }

    // The real verifier of this platform refuses every installer.
    void realVerifierFailsClosedHere() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Quorvin-Setup.exe")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kInstaller);
        // Flushes the script to disk before the verifier looks at it.
        f.close();
        QString why;
        QVERIFY(!UpdateVerifier().ready(&why));
        QVERIFY(!why.isEmpty());
        // Cleared so that the last check proves verify() gives a reason of its own, not the one
        // left by ready().
        why.clear();
        QVERIFY(!UpdateVerifier().verify(f.fileName(), &why));
        QVERIFY(!why.isEmpty());
    }

    // Where no installer could pass the check, none is fetched: the update
    // fails before any request, and nothing is left behind.
    void platformWithoutCheckFailsBeforeAnyByte() {
        // No Rig here: its verifier would answer ready. This test leaves the platform's verifier
        // in place and replaces just the downloader and the launcher.
        TestScope scope;
        scope.provide(std::make_shared<UpdateDownloader>(tls_->clientConfiguration()));
        auto launcher = std::make_shared<RecordingLauncher>();
        scope.provide<UpdateLauncher>(launcher);
        const qsizetype before = https_->requests().size();
        const Outcome out = apply(https_->url(QStringLiteral("/Quorvin-Setup.exe")).toString());
        QVERIFY(out.called);
        QVERIFY2(out.failure.contains(QLatin1String("only on Windows")), qPrintable(out.failure));
        QCOMPARE(https_->requests().size(), before);
        QVERIFY(launcher->programs.isEmpty());
        QVERIFY(tempEntries().isEmpty());
    }

    // Nothing arrives for the stall time: the download fails with its
    // message, and the partial file and its directory go.
    void stalledDownloadFails_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("someBytesFirst");
        QTest::newRow("stops mid-body") << "/stalls.exe" << true;
        QTest::newRow("stops mid-body, size unknown") << "/stalls-unsized.exe" << true;
        QTest::newRow("never answers") << "/silent.exe" << false;
    }
    void stalledDownloadFails() {
        QFETCH(QString, path);
        QFETCH(bool, someBytesFirst);
        Rig rig(*tls_);
        // Without the manual clock each row would have to wait the real 30 seconds.
        rig.manualTime();
        Outcome out;
        QObject context;
        qint64 requests = https_->requests().size();
        // Called directly because apply() would block until the result arrives, and the test has
        // to advance the clock in between.
        applyDesktopUpdate(https_->url(path).toString(), [&](double p) { out.progress.push_back(p); }, &context,
                           [&](Result<Unit> r) {
                               out.called = true;
                               if (auto* e = r.apiError()) out.failure = e->message;
                           });
        QTRY_COMPARE(https_->requests().size(), requests + 1);
        // Bytes still arriving restart the wait; let what was sent arrive first.
        if (someBytesFirst) {
            // The directory must exist before its name can be read; value(0) is enough because
            // this test runs one download.
            QTRY_VERIFY(!tempEntries().isEmpty());
            const QString file = QDir(temp_->path()).filePath(tempEntries().value(0) + "/Quorvin-Setup.exe");
            // Roomy: on a loaded machine the TLS server's pieces come slowly.
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(file).size(), 50000, 30000);
        }
        // Lets events that are already queued run first, so that a late arrival cannot restart the
        // wait after the clock has moved.
        QCoreApplication::processEvents();
        // The limit is 30000 ms: at 29999 the download must still be waiting, and the single
        // millisecond added below reaches the limit and ends it.
        rig.timers->advance(UpdateDownloader::kStallMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!out.called);
        rig.timers->advance(1);
        QTRY_VERIFY(out.called);
        QVERIFY2(out.failure.contains(QLatin1String("stalled")), qPrintable(out.failure));
        // Goes through the locking accessor, as a wrongly started check would run on another
        // thread.
        QCOMPARE(rig.verifier->checks(), 0);
        QVERIFY(rig.launcher->programs.isEmpty());
        QTRY_VERIFY(tempEntries().isEmpty());
    }

    // A body that never ends, or a size announced beyond the bound, stops at
    // the bound: nothing beyond it is written, and the file goes.
    void downloadIsBoundInSize_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("never-ending body") << "/endless.exe";
        QTest::newRow("announced size over the bound") << "/announced-huge.exe";
    }
    void downloadIsBoundInSize() {
        QFETCH(QString, path);
        // 1048576 bytes, which the failure message is expected to express as "1 MiB".
        constexpr qint64 bound = qint64(1) << 20;
        Rig rig(*tls_, true, true, bound);
        rig.manualTime();  // no stall can end it
        // Holds the largest file size seen while polling, since the file is gone by the time the
        // failure can be examined.
        qint64 largest = 0;
        QObject context;
        Outcome out;
        applyDesktopUpdate(https_->url(path).toString(), {}, &context, [&](Result<Unit> r) {
            out.called = true;
            if (auto* e = r.apiError()) out.failure = e->message;
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The lambda runs again on every poll, so the size is sampled throughout the
                // download and not just once at the end. A file that does not exist counts as 0.
                for (const QString& d : tempEntries())
                    largest = std::max(largest, QFileInfo(QDir(temp_->path()).filePath(d + "/Quorvin-Setup.exe")).size());
                return out.called;
            }(),
            30000);
        QVERIFY2(out.failure.contains(QLatin1String("larger than 1 MiB")), qPrintable(out.failure));
        QVERIFY(largest <= bound);
        QCOMPARE(rig.verifier->checks(), 0);
        QTRY_VERIFY(tempEntries().isEmpty());
    }

    void defaultBoundsAreStated() {
        // 536870912 bytes. Changing either default has to be repeated here on purpose.
        QCOMPARE(UpdateDownloader::kMaxBytes, qint64(512) * 1024 * 1024);
        QCOMPARE(UpdateDownloader::kStallMs, 30000);
    }

    // Cancel while downloading: the download stops, nothing more is called,
    // and the directory goes.
    void cancelStopsTheDownload() {
        Rig rig(*tls_);
        rig.manualTime();
        QObject context;
        bool called = false;
        // The returned function is the handle for stopping this update; the tests call it from the
        // UI thread.
        const UpdateCancel cancel = applyDesktopUpdate(https_->url(QStringLiteral("/stalls.exe")).toString(), {},
                                                       &context, [&](Result<Unit>) { called = true; });
        QTRY_VERIFY(!tempEntries().isEmpty());
        const QString file = QDir(temp_->path()).filePath(tempEntries().value(0) + "/Quorvin-Setup.exe");
        // Waits until all the bytes the server will send are on disk, so the cancel hits a
        // download that is open and idle, with the stall timer running.
        QTRY_COMPARE(QFileInfo(file).size(), 50000);
        cancel();
        QTRY_VERIFY(tempEntries().isEmpty());
        QTRY_COMPARE(rig.timers->activeCount(), 0);  // the stall timer went with the download
        // Moves past the whole stall limit: a timer that had survived the cancel would fire now
        // and report a failure.
        rig.timers->advance(UpdateDownloader::kStallMs);
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QCOMPARE(rig.verifier->checks(), 0);
        cancel();  // harmless once done
    }

    // The check runs on another thread while the UI thread goes on; Cancel
    // during it starts nothing, and the directory goes.
    void verificationRunsOffTheUiThread_data() {
        QTest::addColumn<bool>("cancelDuringCheck");
        QTest::newRow("completes") << false;
        QTest::newRow("cancelled during the check") << true;
    }
    void verificationRunsOffTheUiThread() {
        QFETCH(bool, cancelDuringCheck);
        Rig rig(*tls_);
        // Must be set before the update starts, or the check could run straight through without
        // waiting.
        rig.verifier->hold = true;
        // Whatever happens, no check outlives the test.
        const auto finishChecks = qScopeGuard([&] {
            // Also runs when a failed check returns early. The eight permits are more than the one
            // check needs, so it cannot stay blocked and waitForDone() can return. The guard is
            // declared after the rig, so the rig's fakes are still alive while it waits.
            rig.verifier->release.release(8);
            QThreadPool::globalInstance()->waitForDone();
        });
        QObject context;
        bool called = false;
        const UpdateCancel cancel = applyDesktopUpdate(https_->url(QStringLiteral("/big.exe")).toString(), {},
                                                       &context, [&](Result<Unit>) { called = true; });
        // The UI thread keeps running its events while the check holds.
        QTRY_VERIFY(rig.verifier->entered);
        // Counts timer events on the UI thread. If verification blocked that thread, the timer
        // would not fire and the count could not reach 3.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(rig.launcher->programs.isEmpty());
        // Cancels while the check is still held, so the accepting verdict arrives for an update
        // that is already cancelled and must not lead to a launch.
        if (cancelDuringCheck) cancel();
        rig.verifier->release.release();
        if (cancelDuringCheck) {
            QTRY_VERIFY(tempEntries().isEmpty());
            QVERIFY(rig.launcher->programs.isEmpty());
            QVERIFY(rig.exit->codes.isEmpty());
            QVERIFY(!called);
        } else {
            QTRY_COMPARE(rig.exit->codes, QList<int>{0});
        }
        // One entry, false: there was exactly one check, and it did not run on the UI thread.
        QCOMPARE(rig.verifier->onUiThread, QList<bool>{false});
        // Confirms that the check went on because it was released and not because its 20 seconds
        // ran out.
        QVERIFY(!rig.verifier->heldTooLong);
    }

    // A started installer's directory is marked and removed on a later run;
    // a download under way is left alone, one abandoned a day ago is not.
    void startedInstallerDirsAreRemovedLater() {
        {
            // The inner block ends the Rig before the cleanup is tried, much as a later run would
            // find things. temp_ belongs to the class, so the directory outlives it.
            Rig rig(*tls_);
            // There is no owning screen here: a null context and empty callbacks still have to
            // carry the update through to the exit.
            applyDesktopUpdate(https_->url(QStringLiteral("/Quorvin-Setup.exe")).toString(), {}, nullptr, {});
            QTRY_COMPARE(rig.exit->codes.size(), 1);
        }
        const QStringList started = tempEntries();
        QCOMPARE(started.size(), 1);
        QDir temp(temp_->path());
        QVERIFY(temp.mkdir(QStringLiteral("quorvin-update-underway")));
        QVERIFY(temp.mkdir(QStringLiteral("quorvin-update-abandoned")));
        QVERIFY(temp.mkdir(QStringLiteral("unrelated")));
        const QByteArray abandoned = QFile::encodeName(temp.filePath(QStringLiteral("quorvin-update-abandoned")));
        // The pair is access time and modification time, both set 172800 seconds back, which is
        // two days and clearly beyond the one-day limit. The directory is left untouched
        // afterwards, because adding a file would renew its modification time.
        const timeval old[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
        QCOMPARE(::utimes(abandoned.constData(), old), 0);

        removeStartedUpdateDirs();
        // The started directory is as fresh as the one under way, so it can only have been removed
        // because of its mark and not its age. The unrelated one must survive although it lies in
        // the same place.
        QCOMPARE(tempEntries(), QStringList{QStringLiteral("quorvin-update-underway")});
        QVERIFY(temp.exists(QStringLiteral("unrelated")));
    }

    // The whole update in a process of its own: the real launcher starts the
    // downloaded installer with exactly the switches, and the process exits with 0.
    void childProcessStartsInstallerAndExits() {
        // Kept apart from TMPDIR, so the log does not mix with the directories the update creates.
        QTemporaryDir logDir;
        const QString log = logDir.filePath(QStringLiteral("installer.log"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVIN_TEST_INSTALLER_LOG"), log);
        env.insert(QStringLiteral("TMPDIR"), temp_->path());
        child.setProcessEnvironment(env);
        // The child accepts an installer by its digest, so it gets that of the exact bytes the
        // server delivers.
        const QByteArray digest = QCryptographicHash::hash(kInstaller, QCryptographicHash::Sha256).toHex();
        child.start(QStringLiteral(QUORVIN_UPDATE_CHILD),
                    {https_->url(QStringLiteral("/Quorvin-Setup.exe")).toString(), tls_->caPath,
                     QString::fromLatin1(digest)});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Polling keeps this process's event loop running while the child works; waitForFinished()
        // would block it.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(out + QString::fromLocal8Bit(child.readAllStandardError())));
        QVERIFY2(out.contains(QLatin1String("progress 1.0000")), qPrintable(out));

        // The installer runs on its own and may write after the child has ended. It renames a
        // finished file into place, so once the log exists it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 10000);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The script ends each line with a newline, so splitting leaves an empty last element that
        // is not an argument.
        if (lines.endsWith(QString())) lines.removeLast();
        // The first line is the script's own path, $0, and must lie in an update directory under
        // TMPDIR; the remaining lines are its arguments in order.
        QVERIFY(lines.value(0).endsWith(QLatin1String("/Quorvin-Setup.exe")));
        QVERIFY(lines.value(0).startsWith(QFileInfo(temp_->path()).absoluteFilePath() + QStringLiteral("/quorvin-update-")));
        QCOMPARE(lines.mid(1), installerArguments());
    }

    // The same child with an installer whose digest is not the accepted one:
    // nothing runs, and the failure comes back.
    void childRefusesUnverifiedInstaller() {
        QTemporaryDir logDir;
        const QString log = logDir.filePath(QStringLiteral("installer.log"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVIN_TEST_INSTALLER_LOG"), log);
        env.insert(QStringLiteral("TMPDIR"), temp_->path());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(QUORVIN_UPDATE_CHILD),
                    {https_->url(QStringLiteral("/Quorvin-Setup.exe")).toString(), tls_->caPath,
                     QString(64, QLatin1Char('0'))});
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        // A failed update ends the child with 3, which tells it apart from the 0 of a completed
        // one.
        QVERIFY2(child.exitCode() == 3, qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        QVERIFY(QString::fromLocal8Bit(child.readAllStandardOutput()).contains(QLatin1String("failed: ")));
        QTest::qWait(200);  // checks that no installer starts late
        QVERIFY(!QFileInfo::exists(log));
        QVERIFY(tempEntries().isEmpty());
    }
};

QUORVIN_TEST(TestUpdateApply)
#include "test_update_apply.moc"
