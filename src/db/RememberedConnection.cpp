#include "db/RememberedConnection.h"

#include "core/SecretStore.h"

#include <QSettings>

namespace qv {

namespace {

std::optional<QString> Text(QSettings& s, const QString& key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    return s.value(key).toString();
}

// Flags are stored as the numbers 0 and 1; anything else that is not a number reads as off.
std::optional<bool> Flag(QSettings& s, const QString& key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = s.value(key).toString().toInt(&ok);
    return ok && value != 0;
}

const QString kLegacyPassword = QStringLiteral("OraDB.GatewayPW");

} // namespace

RememberedConnection RememberedConnection::Read(QSettings& user, SecretStore& secrets) {
    RememberedConnection r;
    r.dbName = Text(user, QStringLiteral("DBName"));
    r.useTns = Flag(user, QStringLiteral("OraDB.UseTNS"));
    r.alias = Text(user, QStringLiteral("OraDB.TNSAlias"));
    r.sid = Text(user, QStringLiteral("OraDB.SID"));
    r.host = Text(user, QStringLiteral("OraDB.Host"));
    r.port = Text(user, QStringLiteral("OraDB.Port"));
    r.ebs = Flag(user, QStringLiteral("OraDB.EBS"));
    r.gatewayUser = Text(user, QStringLiteral("OraDB.GatewayUser"));
    r.serverId = Text(user, QStringLiteral("OraDB.ServerID"));
    r.userName = Text(user, QStringLiteral("OraDB.UserName"));

    r.gatewayPassword = secrets.read(kSecretKey);
    if (const std::optional<QString> legacy = Text(user, kLegacyPassword)) {
        if (!r.gatewayPassword) {
            r.gatewayPassword = legacy;
        }
        // Only a store that keeps it may take the password out of the settings file.
        if (secrets.isPersistent() && secrets.write(kSecretKey, *r.gatewayPassword)) {
            user.remove(kLegacyPassword);
            user.sync();
        }
    }
    return r;
}

bool RememberedConnection::Write(QSettings& user, SecretStore& secrets, const QString& dbName,
                                 const ConnectionRec& c, const QString& userName) {
    user.setValue(QStringLiteral("DBName"), dbName);
    user.setValue(QStringLiteral("OraDB.UseTNS"), c.useTns ? 1 : 0);
    user.setValue(QStringLiteral("OraDB.TNSAlias"), c.alias);
    user.setValue(QStringLiteral("OraDB.SID"), c.sid);
    user.setValue(QStringLiteral("OraDB.Host"), c.host);
    user.setValue(QStringLiteral("OraDB.Port"), c.port);
    user.setValue(QStringLiteral("OraDB.EBS"), c.ebs ? 1 : 0);
    user.setValue(QStringLiteral("OraDB.GatewayUser"), c.gatewayUser);
    user.setValue(QStringLiteral("OraDB.ServerID"), c.serverId);
    user.setValue(QStringLiteral("OraDB.UserName"), userName);
    user.remove(kLegacyPassword);
    user.sync();
    if (c.gatewayPassword.isEmpty()) {
        secrets.remove(kSecretKey);
        return true;
    }
    return secrets.write(kSecretKey, c.gatewayPassword) && secrets.isPersistent();
}

} // namespace qv
