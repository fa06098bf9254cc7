/*
 * Checks PreferenceStore directly on files in a temporary folder, without a TestScope. Values are
 * written through one store object, which is then destroyed, and read through a second one on the
 * same path, so the checks cover what reached the disk. Damaged files must read as empty and still
 * accept new values.
 */
#include "core/storage/preference_store.h"
#include "support/memory_credential_store.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPreferenceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin/Quorvin.ini"));
        // Quotes, comma, semicolon, hash, line breaks, brackets, equals sign, a leading @ on a
        // line and non-ASCII letters can clash with INI syntax or its encoding; the text must come
        // back unchanged.
        const QString tricky = QString::fromUtf8("{\"a\":\"x, y; #z\\n\",\"b\":\"é中\"}\n@start [sec] =");
        {
            PreferenceStore prefs(path);
            QVERIFY(prefs.setString(PreferenceKeys::user, tricky));
            QVERIFY(prefs.setBool(PreferenceKeys::onboarded, true));
            QVERIFY(prefs.setInteger(PreferenceKeys::dismissedBuild, 7));
        }
        PreferenceStore prefs(path);
        QCOMPARE(prefs.string(PreferenceKeys::user), std::optional<QString>(tricky));
        QCOMPARE(prefs.boolean(PreferenceKeys::onboarded), std::optional<bool>(true));
        QCOMPARE(prefs.integer(PreferenceKeys::dismissedBuild), std::optional<qint64>(7));
        // Another type under a key reads as absent.
        QVERIFY(!prefs.integer(PreferenceKeys::user));
        QVERIFY(!prefs.boolean(PreferenceKeys::dismissedBuild));
        QVERIFY(prefs.remove(PreferenceKeys::user));
        QVERIFY(!prefs.string(PreferenceKeys::user));
        // Only the owner may read or write the file.
        QCOMPARE(quorvin::test::unixMode(path), 0600);
    }

    void corruptFileReadsAsEmptyAndIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unclosed section") << QByteArray("[General\nquorvin.device_id=old\nquorvin.onboarded=true\n");
        // The length is given because the data starts with a NUL byte, where the constructor would
        // otherwise stop and leave an empty array.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01quorvin.onboarded=\xc3", 12);
    }

    void corruptFileReadsAsEmptyAndIsReplaced() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        {
            PreferenceStore prefs(path);
            QVERIFY(!prefs.string(PreferenceKeys::deviceId));
            QVERIFY(!prefs.boolean(PreferenceKeys::onboarded).value_or(false));
            QVERIFY(prefs.setString(PreferenceKeys::deviceId, QStringLiteral("new-id")));
            QCOMPARE(prefs.string(PreferenceKeys::deviceId), std::optional<QString>("new-id"));
        }
        PreferenceStore reopened(path);
        QCOMPARE(reopened.string(PreferenceKeys::deviceId), std::optional<QString>("new-id"));
        // Stricter than the check before the write, where a stored false would also pass: now the
        // key must be absent, so nothing of the damaged content came back with the new id.
        QVERIFY(!reopened.boolean(PreferenceKeys::onboarded));
    }
};

QUORVIN_TEST(TestPreferenceStore)
#include "test_preference_store.moc"
