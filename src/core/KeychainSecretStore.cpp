// The system keychain through QtKeychain. Its jobs are asynchronous; each call here waits for
// its job in a local event loop, which is short (a D-Bus round trip) or fails at once when no
// secret service runs.
#include "core/SecretStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qv {

namespace {

const QString kService = QStringLiteral("Quorvane");

template <typename Job>
bool RunJob(Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

class KeychainSecretStore final : public SecretStore {
public:
    bool isPersistent() const override { return true; }

    std::optional<QString> read(const QString& key) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        if (!RunJob(job)) {
            return std::nullopt;
        }
        return job.textData();
    }

    bool write(const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        return RunJob(job);
    }

    bool remove(const QString& key) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        // a missing entry is as good as a removed one
        return RunJob(job) || job.error() == QKeychain::EntryNotFound;
    }
};

// Asks the keychain once whether it answers at all: reading a key that is not there gives
// "entry not found" from a working keychain and another error from one that is missing.
bool KeychainAnswers() {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QStringLiteral("probe"));
    RunJob(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

} // namespace

std::unique_ptr<SecretStore> OpenSystemSecretStore() {
    if (KeychainAnswers()) {
        return std::make_unique<KeychainSecretStore>();
    }
    return std::make_unique<SessionSecretStore>();
}

} // namespace qv
