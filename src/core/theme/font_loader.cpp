/*
 * Gets font files into Qt's process-wide font database and remembers which are usable. The ensure
 * functions pass each file name on once per process to the scope's FontLoader, whose load() tries
 * the embedded copy, then the cache, then a download. Whichever source delivers, the bytes end in
 * install(), and those from the cache or the network must first pass matchesKnown(). Embedded and
 * cached fonts are ready when load() returns, without a signal; a downloaded one is announced
 * later by fontLoaded().
 */
#include "core/theme/font_loader.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QResource>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// Files registered with Qt in this process (the font database is process-wide).
QSet<QString>& registeredFiles() {
    // Kept apart from a loader's own available_, so that a second loader in the process does not
    // register the same font again.
    static QSet<QString> files;
    return files;
}

// The pointer leads into the static table and stays valid for the life of the process; it is null
// for a name not in the table.
const KnownFont* findKnown(const QString& file) {
    for (const KnownFont& f : FontLoader::knownFonts())
        if (f.file == file) return &f;
    return nullptr;
}

bool downloadAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // Plain http only on loopback (the build refuses any other http address).
    const QHostAddress host(url.host());
    // QHostAddress is null for a host that is not a literal address, so apart from "localhost" a
    // name is not accepted over http, even if it would resolve to loopback.
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

constexpr int kDownloadTimeoutMs = 30000;

}  // namespace

const std::vector<KnownFont>& FontLoader::knownFonts() {
    // The names serve as resource names, cache file names and the last part of the download
    // address. Replacing a font file means changing its length and hash here too, or cached and
    // downloaded copies are rejected.
    static const std::vector<KnownFont> fonts = {
        {QStringLiteral("PlusJakartaSans_400Regular.ttf"), 94756, "ca6ef907028d1d1808870967d7b7ddcf68c0f33552d15d7f0c6c7d6ae97e7571"},
        {QStringLiteral("PlusJakartaSans_500Medium.ttf"), 94808, "00ec347136c7f6d904fa8c54decba898cc2c74c17388e62fa4388433de8be226"},
        {QStringLiteral("PlusJakartaSans_600SemiBold.ttf"), 94836, "bbaa1d21ce4839070547b1cc06d5db2a56f520abe90278d971665b3f6dca6851"},
        {QStringLiteral("PlusJakartaSans_700Bold.ttf"), 94772, "71af7a0aac7db1b7e30cd389d7aabdabb44b5b5553d470ddd5aa25c0537c8108"},
        {QStringLiteral("PlusJakartaSans_800ExtraBold.ttf"), 94780, "f95af252acb2a09e79452366d05346975e7fda7e0a5831ff671effcb2568504c"},
        {QStringLiteral("MaterialIcons-Regular.ttf"), 347588, "29c11fa532ebb58db7ef59c860e4eb935bc2921a8654172d8e889e51f85c6004"},
        {QStringLiteral("material-icons-round.ttf"), 400092, "19a2daf9c5d9456cd2b22e613499d93859809572ea7cc9fb486d5d3aac801171"},
        {QStringLiteral("material-icons-outlined.ttf"), 339168, "77944a0dbdc9f73b9c163543d467acf3f9761d7d7e1ad3e13ea245f2186f4e0d"},
        {QStringLiteral("OpenDyslexic-Regular.otf"), 41088, "e2da53e6ae0d57455acaecf9151769780f875f17ce0aed72d90a7be3edf98b57"},
        {QStringLiteral("OpenDyslexic-Bold.otf"), 42408, "84cc2b8adaffe43edd5295004b627caac868f58d7e21e4afb019559312acfa5a"},
    };
    return fonts;
}

// The length is compared first, so bytes of the wrong length are never hashed. toHex() gives
// lower-case digits, which is why the table must hold them in lower case.
bool FontLoader::matchesKnown(const QString& file, const QByteArray& bytes) {
    const KnownFont* known = findKnown(file);
    return known && bytes.size() == known->size &&
           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == known->sha256;
}

std::shared_ptr<FontLoader> FontLoader::createDefault() {
    Sources s;
    s.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/fonts");
    s.downloadBase = BuildSettings::fontDownloadUrl();
    return std::make_shared<FontLoader>(s);
}

FontLoader& FontLoader::instance() { return QuorvinApp::current().get<FontLoader>(); }

FontLoader::FontLoader(Sources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

FontLoader::~FontLoader() = default;

void FontLoader::loadAll() {
    QStringList all;
    for (const KnownFont& font : knownFonts()) all << font.file;
    load(all);
}

void FontLoader::load(const QStringList& files) {
    // Walking the table rather than `files` drops unknown names and makes duplicates harmless.
    for (const KnownFont& font : knownFonts()) {
        if (!files.contains(font.file)) continue;
        // A file still being downloaded is skipped, so a second call does not start a second
        // request for it.
        if (available_.contains(font.file) || pending_.contains(font.file)) continue;
        if (loadFrom(sources_.embeddedDir + QLatin1Char('/') + font.file, font, false)) continue;
        if (!sources_.cacheDir.isEmpty() && loadFrom(sources_.cacheDir + QLatin1Char('/') + font.file, font, true)) continue;
        if (sources_.downloadBase.isEmpty()) {
            Q_EMIT fontFailed(font.file);
            continue;
        }
        download(font);
    }
}

// Returns false when the file is absent, fails the check or cannot be registered, and load() then
// moves on to the next source.
bool FontLoader::loadFrom(const QString& path, const KnownFont& font, bool verify) {
    // An embedded file stored as is is handed to Qt in place: the font
    // database keeps the bytes for the whole process, so a copy would only
    // double them.
    if (path.startsWith(QLatin1Char(':'))) {
        const QResource resource(path);
        if (resource.isValid() && resource.data() && resource.compressionAlgorithm() == QResource::NoCompression) {
            // fromRawData() copies nothing; the array points into the resource's own memory.
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                             qsizetype(std::min(resource.size(), font.size + 1)));
            if (verify && !matchesKnown(font.file, bytes)) return false;
            return install(font.file, bytes);
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // One byte more than the known length is enough to reveal a longer file: for a font of 94756
    // bytes at most 94757 are read, and that length fails the check. A huge file is therefore
    // never read whole.
    const QByteArray bytes = f.read(font.size + 1);
    // The embedded copies are ours; anything on disk must be the known file.
    if (verify && !matchesKnown(font.file, bytes)) return false;
    return install(font.file, bytes);
}

void FontLoader::download(const KnownFont& font) {
    QString base = sources_.downloadBase;
    // Without the slash the file name would run into the last part of the base path.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QUrl url(base + font.file);
    if (!downloadAllowed(url)) {
        Q_EMIT fontFailed(font.file);
        return;
    }
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    // Set only once the request is under way; the finished handler takes it out again, whatever
    // the outcome.
    pending_.insert(font.file);
    const QString file = font.file;
    const qint64 expected = font.size;
    // Never hold more than the known length.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, expected](qint64 received, qint64) {
        // abort() makes the reply finish with an error, so this case ends in the handler below as
        // a failed download.
        if (received > expected) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file] {
        reply->deleteLater();
        // Removed before any signal goes out, so that a slot calling load() for this file is not
        // turned away as pending.
        pending_.remove(file);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An error or a status other than 200 leaves the bytes empty. No known font has length 0,
        // so one check covers failed and wrong downloads alike.
        const QByteArray bytes = reply->error() == QNetworkReply::NoError && status == 200 ? reply->readAll() : QByteArray();
        if (!matchesKnown(file, bytes)) {
            Q_EMIT fontFailed(file);
            return;
        }
        if (!sources_.cacheDir.isEmpty() && QDir().mkpath(sources_.cacheDir)) {
            // QSaveFile puts the file under its final name only on commit(), so an interrupted
            // write leaves no partial font in the cache. If the cache cannot be written, the font
            // is still installed from memory.
            QSaveFile out(sources_.cacheDir + QLatin1Char('/') + file);
            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) out.commit();
        }
        if (install(file, bytes)) Q_EMIT fontLoaded(file);
        else Q_EMIT fontFailed(file);
    });
}

// Registering needs a QGuiApplication, so without one this fails even for good bytes. A file that
// is already registered is only marked available for this loader.
bool FontLoader::install(const QString& file, const QByteArray& bytes) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    if (!registeredFiles().contains(file)) {
        if (QFontDatabase::addApplicationFontFromData(bytes) < 0) return false;
        registeredFiles().insert(file);
        // Component styles name the family without spaces.
        if (file.startsWith(QLatin1String("PlusJakartaSans")) &&
            !QFont::substitutes(QStringLiteral("PlusJakartaSans")).contains(QStringLiteral("Plus Jakarta Sans")))
            QFont::insertSubstitution(QStringLiteral("PlusJakartaSans"), QStringLiteral("Plus Jakarta Sans"));
    }
    available_.insert(file);
    return true;
}

namespace {

// Asks the loader once per process for each file of `files`.
void ensureOnce(const QStringList& files) {
    // Returning before anything is marked keeps a call made too early from using up the file's one
    // request.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    static QSet<QString> asked;
    QStringList now;
    for (const QString& f : files)
        if (!asked.contains(f)) now << f;
    if (now.isEmpty()) return;
    // Marked before load() runs, because load() can send fontFailed() at once and a slot that
    // builds a text style would come back here. A failed file stays marked, so these functions do
    // not ask for it again.
    for (const QString& f : now) asked.insert(f);
    FontLoader::instance().load(now);
}

QStringList filesStartingWith(QLatin1String prefix) {
    QStringList out;
    for (const KnownFont& f : FontLoader::knownFonts())
        if (f.file.startsWith(prefix)) out << f.file;
    return out;
}

}  // namespace

void ensureFontsLoaded() {
    QStringList all;
    for (const KnownFont& f : FontLoader::knownFonts()) all << f.file;
    ensureOnce(all);
}

void ensureTextFontsLoaded() {
    // The table never changes, so the names are picked out once; this runs for every text style
    // that is built.
    static const QStringList files = filesStartingWith(QLatin1String("PlusJakartaSans"));
    ensureOnce(files);
}

void ensureFontFileLoaded(const QString& file) { ensureOnce({file}); }

void ensureDyslexiaFontsLoaded() {
    static const QStringList files = filesStartingWith(QLatin1String("OpenDyslexic"));
    ensureOnce(files);
}
