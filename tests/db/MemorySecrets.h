#pragma once

// A secret store for tests that, unlike the session store, says it keeps its secrets, and can
// be told to refuse them.
#include "core/SecretStore.h"

namespace qv::test {

class MemorySecrets final : public SecretStore {
public:
    bool isPersistent() const override { return true; }
    std::optional<QString> read(const QString& key) override { return store.read(key); }
    bool write(const QString& key, const QString& secret) override {
        return !refuse && store.write(key, secret);
    }
    bool remove(const QString& key) override { return store.remove(key); }

    SessionSecretStore store;
    bool refuse = false;
};

} // namespace qv::test
