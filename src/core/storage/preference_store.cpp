/*
 * Keeps small settings in one INI file through a QSettings object that is rebuilt whenever its
 * state can no longer be relied on. Typed reads all pass through string(), which first asks
 * readable(); typed setters and remove() all end in write(), which repairs, changes, syncs and
 * restricts the file in that order. The corrupt_ flag, set only by reopen(), links the two sides:
 * it blanks reads and makes the next write start a new file.
 */
#include "core/storage/preference_store.h"

#include "core/app/quorvin_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

const QLatin1String tokenKey{"quorvin.token"};

}  // namespace

PreferenceStore::PreferenceStore(QString filePath) : path_(std::move(filePath)) { reopen(); }

void PreferenceStore::reopen() {
    settings_.reset();
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    // QSettings parses on first access; a file it could not parse is not
    // trusted in part: it reads as empty until a write replaces it.
    settings_->allKeys();
    // An access error leaves this false: reads still come back absent through readable(), but
    // write() does not delete the file.
    corrupt_ = settings_->status() == QSettings::FormatError;
}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore& PreferenceStore::instance() { return QuorvinApp::current().get<PreferenceStore>(); }

std::shared_ptr<PreferenceStore> PreferenceStore::createDefault() {
    return std::make_shared<PreferenceStore>(defaultFilePath());
}

QString PreferenceStore::defaultFilePath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvin"), QStringLiteral("Quorvin"))
        .fileName();
}

bool PreferenceStore::readable() const { return !corrupt_ && settings_->status() == QSettings::NoError; }

std::optional<QString> PreferenceStore::string(const QString& key) const {
    if (!readable()) return std::nullopt;
    const QVariant v = settings_->value(key);
    // A missing key yields an invalid variant, and an unquoted comma list in the file yields a
    // string list; both count as absent.
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<bool> PreferenceStore::boolean(const QString& key) const {
    const auto text = string(key);
    // The match is exact, so "True" or "1" reads as absent, not as a boolean.
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::integer(const QString& key) const {
    const auto text = string(key);
    if (!text) return std::nullopt;
    bool ok = false;
    // Empty, non-numeric or overflowing text clears ok: "42" gives 42, "9223372036854775808" gives
    // nothing.
    const qint64 n = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool PreferenceStore::setString(const QString& key, const QString& value) { return write(key, value, false); }

bool PreferenceStore::setBool(const QString& key, bool value) {
    return write(key, value ? QStringLiteral("true") : QStringLiteral("false"), false);
}

bool PreferenceStore::setInteger(const QString& key, qint64 value) {
    return write(key, QString::number(value), false);
}

bool PreferenceStore::remove(const QString& key) { return write(key, {}, true); }

// Removal of the token key is let through; only storing it is refused.
bool PreferenceStore::write(const QString& key, const QString& text, bool removing) {
    // The bearer token belongs to the credential store only.
    if (!removing && key == tokenKey) return false;
    if (corrupt_) {
        // Start over rather than carry half-parsed entries into a new file.
        settings_.reset();
        QFile::remove(path_);
        reopen();
    }
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, ownerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    if (removing) settings_->remove(key);
    else settings_->setValue(key, text);
    // setValue and remove change memory only; the status tells of the file only after this sync.
    settings_->sync();
    const bool ok = settings_->status() == QSettings::NoError;
    if (QFileInfo::exists(path_)) QFile::setPermissions(path_, ownerOnly);
    // A failed write is dropped: reads go on showing what the file holds.
    if (!ok) reopen();
    return ok;
}
