/*
 * Serves replies at /app/version, lets UpdateService::check() read them, and looks at which build
 * the service then offers. The offer lives in the state of available(); a "Later" answer lives in
 * PreferenceStore, so a check's outcome depends on the feed, on that stored number and, when the
 * feed can't be read, on the offer already there. Most tests therefore make an offer first and
 * then run a second check. Checks are asynchronous, and a test may read the offer only once
 * ApiClient has nothing pending.
 */
#include "core/network/api_client.h"
#include "core/services/update_service.h"
#include "core/storage/preference_store.h"
#include "support/backend_client.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

using quorvin::test::Reply;
using quorvin::test::TestBackend;
using quorvin::test::TestScope;

namespace {

// Runs one check against `feed` and waits until its reply has been handled.
void checkAgainst(TestBackend& backend, const Reply& feed) {
    // The reply has to be in place before check() sends its request. Tests call this helper again
    // in the same scope, so a later feed must take the place of the earlier one.
    backend.reply("GET", "/app/version", feed);
    UpdateService::instance().check();
    QVERIFY(backend.waitForRequest("GET", "/app/version"));
    // A pending count of 0 also holds before a request starts, which is why the arrival of the
    // request is awaited first.
    QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
}

// Wraps the fields in the object the service looks for: {"build", 4} is served as
// {"windows":{"build":4}}.
Reply windows(const Json& w) { return Reply::json(Json{{"windows", w}}); }

// Gives -1 when nothing is offered, so that "no offer" fits the same number column as a build in
// checkTable_data().
qint64 offeredBuild() {
    const auto& info = UpdateService::instance().available().state().info;
    return info ? info->build : -1;
}

}  // namespace

// Each test, and each row of a table, makes its own TestScope. instance() answers with that
// scope's service, so an offer or a stored "Later" doesn't reach the next test.
class TestUpdateService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingOfferedAtCreation() {
        TestScope scope;
        QVERIFY(!UpdateService::instance().available().state().info);
        // instance() has to be the scope's own object; otherwise the tests would share one service
        // and its offer.
        QCOMPARE(&UpdateService::instance(), &scope.get<UpdateService>());
    }

    void offerIsReadFromTheWindowsObject() {
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        checkAgainst(backend, windows({{"version", "1.4.0"}, {"build", 7}, {"url", "https://dl.example/Q.exe"},
                                       {"notes", "Faster sync."}, {"mandatory", true}, {"extra", 1}}));
        const auto& info = UpdateService::instance().available().state().info;
        QVERIFY(info);
        // The feed gives no platform field; the value matches the key under which the object was
        // found.
        QCOMPARE(info->platform, QStringLiteral("windows"));
        QCOMPARE(info->version, QStringLiteral("1.4.0"));
        QCOMPARE(info->build, 7);
        QCOMPARE(info->url, QStringLiteral("https://dl.example/Q.exe"));
        QCOMPARE(info->notes, QStringLiteral("Faster sync."));
        QVERIFY(info->mandatory);
        const auto request = backend.requestsTo("GET", "/app/version").value(0);
        // The request carries nothing about the running build, so whether a build is new enough is
        // decided on this side, not by the server.
        QVERIFY(request.query.isEmpty());

        // Missing fields take their defaults; texts take the text form of other values.
        checkAgainst(backend, windows({{"build", 3}, {"version", 2.5}}));
        QCOMPARE(UpdateService::instance().available().state().info->version, QStringLiteral("2.5"));
        QCOMPARE(UpdateService::instance().available().state().info->url, QString());
        QCOMPARE(UpdateService::instance().available().state().info->notes, QString());
        // The first offer was mandatory and had an address and notes. Their absence here shows
        // that a new offer is built afresh and inherits nothing from the one it replaces.
        QVERIFY(!UpdateService::instance().available().state().info->mandatory);
    }

    // feed × stored "Later" × mandatory, after an earlier offer of build 4.
    void checkTable_data() {
        QTest::addColumn<QByteArray>("feed");     // the reply body
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dismissed");       // -1: nothing stored
        QTest::addColumn<int>("offered");         // -1: none; 4: the earlier offer stays
        // This row and the next two have a readable build that is too low, which clears the
        // earlier offer of 4. A missing build counts as 0 and so falls in the same group; 3 is the
        // first number in the table that is offered.
        QTest::newRow("build 2 offers nothing") << QByteArray(R"({"windows":{"build":2}})") << 200 << -1 << -1;
        QTest::newRow("build 1 offers nothing") << QByteArray(R"({"windows":{"build":1}})") << 200 << -1 << -1;
        QTest::newRow("no build reads as 0") << QByteArray(R"({"windows":{"version":"9"}})") << 200 << -1 << -1;
        QTest::newRow("build 3 is offered") << QByteArray(R"({"windows":{"build":3}})") << 200 << -1 << 3;
        // 5.9 becomes 5; rounding would give 6.
        QTest::newRow("real build truncated") << QByteArray(R"({"windows":{"build":5.9}})") << 200 << -1 << 5;
        // 9007199254740993 is 2^53 + 1, which a double can't hold: a detour through one would give
        // 9007199254740992. The number doesn't fit the int column either, so -2 stands for it and
        // checkTable() compares with the full value.
        QTest::newRow("huge build") << QByteArray(R"({"windows":{"build":9007199254740993}})") << 200 << -1 << -2;
        // Build 5 was put off and comes again, so the result is no offer at all; the earlier offer
        // of 4 doesn't stay.
        QTest::newRow("put off, not mandatory") << QByteArray(R"({"windows":{"build":5}})") << 200 << 5 << -1;
        QTest::newRow("put off, mandatory") << QByteArray(R"({"windows":{"build":5,"mandatory":true}})") << 200 << 5 << 5;
        // Only a JSON true makes an offer mandatory. The text "true" doesn't, so the stored 5
        // still hides build 5.
        QTest::newRow("put off, mandatory as text") << QByteArray(R"({"windows":{"build":5,"mandatory":"true"}})") << 200 << 5 << -1;
        // The stored number hides just the build it names: with 5 stored, 6 is offered.
        QTest::newRow("another build was put off") << QByteArray(R"({"windows":{"build":6}})") << 200 << 5 << 6;
        QTest::newRow("put off, build 2") << QByteArray(R"({"windows":{"build":2}})") << 200 << 2 << -1;
        // From here down the answer can't be used, and that must not be read as "no update": the
        // offer of 4 stays instead of turning into -1.
        QTest::newRow("no windows keeps the offer") << QByteArray(R"({"macos":{"build":9}})") << 200 << -1 << 4;
        QTest::newRow("windows text keeps the offer") << QByteArray(R"({"windows":"build 9"})") << 200 << -1 << 4;
        QTest::newRow("windows list keeps the offer") << QByteArray(R"({"windows":[{"build":9}]})") << 200 << -1 << 4;
        QTest::newRow("windows null keeps the offer") << QByteArray(R"({"windows":null})") << 200 << -1 << 4;
        // Unlike version, which takes the text form of a number, build must be a number. Text or
        // true makes the whole feed unusable and doesn't count as 0.
        QTest::newRow("build text keeps the offer") << QByteArray(R"({"windows":{"build":"9"}})") << 200 << -1 << 4;
        QTest::newRow("build true keeps the offer") << QByteArray(R"({"windows":{"build":true}})") << 200 << -1 << 4;
        QTest::newRow("not JSON keeps the offer") << QByteArray("<html>") << 200 << -1 << 4;
        // The body alone would offer build 9, so a result of 4 shows that the status is looked at
        // first.
        QTest::newRow("server error keeps the offer") << QByteArray(R"({"windows":{"build":9}})") << 500 << -1 << 4;
    }
    void checkTable() {
        QFETCH(QByteArray, feed);
        QFETCH(int, status);
        QFETCH(int, dismissed);
        QFETCH(int, offered);
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        // Starting from an offer of 4 tells "cleared" (-1) from "left alone" (4); without it both
        // would read as -1.
        checkAgainst(backend, windows({{"build", 4}}));
        QCOMPARE(offeredBuild(), 4);
        // A value of -1 leaves the preference unset, which is the state before the user has ever
        // chosen "Later".
        if (dismissed >= 0) QVERIFY(PreferenceStore::instance().setInteger(PreferenceKeys::dismissedBuild, dismissed));

        checkAgainst(backend, Reply::raw(status, "application/json", feed));
        if (offered == -2) QCOMPARE(offeredBuild(), Q_INT64_C(9007199254740993));
        else QCOMPARE(offeredBuild(), qint64(offered));
    }

    void unansweredCheckKeepsTheOffer() {
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        checkAgainst(backend, windows({{"build", 4}}));
        quorvin::test::UnansweredPort port;
        ApiClient::Options o;
        // A short connect timeout lets the check fail well within the time QTRY_COMPARE waits.
        o.connectTimeoutMs = 200;
        // Only the client is swapped. The service and its offer of 4 stay, so the failing check
        // has something to lose.
        scope.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port.port())), o));
        UpdateService::instance().check();
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(offeredBuild(), 4);
    }

    // "Later" stores the build and hides the offer; the same build comes back
    // only when mandatory.
    void laterPutsTheBuildOff() {
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        checkAgainst(backend, windows({{"build", 5}}));
        // The spy starts after the first offer, so its count covers dismiss() and the checks that
        // follow.
        QSignalSpy changed(&UpdateService::instance().available(), &CubitBase::changed);
        UpdateService::instance().dismiss(*UpdateService::instance().available().state().info);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(offeredBuild(), -1);
        // The build is kept under the same preference that checkTable() sets by hand.
        QCOMPARE(PreferenceStore::instance().integer(PreferenceKeys::dismissedBuild), std::optional<qint64>(5));

        checkAgainst(backend, windows({{"build", 5}}));
        QCOMPARE(offeredBuild(), -1);
        QCOMPARE(changed.count(), 1);  // none stays none without a notice
        // The stored 5 is still there; the mandatory flag overrides it.
        checkAgainst(backend, windows({{"build", 5}, {"mandatory", true}}));
        QCOMPARE(offeredBuild(), 5);
        QVERIFY(UpdateService::instance().available().state().info->mandatory);
    }

    // Two checks in flight: the answer to the newer one wins.
    void newerCheckWins() {
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        checkAgainst(backend, windows({{"build", 4}}));
        int served = 0;
        // Takes over from the fixed reply. The first request is held with build 8, the second is
        // answered at once with build 2. Starting from 4, the second clears the offer, and the
        // late 8 must not bring one back: a final 8 would mean the older answer won, a final 4
        // that the newer one was ignored.
        backend.on("GET", "/app/version", [&](const quorvin::test::RecordedRequest&, const quorvin::test::PathArgs&) {
            return ++served == 1 ? Reply::json(Json{{"windows", {{"build", 8}}}}).hold()
                                 : Reply::json(Json{{"windows", {{"build", 2}}}});
        });
        UpdateService::instance().check();
        // The first request must have reached the handler before the second check starts, or the
        // two could swap their replies.
        QVERIFY(backend.waitForHeld(1));
        UpdateService::instance().check();
        QVERIFY(backend.waitForRequestCount(2));
        // The newer check is answered first, then the older one.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 1);
        QVERIFY(backend.release());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(served, 2);
        QCOMPARE(offeredBuild(), -1);  // build 8 came last but answered the older check
    }

    // An empty or non-https address fails at once instead of hanging, and
    // nothing is requested.
    void applyRefusesAddressesThatAreNotHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("http") << "http://127.0.0.1:1/Quorvin-Setup.exe";
    }
    void applyRefusesAddressesThatAreNotHttps() {
        QFETCH(QString, url);
        TestScope scope;
        UpdateInfo info;
        info.build = 3;
        info.url = url;
        // Declared before context and so destroyed after it: the callback writes here and is tied
        // to context.
        std::optional<Result<Unit>> result;
        QObject context;
        UpdateService::instance().apply(info, {}, &context, [&](Result<Unit> r) { result.emplace(std::move(r)); });
        QTRY_VERIFY(result);
        QVERIFY(result->apiError());
        // Without a status code the error can't come from a server's answer.
        QVERIFY(!result->apiError()->statusCode);
    }

    // Each check first takes away the directories of installers started before.
    void checkRemovesStartedInstallers() {
        QTemporaryDir temp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // On Unix, Qt takes its temporary directory from TMPDIR, so the check looks in a private
        // directory instead of the real one.
        qputenv("TMPDIR", temp.path().toUtf8());
        QDir(temp.path()).mkpath(QStringLiteral("quorvin-update-done"));
        // The file named "started" inside the directory marks an installer that was already run.
        QFile marker(QDir(temp.path()).filePath(QStringLiteral("quorvin-update-done/started")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        TestScope scope;
        TestBackend backend;
        quorvin::test::useBackend(scope, backend);
        // Build 2 offers nothing, so the removal doesn't depend on there being an update.
        checkAgainst(backend, windows({{"build", 2}}));
        // The outcome is kept and checked only after TMPDIR is restored, because a failing QVERIFY
        // returns at once. qgetenv() gives an empty array for an unset variable too, hence the
        // unset in that case.
        const bool gone = !QFileInfo::exists(QDir(temp.path()).filePath(QStringLiteral("quorvin-update-done")));
        if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTmp);
        QVERIFY(gone);
    }
};

// The class is declared in a .cpp file, so the output of moc is included below it; without that
// the functions promised by Q_OBJECT would have no definition.
QUORVIN_TEST(TestUpdateService)
#include "test_update_service.moc"
