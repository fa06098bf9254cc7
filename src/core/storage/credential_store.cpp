#include "core/storage/credential_store.h"

#include "core/app/quorvin_app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace {

const QString serviceName = QStringLiteral("Quorvin");

// Every qtkeychain job of the process runs on this one thread. The Secret
// Service exchange is several D-Bus round trips, each continued from the
// event loop of the thread that started it; here it moves on while the UI
// thread is busy (at start-up: preparing the first screen). One thread for
// all stores, because qtkeychain queues its jobs in an object that stays on
// the thread of the first job.
class KeychainThread {
public:
    static KeychainThread& instance() {
        // Stopped when the application goes; never restarted after that.
        static KeychainThread* const thread = new KeychainThread;
        return *thread;
    }

    void post(std::function<void()> work) {
        if (stopped_) return;
        QMetaObject::invokeMethod(worker_, std::move(work), Qt::QueuedConnection);
    }

private:
    KeychainThread() {
        thread_.setObjectName(QStringLiteral("credential store"));
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        thread_.start();
        qAddPostRoutine(&KeychainThread::stop);
    }

    static void stop() {
        KeychainThread& self = instance();
        self.stopped_ = true;
        self.thread_.quit();
        self.thread_.wait();
    }

    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_; left at exit like the thread
    bool stopped_ = false;
};

class KeychainCredentialStore final : public CredentialStore {
public:
    void read(const QString& key, QObject* context, Callback<std::optional<QString>> done) override {
        auto deliver = onUiThread(guarded(context, std::move(done)));
        KeychainThread::instance().post([key, deliver] {
            auto* job = new QKeychain::ReadPasswordJob(serviceName);
            prepare(job, key);
            QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
                auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
                if (read->error() == QKeychain::NoError) deliver(std::optional<QString>(read->textData()));
                else if (read->error() == QKeychain::EntryNotFound) deliver(std::optional<QString>());
                else deliver(failure(j));
            });
            job->start();
        });
    }

    void write(const QString& key, const QString& value, QObject* context, Callback<Unit> done) override {
        auto deliver = onUiThread(guarded(context, std::move(done)));
        KeychainThread::instance().post([key, value, deliver] {
            auto* job = new QKeychain::WritePasswordJob(serviceName);
            prepare(job, key);
            job->setTextData(value);
            QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
                if (j->error() == QKeychain::NoError) deliver(Unit{});
                else deliver(failure(j));
            });
            job->start();
        });
    }

    void remove(const QString& key, QObject* context, Callback<Unit> done) override {
        auto deliver = onUiThread(guarded(context, std::move(done)));
        KeychainThread::instance().post([key, deliver] {
            auto* job = new QKeychain::DeletePasswordJob(serviceName);
            prepare(job, key);
            QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* j) {
                if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound) deliver(Unit{});
                else deliver(failure(j));
            });
            job->start();
        });
    }

    QString name() const override { return QStringLiteral("system credential store (qtkeychain)"); }

private:
    // The answer is handed to `done` on the UI thread's event loop, and not
    // at all once this store is gone.
    template <class T>
    Callback<T> onUiThread(Callback<T> done) {
        QPointer<QObject> home(&home_);
        return [home, done = std::move(done)](Result<T> r) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [home, done, r = std::move(r)]() mutable {
                    if (home && done) done(std::move(r));
                },
                Qt::QueuedConnection);
        };
    }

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

    QObject home_;  // marks the store alive for answers on their way
};

}  // namespace

CredentialStore& CredentialStore::instance() { return QuorvinApp::current().get<CredentialStore>(); }

std::shared_ptr<CredentialStore> CredentialStore::createDefault() {
    return std::make_shared<KeychainCredentialStore>();
}
