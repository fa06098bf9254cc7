#include "core/storage/credential_store.h"

#include "core/app/quorvin_app.h"

#include <qt6keychain/keychain.h>

namespace {

const QString serviceName = QStringLiteral("Quorvin");

class KeychainCredentialStore final : public CredentialStore {
public:
    void read(const QString& key, QObject* context, Callback<std::optional<QString>> done) override {
        auto* job = new QKeychain::ReadPasswordJob(serviceName);
        prepare(job, key);
        auto deliver = guarded(context, std::move(done));
        QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (read->error() == QKeychain::NoError) deliver(std::optional<QString>(read->textData()));
            else if (read->error() == QKeychain::EntryNotFound) deliver(std::optional<QString>());
            else deliver(failure(j));
        });
        job->start();
    }

    void write(const QString& key, const QString& value, QObject* context, Callback<Unit> done) override {
        auto* job = new QKeychain::WritePasswordJob(serviceName);
        prepare(job, key);
        job->setTextData(value);
        auto deliver = guarded(context, std::move(done));
        QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
            if (j->error() == QKeychain::NoError) deliver(Unit{});
            else deliver(failure(j));
        });
        job->start();
    }

    void remove(const QString& key, QObject* context, Callback<Unit> done) override {
        auto* job = new QKeychain::DeletePasswordJob(serviceName);
        prepare(job, key);
        auto deliver = guarded(context, std::move(done));
        QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
            if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound) deliver(Unit{});
            else deliver(failure(j));
        });
        job->start();
    }

    QString name() const override { return QStringLiteral("system credential store (qtkeychain)"); }

private:
    static void prepare(QKeychain::Job* job, const QString& key) {
        job->setAutoDelete(true);
        // Never fall back to a plain-text file: without a protected store the
        // token is simply not kept.
        job->setInsecureFallback(false);
        job->setKey(key);
    }

    static StoreError failure(QKeychain::Job* job) {
        // The error text names the backend's problem, never the stored value.
        return StoreError{QStringLiteral("credential store: %1").arg(job->errorString())};
    }
};

}  // namespace

CredentialStore& CredentialStore::instance() { return QuorvinApp::current().get<CredentialStore>(); }

std::shared_ptr<CredentialStore> CredentialStore::createDefault() {
    return std::make_shared<KeychainCredentialStore>();
}
