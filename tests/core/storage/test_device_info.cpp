/*
 * Checks that the device id is a random UUID made at DeviceInfo::init() and kept in the preference
 * store with the onboarded flag. The tests first set up a TestScope and the store, then call
 * init(), and only then read the id. Two scopes over one file path play the part of two starts of
 * the client.
 */
#include "core/storage/device_info.h"
#include "core/storage/preference_store.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

bool isUuidV4(const QString& id) {
    const QUuid u = QUuid::fromString(id);
    // QUuid::fromString also takes the braced spelling of 38 characters, so the length pins the
    // bare form of 36.
    return id.size() == 36 && !u.isNull() && u.version() == QUuid::Random && u.variant() == QUuid::DCE;
}

}  // namespace

class TestDeviceInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyIdIsReplacedAndStored() {
        quorvin::test::TestScope scope;
        PreferenceStore::instance().setString(PreferenceKeys::deviceId, QString());
        DeviceInfo::init();
        const QString id = DeviceInfo::deviceId();
        QVERIFY2(isUuidV4(id), qPrintable(id));
        QCOMPARE(PreferenceStore::instance().string(PreferenceKeys::deviceId), std::optional<QString>(id));
    }

    void sameIdAcrossStarts() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        QString first;
        {
            quorvin::test::TestScope scope;
            scope.provide(quorvin::test::preferenceStoreAt(path));
            DeviceInfo::init();
            first = DeviceInfo::deviceId();
            QVERIFY(!DeviceInfo::isOnboarded());
            DeviceInfo::setOnboarded();
        }
        quorvin::test::TestScope scope;
        scope.provide(quorvin::test::preferenceStoreAt(path));
        DeviceInfo::init();
        // Only the file links the two scopes, so an equal id shows that init() took the stored one
        // instead of making another.
        QCOMPARE(DeviceInfo::deviceId(), first);
        QVERIFY(DeviceInfo::isOnboarded());
    }

    void unusableStoreFallsBackToMemory() {
        QTemporaryDir dir;
        // A regular file where the configuration directory should be: nothing can be written.
        QFile blocker(dir.filePath(QStringLiteral("Quorvin")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        quorvin::test::TestScope scope;
        scope.provide(quorvin::test::preferenceStoreAt(dir.filePath(QStringLiteral("Quorvin/Quorvin.ini"))));
        DeviceInfo::init();
        QVERIFY(isUuidV4(DeviceInfo::deviceId()));
        QVERIFY(!PreferenceStore::instance().string(PreferenceKeys::deviceId));
        DeviceInfo::setOnboarded();
        // The id has a copy in memory but the flag has not: with nothing written, the client
        // counts as not onboarded even in the same run.
        QVERIFY(!DeviceInfo::isOnboarded());
    }
};

QUORVIN_TEST(TestDeviceInfo)
#include "test_device_info.moc"
