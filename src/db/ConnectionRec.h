#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The settings of one database connection, in the order of their fields: how the database is
// reached (a tnsnames alias, or database name, server and port) and the optional Oracle
// E-Business Suite gateway logon. The user's own name and password are not part of it.
struct ConnectionRec {
    static constexpr int kFieldCount = 9;

    bool useTns = false;     // 1: reached by its alias
    QString alias;           // 2
    QString sid;             // 3: database name
    QString host;            // 4: server
    QString port;            // 5
    bool ebs = false;        // 6: Oracle E-Business Suite
    QString gatewayUser;     // 7
    QString gatewayPassword; // 8
    QString serverId;        // 9: APPL_SERVER_ID

    // Enough to reach the database: an alias in alias mode, else database name, server and port.
    bool isComplete() const;

    // The nine fields, flags as "1" or "0".
    QStringList fields() const;

    // The record of `fields` as stored in a saved connection. A flag that is not a whole number
    // counts as 1; a field that is missing counts as empty, a missing flag as 0.
    static ConnectionRec fromFields(const QStringList& fields);

    friend bool operator==(const ConnectionRec&, const ConnectionRec&) = default;
};

// The record a script receives: the nine fields, then the user name and the password.
QStringList ScriptConnectionRecord(const ConnectionRec& connection, const QString& userName,
                                   const QString& password);

} // namespace qv
