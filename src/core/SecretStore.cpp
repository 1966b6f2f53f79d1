/*
 * Keeps secrets in a hash for the store's life. Writing replaces any earlier value for the key,
 * and removing an absent key still reports success.
 */
#include "core/SecretStore.h"

namespace qv {

std::optional<QString> SessionSecretStore::read(const QString& key) {
    const auto it = secrets_.constFind(key);
    if (it == secrets_.cend()) {
        return std::nullopt;
    }
    return *it;
}

bool SessionSecretStore::write(const QString& key, const QString& secret) {
    secrets_.insert(key, secret);
    return true;
}

bool SessionSecretStore::remove(const QString& key) {
    secrets_.remove(key);
    return true;
}

} // namespace qv
