#pragma once

#include <QLatin1String>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The keys the client keeps in the preference store. The token is not among
// them: it lives only in the credential store.
struct PreferenceKeys {
    static constexpr QLatin1String user{"quorvin.user"};
    static constexpr QLatin1String deviceId{"quorvin.device_id"};
    static constexpr QLatin1String onboarded{"quorvin.onboarded"};
    // Set by a sign-out, lifted by the next sign-in: nothing is restored meanwhile.
    static constexpr QLatin1String signedOut{"quorvin.signed_out"};
    static constexpr QLatin1String dismissedBuild{"update.dismissed_build"};
};

// The persistent key-value store for texts, booleans and integers: an INI
// file in the user's configuration directory, readable and writable by its
// owner only. A file that cannot be read or parsed reads as empty and is
// replaced by the next write; nothing here throws or crashes.
class PreferenceStore {
public:
    explicit PreferenceStore(QString filePath);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    static PreferenceStore& instance();
    // At the platform's user configuration location, organisation and
    // application "Quorvin" (on Linux $XDG_CONFIG_HOME/Quorvin/Quorvin.ini).
    static std::shared_ptr<PreferenceStore> createDefault();
    static QString defaultFilePath();

    const QString& filePath() const { return path_; }

    // Absent when the key is not stored, holds another type, or the file is unusable.
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;

    // Each write reaches the file before it returns; false when it could not.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInteger(const QString& key, qint64 value);
    bool remove(const QString& key);

private:
    void reopen();
    bool readable() const;
    bool write(const QString& key, const QString& text, bool removing);

    QString path_;
    std::unique_ptr<QSettings> settings_;
    bool corrupt_ = false;
};
