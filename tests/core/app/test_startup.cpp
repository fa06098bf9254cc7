/*
 * Drives start-up against an in-memory credential store and hand-moved timers, then checks what
 * holds when the root callback runs. A test first fills the preference and credential stores, then
 * calls startUp, and lets the event loop run until the token read ends or the timer gives up on
 * it. By then the session must be published and the device id stored, and work queued with
 * whenStartedUp must have run before the root. The remaining tests cover work put off until a
 * window's first paint, and the icon and desktop entry set for the whole application. The stores
 * and the session are shared singletons, so the tests that use them open a TestScope before
 * touching them.
 */
#include "core/app/startup.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using quorvin::test::memoryCredentials;

namespace {

// How the credential store behaves in a row. The enum is unscoped, so a value converts to the int
// column of the data table and compares directly with the fetched int.
enum Store { answers, slow, fails, silent };

const QByteArray schoolAdmin =
    "{\"id\":3,\"role\":\"school_admin\",\"name\":\"Efua Mensah\",\"email_verified\":true,\"phone_verified\":true}";

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A session is restored only when a non-empty token and a JSON object are both readable. An
    // empty token and an absent one are separate rows because they reach start-up differently, yet
    // both must end signed out.
    void restoresOnlyAUserObjectWithAToken_data() {
        QTest::addColumn<QString>("token");  // "-" for none stored
        QTest::addColumn<QByteArray>("user");  // empty for none stored
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("corruptFile");
        QTest::addColumn<bool>("restored");
        QTest::newRow("token and object") << "tok" << schoolAdmin << int(answers) << false << true;
        QTest::newRow("slow store") << "tok" << schoolAdmin << int(slow) << false << true;
        QTest::newRow("array") << "tok" << QByteArray("[" + schoolAdmin + "]") << int(answers) << false << false;
        QTest::newRow("number") << "tok" << QByteArray("42") << int(answers) << false << false;
        QTest::newRow("not JSON") << "tok" << QByteArray("{\"role\":") << int(answers) << false << false;
        QTest::newRow("empty token") << "" << schoolAdmin << int(answers) << false << false;
        QTest::newRow("no token") << "-" << schoolAdmin << int(answers) << false << false;
        QTest::newRow("no user") << "tok" << QByteArray() << int(answers) << false << false;
        QTest::newRow("store fails") << "tok" << schoolAdmin << int(fails) << false << false;
        QTest::newRow("store silent") << "tok" << schoolAdmin << int(silent) << false << false;
        QTest::newRow("corrupt preference file") << "tok" << schoolAdmin << int(answers) << true << false;
    }

    void restoresOnlyAUserObjectWithAToken() {
        QFETCH(QString, token);
        QFETCH(QByteArray, user);
        QFETCH(int, store);
        QFETCH(bool, corruptFile);
        QFETCH(bool, restored);

        QTemporaryDir dir;
        quorvin::test::TestScope scope;
        // Time on these timers moves only through advance, so the silent row reaches its limit
        // without waiting three real seconds.
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        scope.provide<Timers>(timers);
        if (corruptFile) {
            const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The section header lacks its closing bracket, so the file is malformed although a
            // valid user text stands in it. With a good token in the store, only the damaged file
            // can be the cause of a signed-out result.
            f.write("[General\nquorvin.user=" + user + "\n");
            f.close();
            scope.provide(quorvin::test::preferenceStoreAt(path));
        } else if (!user.isEmpty()) {
            PreferenceStore::instance().setString(PreferenceKeys::user, QString::fromUtf8(user));
        }
        // The "-" row inserts nothing, while the empty-token row inserts an entry whose text is
        // empty.
        if (token != QLatin1String("-")) memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), token);
        memoryCredentials().failReads = store == fails;
        memoryCredentials().silent = store == silent;
        memoryCredentials().delayMs = store == slow ? 50 : 0;

        int roots = 0;
        bool sawUser = false;
        QString storedId;
        // The session and the device id are sampled inside the callback. Looking only afterwards
        // could not tell whether they were ready before the root ran or were filled in later.
        startUp([&] {
            ++roots;
            sawUser = SessionCubit::instance().state().isAuthenticated();
            storedId = PreferenceStore::instance().string(PreferenceKeys::deviceId).value_or(QString());
        });
        QCOMPARE(roots, 0);  // the root waits for the token read
        // A silent store gives no answer to continue from, so the root can run only once the 3000
        // ms limit passes on the manual timers.
        if (store == silent) timers->advance(3000);
        QVERIFY(QTest::qWaitFor([&] { return roots > 0; }, 5000));
        QTest::qWait(60);  // checks that the root runs only once
        QCOMPARE(roots, 1);

        const AppUser& u = SessionCubit::instance().state();
        QCOMPARE(sawUser, restored);  // published before the root runs
        QCOMPARE(u.isAuthenticated(), restored);
        if (restored) {
            QCOMPARE(u.role(), UserRole::schoolAdmin);
            QVERIFY(u.emailVerified() && u.phoneVerified());
        } else {
            // The pointers are compared, so a separate user object with equal fields would not
            // pass.
            QCOMPARE(SessionCubit::instance().statePtr(), AppUser::signedOut());
        }
        // An id that was not yet stored when the root ran would have been sampled as an empty
        // string, failing both this check and the length check.
        QCOMPARE(storedId, DeviceInfo::deviceId());
        QCOMPARE(storedId.size(), 36);
        // One read is expected in every row, including those with no user, a failing store or a
        // corrupt preference file, so a failed read is not tried again.
        QCOMPARE(memoryCredentials().reads, 1);
    }

    // Work that needs the restored session waits for it, runs once, and is
    // dropped with its context; with no start-up under way it runs at once.
    void whatNeedsTheSessionWaitsForIt_data() {
        QTest::addColumn<int>("store");
        QTest::newRow("answers") << int(answers);
        QTest::newRow("slow") << int(slow);
        QTest::newRow("silent") << int(silent);
    }

    void whatNeedsTheSessionWaitsForIt() {
        QFETCH(int, store);
        quorvin::test::TestScope scope;
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        scope.provide<Timers>(timers);
        PreferenceStore::instance().setString(PreferenceKeys::user, QString::fromUtf8(schoolAdmin));
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("tok"));
        memoryCredentials().silent = store == silent;
        memoryCredentials().delayMs = store == slow ? 50 : 0;

        int before = 0;
        // No start-up has begun in this scope, so the callback must run inside the call; the count
        // is checked without returning to the event loop.
        whenStartedUp(this, [&] { ++before; });
        QCOMPARE(before, 1);  // none under way

        QStringList steps;
        auto gone = std::make_unique<QObject>();
        startUp([&] { steps << QStringLiteral("root"); });
        // This is registered after startUp was given the root, yet the expected order puts it
        // first: waiting work sees the restored session before the root is built.
        whenStartedUp(this, [&] {
            steps << (SessionCubit::instance().state().isAuthenticated() ? QStringLiteral("signed in")
                                                                        : QStringLiteral("signed out"));
        });
        whenStartedUp(gone.get(), [&] { steps << QStringLiteral("dropped"); });
        // The context dies before control returns to the event loop, so even a store that answers
        // without delay cannot run the callback first.
        gone.reset();
        QTest::qWait(20);  // checks that nothing runs before the store answers
        // Only a silent store is sure to be still unanswered after 20 ms. An undelayed one may
        // already have finished, so the empty list is checked for this case alone.
        if (store == silent) {
            QVERIFY(steps.isEmpty());
            timers->advance(3000);
        }
        QVERIFY(QTest::qWaitFor([&] { return steps.contains(QStringLiteral("root")); }, 5000));
        QTest::qWait(60);  // checks that nothing more runs
        // User and token are both stored in every row, so "signed out" comes from the token never
        // arriving in time.
        const QString session = store == silent ? QStringLiteral("signed out") : QStringLiteral("signed in");
        QCOMPARE(steps, (QStringList{session, QStringLiteral("root")}));

        whenStartedUp(this, [&] { steps << QStringLiteral("later"); });
        QCOMPARE(steps.size(), 3);  // finished: at once
    }

    // Work after the first paint runs once, on the event loop after the
    // paint; a window never shown still gets it, after the longest wait.
    void afterTheFirstPaintRunsOnce() {
        QWidget shown;
        shown.resize(120, 80);
        int shownRuns = 0;
        // Registered before show, so the first paint cannot slip by unnoticed.
        afterFirstPaint(&shown, [&] { ++shownRuns; });
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(QTest::qWaitFor([&] { return shownRuns > 0; }, 2000));
        shown.update();
        QTest::qWait(300);  // checks that a later paint runs nothing
        QCOMPARE(shownRuns, 1);

        QWidget hidden;
        int hiddenRuns = 0;
        // The widget is never shown and so never paints; the 30 ms limit is the only thing that
        // can run the callback.
        afterFirstPaint(&hidden, [&] { ++hiddenRuns; }, 30);
        QVERIFY(QTest::qWaitFor([&] { return hiddenRuns > 0; }, 2000));

        // The counter is declared outside the block so that the lambda's reference would still be
        // valid if the callback wrongly ran after the widget was gone.
        int droppedRuns = 0;
        {
            QWidget dropped;
            afterFirstPaint(&dropped, [&] { ++droppedRuns; }, 30);
        }
        QTest::qWait(80);  // checks that nothing runs twice or for the dropped window
        QCOMPARE(hiddenRuns, 1);
        QCOMPARE(droppedRuns, 0);
    }

    // A desktop finds the window's menu entry by its desktop file name, and
    // shows the icon drawn for the size it asks for.
    void theWindowCarriesTheApplicationsIconAndEntry() {
        configureApplication();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("quorvin"));
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        // Listing the size shows that the icon holds an image of its own for it, which a correctly
        // sized pixmap alone would not prove, as it could be scaled down from a larger one.
        for (int size : {16, 32, 48, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Transparent corners, the brand colour inside.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            // The sample lies near the left edge at half height, scaled with the icon: (3, 8) at
            // size 16 and (33, 128) at size 256.
            const QColor middle = image.pixelColor(size / 8 + 1, size / 2);
            QVERIFY2(middle.alpha() == 255 && middle.blue() > middle.red() && middle.blue() > middle.green(),
                     qPrintable(middle.name(QColor::HexArgb)));
        }
        QWidget window;
        window.show();
        QVERIFY(!window.windowIcon().isNull());
        // Equal cache keys mean that the window took over the application's icon, not merely some
        // icon of its own.
        QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
    }
};

QUORVIN_TEST(TestStartup)
#include "test_startup.moc"
