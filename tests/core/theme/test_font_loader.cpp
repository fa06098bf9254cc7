/*
 * Runs FontLoader against its three sources, passed in order as a font folder, a cache folder and
 * a base web address. The font folder is either the embedded resources or a place without the
 * fonts, which pushes the loader on to the cache and then to the address. A small local HTTP
 * server plays the web source, with good, damaged and absent bodies. Results are read from
 * isAvailable, from the loaded and failed signals and from what is left in the cache folder, so
 * signal spies are attached before loading starts.
 */
#include "core/theme/app_text_theme.h"
#include "core/theme/font_loader.h"
#include "core/ui/icons.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A resource that can't be opened gives an empty array, the same as an empty file.
QByteArray embedded(const QString& file) {
    QFile f(QStringLiteral(":/fonts/") + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves fixed bodies by path over HTTP/1.1 and records what was asked.
class FontServer : public QTcpServer {
public:
    QMap<QString, QByteArray> bodies;  // path -> body; others get 404
    QStringList requested;

    FontServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // A request can arrive in several pieces, so each connection collects its own
                // bytes until the disconnect handler frees them.
                auto* buffer = new QByteArray;
                connect(s, &QTcpSocket::disconnected, s, [s, buffer] { delete buffer; s->deleteLater(); });
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // The blank line ends the request headers; until it is there, the path may
                    // still be cut short.
                    if (!buffer->contains("\r\n\r\n")) return;
                    // "GET /fonts/a.ttf HTTP/1.1" split at spaces has the path at index 1.
                    // value(1) gives an empty path instead of failing when there is no second
                    // part.
                    const QString path = QString::fromLatin1(buffer->split(' ').value(1));
                    requested << path;
                    const bool known = bodies.contains(path);
                    const QByteArray body = bodies.value(path, "missing");
                    s->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                             QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body);
                    // Qt sends the bytes still waiting to be written before it closes, so the body
                    // isn't cut off.
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free one, which base() reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    // Ends in /fonts, so the keys of bodies must start with "/fonts/" to match a requested file.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/fonts").arg(serverPort()); }
};

}  // namespace

class TestFontLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void embeddedFamiliesAreRegistered() {
        quorvin::test::TestScope scope;
        ensureFontsLoaded();
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"Plus Jakarta Sans", "OpenDyslexic", "Material Icons", "Material Icons Round",
                              "Material Icons Outlined"})
            QVERIFY2(families.contains(QString::fromLatin1(f)), f);
        // QFontInfo tells which font was matched, not which was asked for, so a weight replaced by
        // another one shows up here.
        for (int weight : {400, 600, 700, 800}) {
            const QFontInfo info(QuorvinTextTheme::font(weight, 14, 1).font());
            QCOMPARE(info.family(), QStringLiteral("Plus Jakarta Sans"));
            QCOMPARE(info.weight(), weight);
        }
        // The component styles' spelling reaches the same family.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("PlusJakartaSans"))).family(), QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("OpenDyslexic"))).family(), QStringLiteral("OpenDyslexic"));
    }

    void loadsOnlyTheFilesAskedFor() {
        QTemporaryDir dir;
        FontLoader loader({QStringLiteral(":/fonts"), dir.path() + QStringLiteral("/cache"), QString()});
        QSignalSpy failed(&loader, &FontLoader::fontFailed);
        loader.load({QStringLiteral("material-icons-round.ttf"), QStringLiteral("no-such-font.ttf")});
        // Availability is expected per loader: the process-wide font database may hold more
        // families than this loader was asked for.
        for (const KnownFont& f : FontLoader::knownFonts())
            QCOMPARE(loader.isAvailable(f.file), f.file == QLatin1String("material-icons-round.ttf"));
        QCOMPARE(failed.count(), 0);  // an unknown name is not a known font that failed
        // The icon set's family is registered by the set itself.
        QVERIFY(QFontDatabase::families().contains(ui::iconFamily(ui::IconSet::Outlined)));
        // Nothing runs the event loop before the next check, so embedded fonts must be ready when
        // loadAll returns.
        loader.loadAll();
        for (const KnownFont& f : FontLoader::knownFonts()) QVERIFY(loader.isAvailable(f.file));
    }

    void knownTableMatchesTheEmbeddedFiles() {
        // Replacing an embedded font without updating its entry in the known table fails here with
        // the file's name.
        for (const KnownFont& f : FontLoader::knownFonts()) QVERIFY2(FontLoader::matchesKnown(f.file, embedded(f.file)), qPrintable(f.file));
    }

    // Three of the four bodies served are wrong in one way each: a byte short, a byte long, or the
    // right length with one bit changed. The other known files get a 404.
    void downloadIsAcceptedOnlyWhenLengthAndHashMatch() {
        QTemporaryDir dir;
        FontServer server;
        const QByteArray good = embedded(QStringLiteral("OpenDyslexic-Regular.otf"));
        QByteArray flipped = embedded(QStringLiteral("PlusJakartaSans_400Regular.ttf"));
        // Flipping one bit keeps the length, so only the hash can tell this body from the real
        // one.
        flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
        server.bodies[QStringLiteral("/fonts/OpenDyslexic-Regular.otf")] = good;
        server.bodies[QStringLiteral("/fonts/OpenDyslexic-Bold.otf")] = embedded(QStringLiteral("OpenDyslexic-Bold.otf")).chopped(1);
        server.bodies[QStringLiteral("/fonts/PlusJakartaSans_400Regular.ttf")] = flipped;
        server.bodies[QStringLiteral("/fonts/PlusJakartaSans_500Medium.ttf")] = embedded(QStringLiteral("PlusJakartaSans_500Medium.ttf")) + "x";

        const QString cache = dir.path() + QStringLiteral("/cache");
        // The "none" folder doesn't exist and the cache starts empty, so each font has to be
        // requested from the server.
        FontLoader loader({dir.path() + QStringLiteral("/none"), cache, server.base()});
        QSignalSpy loaded(&loader, &FontLoader::fontLoaded);
        QSignalSpy failed(&loader, &FontLoader::fontFailed);
        loader.loadAll();
        const int known = static_cast<int>(FontLoader::knownFonts().size());
        // Each known font must end in one of the two signals. The wait also runs the event loop,
        // which the server needs because it lives in this same thread.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count() + failed.count(), known, 20000);
        // One request per font: neither a 404 nor a body that fails the check is asked for again.
        QCOMPARE(server.requested.size(), known);

        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toString(), QStringLiteral("OpenDyslexic-Regular.otf"));
        QVERIFY(loader.isAvailable(QStringLiteral("OpenDyslexic-Regular.otf")));
        QVERIFY(!loader.isAvailable(QStringLiteral("OpenDyslexic-Bold.otf")));
        // A refused body must not stay in the cache folder, under its own name or another.
        QCOMPARE(QDir(cache).entryList(QDir::Files), QStringList{QStringLiteral("OpenDyslexic-Regular.otf")});

        // Next start: the verified cache serves it; a damaged cached file is not used.
        QFile bad(cache + QStringLiteral("/OpenDyslexic-Bold.otf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file exists and can be read, so it has to be turned down for its content and not for
        // being absent.
        bad.write(QByteArray(42408, 'x'));
        bad.close();
        // With no address and no font folder, the cache is the only source left to this loader.
        FontLoader again({dir.path() + QStringLiteral("/none"), cache, QString()});
        again.loadAll();
        QVERIFY(again.isAvailable(QStringLiteral("OpenDyslexic-Regular.otf")));
        QVERIFY(!again.isAvailable(QStringLiteral("OpenDyslexic-Bold.otf")));
    }

    void refusedSourcesNeverReachTheNetwork_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("no address") << QString();
        QTest::newRow("plain http off loopback") << QStringLiteral("http://fonts.example.com/fonts");
        QTest::newRow("not a web address") << QStringLiteral("file:///tmp/fonts");
    }

    void refusedSourcesNeverReachTheNetwork() {
        QFETCH(QString, base);
        QTemporaryDir dir;
        FontLoader loader({dir.path(), dir.path() + QStringLiteral("/cache"), base});
        QSignalSpy failed(&loader, &FontLoader::fontFailed);
        loader.loadAll();
        // Refused before any request, so at once.
        QCOMPARE(failed.count(), static_cast<int>(FontLoader::knownFonts().size()));
        // A refused address must not even leave an empty cache folder behind.
        QVERIFY(!QDir(dir.path() + QStringLiteral("/cache")).exists());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it.
QUORVIN_TEST(TestFontLoader)
#include "test_font_loader.moc"
