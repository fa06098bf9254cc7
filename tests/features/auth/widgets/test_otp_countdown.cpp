/*
 * Checks the text, running state and change signal of the OTP countdown with timers moved by hand,
 * so nothing waits in real time. Each timed test puts its own ManualTimers in a TestScope, builds
 * the countdown under a local owner, then mixes start() and advance() with checks. Elapsed time
 * adds up across advance() calls, so a test can stop a millisecond short of a tick and then step
 * onto it.
 */
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

class TestOtpCountdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both fields are padded to two digits: 65 is one minute and five seconds, so "01:05", and 7
    // is "00:07".
    void format_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 299 << "04:59";
        QTest::newRow("a minute and five") << 65 << "01:05";
        QTest::newRow("one minute") << 60 << "01:00";
        QTest::newRow("seven") << 7 << "00:07";
        QTest::newRow("end") << 0 << "00:00";
    }
    void format() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(OtpCountdown::format(seconds), text);
    }

    void countsDownOnceASecondAndStopsAtZero() {
        TestScope scope;
        auto timers = std::make_shared<ManualTimers>();
        // The timers go into the scope before the countdown is built, so it can't pick up real
        // ones.
        scope.provide<Timers>(timers);
        QObject owner;
        auto* countdown = new OtpCountdown(&owner);
        int changes = 0;
        connect(countdown, &OtpCountdown::changed, [&] { ++changes; });
        QVERIFY(!countdown->running());
        QCOMPARE(timers->activeCount(), 0);

        countdown->start();
        QCOMPARE(countdown->text(), QStringLiteral("04:59"));
        QCOMPARE(timers->activeCount(), 1);
        timers->advance(999);
        QCOMPARE(countdown->text(), QStringLiteral("04:59"));
        timers->advance(1);
        QCOMPARE(countdown->text(), QStringLiteral("04:58"));
        // One of the 299 seconds is gone, so 298 more ticks reach zero.
        timers->advance(298 * 1000);
        QCOMPARE(countdown->text(), QStringLiteral("00:00"));
        // 0 is shown for a tick, then the timer stops and nothing else changes.
        QVERIFY(countdown->running());
        // Taken with 00:00 already showing, so the equal count at the end proves that the stopping
        // tick emits no change.
        const int before = changes;
        timers->advance(1000);
        QVERIFY(!countdown->running());
        QCOMPARE(timers->activeCount(), 0);
        timers->advance(60 * 1000);
        QCOMPARE(countdown->text(), QStringLiteral("00:00"));
        QCOMPARE(changes, before);
    }

    void startBeginsAgainAtTheTop() {
        TestScope scope;
        auto timers = std::make_shared<ManualTimers>();
        scope.provide<Timers>(timers);
        QObject owner;
        auto* countdown = new OtpCountdown(&owner);
        countdown->start();
        // 299 - 179 leaves 120 seconds, shown as 02:00.
        timers->advance(179 * 1000);
        QCOMPARE(countdown->text(), QStringLiteral("02:00"));
        countdown->start();
        QCOMPARE(countdown->text(), QStringLiteral("04:59"));
        // One timer, counting from the restart: a full second to the next tick.
        QCOMPARE(timers->activeCount(), 1);
        timers->advance(999);
        QCOMPARE(countdown->text(), QStringLiteral("04:59"));
        timers->advance(1);
        QCOMPARE(countdown->text(), QStringLiteral("04:58"));
        // Restarted after it stopped, it runs again.
        timers->advance(400 * 1000);
        // With 298 left, stopping takes 299 ticks: 298 to reach zero and one more. 400 seconds is
        // past that.
        QVERIFY(!countdown->running());
        countdown->start();
        QVERIFY(countdown->running());
        QCOMPARE(countdown->text(), QStringLiteral("04:59"));
    }
};

QUORVIN_TEST(TestOtpCountdown)
#include "test_otp_countdown.moc"
