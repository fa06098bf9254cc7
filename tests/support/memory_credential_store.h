#pragma once

#include "core/storage/credential_store.h"

#include <QHash>
#include <QString>

#include <memory>

class PreferenceStore;

namespace quorvin::test {

// The credential store of every test scope: entries in memory, answers on
// the event loop like the real one, with switches for a store that fails,
// is slow or never answers.
class MemoryCredentialStore final : public CredentialStore {
public:
    void read(const QString& key, QObject* context, Callback<std::optional<QString>> done) override;
    void write(const QString& key, const QString& value, QObject* context, Callback<Unit> done) override;
    void remove(const QString& key, QObject* context, Callback<Unit> done) override;
    QString name() const override { return QStringLiteral("in-memory test store"); }

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    bool silent = false;  // never answers
    int delayMs = 0;      // real time before each answer
    int reads = 0, writes = 0, removes = 0;

private:
    void answer(QObject* context, std::function<void()> deliver);
    std::shared_ptr<int> life_ = std::make_shared<int>(0);  // answers die with the store
};

// The store of the current scope (the default every test scope starts with).
MemoryCredentialStore& memoryCredentials();

// A preference store on `path` (for tests that restart on the same file).
std::shared_ptr<PreferenceStore> preferenceStoreAt(const QString& path);
// A preference store in a new temporary directory, removed with the store.
std::shared_ptr<PreferenceStore> temporaryPreferenceStore();

// The permission bits of a file (-1 when it cannot be read), e.g. 0600.
int unixMode(const QString& path);

}  // namespace quorvin::test
