#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QNetworkAccessManager;

// A font file the client knows: a download or a cached copy is used only when
// it has exactly this length and SHA-256.
struct KnownFont {
    QString file;
    qint64 size;
    QByteArray sha256;  // lower-case hex
};

// Makes the client's font files available to Qt: the embedded copies first,
// then a verified copy in the local cache, then (only when the build sets a
// download address) a verified download, which is cached.
class FontLoader : public QObject {
    Q_OBJECT
public:
    struct Sources {
        QString embeddedDir = QStringLiteral(":/fonts");
        QString cacheDir;      // where verified downloads are kept
        QString downloadBase;  // empty: never download
    };

    // Sources: the embedded fonts, the user's cache, BuildSettings::fontDownloadUrl().
    static std::shared_ptr<FontLoader> createDefault();
    static FontLoader& instance();  // the scope's

    explicit FontLoader(Sources sources, QObject* parent = nullptr);
    ~FontLoader() override;

    // Loads every known file not yet available; downloads finish later.
    void loadAll();
    // The same for the known files among `files` only.
    void load(const QStringList& files);
    bool isAvailable(const QString& file) const { return available_.contains(file); }

    static const std::vector<KnownFont>& knownFonts();
    // True when `bytes` are exactly the known file of that name.
    static bool matchesKnown(const QString& file, const QByteArray& bytes);

Q_SIGNALS:
    void fontLoaded(const QString& file);  // became available (after a download: also cached)
    void fontFailed(const QString& file);  // not embedded, not cached, and no acceptable download

private:
    bool loadFrom(const QString& path, const KnownFont& font, bool verify);
    void download(const KnownFont& font);
    bool install(const QString& file, const QByteArray& bytes);

    Sources sources_;
    QNetworkAccessManager* network_ = nullptr;
    QSet<QString> available_;
    QSet<QString> pending_;
};

// Loads every font of the client once per process.
void ensureFontsLoaded();
// Registering a font costs start-up time and memory, so each group is loaded
// when it is first asked for: the text family by every text style, an icon
// font by its icon set, OpenDyslexic when the dyslexia option is on.
void ensureTextFontsLoaded();
void ensureFontFileLoaded(const QString& file);
void ensureDyslexiaFontsLoaded();
