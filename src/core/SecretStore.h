#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace qv {

// Where secrets (passwords) are kept: the system keychain, never a settings file or a log.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Whether secrets outlive the program; false when they are kept for this run only.
    virtual bool isPersistent() const = 0;

    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual bool remove(const QString& key) = 0;
};

// Secrets kept in memory for the life of the store: what remains when no keychain answers.
class SessionSecretStore final : public SecretStore {
public:
    bool isPersistent() const override { return false; }
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    QHash<QString, QString> secrets_;
};

// The system keychain (the desktop's secret service on Linux) under the service name
// "Quorvane"; when the keychain does not answer, secrets are kept for this run only, and
// isPersistent() says so.
std::unique_ptr<SecretStore> OpenSystemSecretStore();

} // namespace qv
