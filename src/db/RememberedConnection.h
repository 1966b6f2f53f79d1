#pragma once

#include "db/ConnectionRec.h"

#include <QString>
#include <optional>

class QSettings;

namespace qv {

class SecretStore;

// The connection last confirmed with OK, kept in the root of the user's settings (DBName and
// the OraDB.* values). Each value is there or not; a missing one leaves the dialog's own. The
// gateway password lives in the secret store, the database password nowhere.
struct RememberedConnection {
    std::optional<QString> dbName;
    std::optional<bool> useTns;
    std::optional<QString> alias;
    std::optional<QString> sid;
    std::optional<QString> host;
    std::optional<QString> port;
    std::optional<bool> ebs;
    std::optional<QString> gatewayUser;
    std::optional<QString> gatewayPassword;
    std::optional<QString> serverId;
    std::optional<QString> userName;

    // The secret store's key of the gateway password.
    static inline const QString kSecretKey = QStringLiteral("OraDB.GatewayPW");

    // Reads what `user` and `secrets` hold. A gateway password that an older version kept in
    // the settings moves to a store that keeps it beyond this run.
    static RememberedConnection Read(QSettings& user, SecretStore& secrets);

    // Writes every value; the gateway password to `secrets` (removed there when empty). Returns
    // whether the password outlives this run.
    static bool Write(QSettings& user, SecretStore& secrets, const QString& dbName,
                      const ConnectionRec& connection, const QString& userName);
};

} // namespace qv
