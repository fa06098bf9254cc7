/*
 * Tests three foundations of the application: the registry that hands out shared objects, the
 * cubit that announces state changes, and the hand-driven timers. The small types at the top exist
 * to make object creation and equality observable.
 */
#include "core/app/cubit.h"
#include "core/app/quorvin_app.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// made counts the calls of createDefault, which shows whether the registry built a default or
// reused one.
struct Counter {
    static inline int made = 0;
    static std::shared_ptr<Counter> createDefault() { ++made; return std::make_shared<Counter>(); }
    int value = 0;
};

struct Mode {
    int v = 0;
    bool operator==(const Mode&) const = default;
};
// Has no operator==, unlike Mode, so a cubit can compare its states only by object identity.
struct Identity {
    int v = 0;
};

}  // namespace

class TestQuorvinApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultIsMadeOnceAndProvidedReplaces() {
        quorvin::test::TestScope scope;
        Counter::made = 0;
        scope.get<Counter>().value = 5;
        QCOMPARE(QuorvinApp::current().get<Counter>().value, 5);
        QCOMPARE(Counter::made, 1);
        // This object bypasses createDefault and replaces the default made earlier.
        scope.provide(std::make_shared<Counter>(Counter{9}));
        QCOMPARE(QuorvinApp::current().get<Counter>().value, 9);
    }

    void cubitSkipsSameObjectAndEqualValues() {
        Cubit<Mode> mode(std::make_shared<const Mode>());
        QSignalSpy modeSpy(&mode, &CubitBase::changed);
        // Of the three emits, 0 equals the starting value and the second 1 equals the first, so a
        // single change is announced.
        mode.emit(Mode{0});
        mode.emit(Mode{1});
        mode.emit(Mode{1});
        QCOMPARE(modeSpy.count(), 1);

        auto shared = std::make_shared<const Identity>();
        Cubit<Identity> id(shared);
        QSignalSpy idSpy(&id, &CubitBase::changed);
        id.emit(shared);        // the very object: nothing
        id.emit(Identity{0});   // equal fields, new object: notifies
        QCOMPARE(idSpy.count(), 1);
    }

    void manualTimersFireInOrder() {
        quorvin::test::ManualTimers timers;
        QObject owner;
        AppTimer* tick = timers.create(&owner);
        AppTimer* once = timers.create(&owner);
        QStringList seen;
        connect(tick, &AppTimer::timeout, [&] { seen << QStringLiteral("tick%1").arg(timers.now()); });
        connect(once, &AppTimer::timeout, [&] { seen << QStringLiteral("once%1").arg(timers.now()); });
        tick->start(1000, true);
        once->start(1500, false);
        // The repeating timer is due at 1000, 2000 and 3000, the end included, and the single one
        // at 1500; only the repeating one is still active afterwards.
        timers.advance(3000);
        QCOMPARE(seen, (QStringList{"tick1000", "once1500", "tick2000", "tick3000"}));
        QVERIFY(!once->isActive());
        QCOMPARE(timers.activeCount(), 1);
    }
};

QUORVIN_TEST(TestQuorvinApp)
#include "test_quorvin_app.moc"
