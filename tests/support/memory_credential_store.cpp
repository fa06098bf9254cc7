#include "support/memory_credential_store.h"

#include "core/app/quorvin_app.h"
#include "core/storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

#include <sys/stat.h>

namespace quorvin::test {

void MemoryCredentialStore::answer(QObject* context, std::function<void()> deliver) {
    if (silent) return;
    QPointer<QObject> alive(context);
    const bool hasContext = context != nullptr;
    std::weak_ptr<int> store = life_;
    QTimer::singleShot(delayMs, [alive, hasContext, store, deliver = std::move(deliver)] {
        if (store.expired() || (hasContext && !alive)) return;
        deliver();
    });
}

void MemoryCredentialStore::read(const QString& key, QObject* context, Callback<std::optional<QString>> done) {
    ++reads;
    if (failReads) return answer(context, [done] { done(StoreError{QStringLiteral("test store: read refused")}); });
    std::optional<QString> value;
    if (auto it = entries.constFind(key); it != entries.constEnd()) value = *it;
    answer(context, [done, value] { done(value); });
}

void MemoryCredentialStore::write(const QString& key, const QString& value, QObject* context, Callback<Unit> done) {
    ++writes;
    if (failWrites) return answer(context, [done] { done(StoreError{QStringLiteral("test store: write refused")}); });
    // Stored when the answer is given, as a real store confirms a finished write.
    answer(context, [this, key, value, done] {
        entries.insert(key, value);
        done(Unit{});
    });
}

void MemoryCredentialStore::remove(const QString& key, QObject* context, Callback<Unit> done) {
    ++removes;
    if (failRemoves) return answer(context, [done] { done(StoreError{QStringLiteral("test store: remove refused")}); });
    answer(context, [this, key, done] {
        entries.remove(key);
        done(Unit{});
    });
}

MemoryCredentialStore& memoryCredentials() {
    auto* store = dynamic_cast<MemoryCredentialStore*>(&QuorvinApp::current().get<CredentialStore>());
    if (!store) std::abort();  // a test replaced the store and then asked for the default
    return *store;
}

std::shared_ptr<PreferenceStore> preferenceStoreAt(const QString& path) {
    return std::make_shared<PreferenceStore>(path);
}

std::shared_ptr<PreferenceStore> temporaryPreferenceStore() {
    auto dir = std::make_shared<QTemporaryDir>();
    auto* store = new PreferenceStore(dir->filePath(QStringLiteral("Quorvin/Quorvin.ini")));
    return std::shared_ptr<PreferenceStore>(store, [dir](PreferenceStore* p) { delete p; });
}

int unixMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace quorvin::test
