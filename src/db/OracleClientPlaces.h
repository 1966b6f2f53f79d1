#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Where Oracle clients keep their tnsnames.ora on this machine, in the order they are searched:
// the folder the environment names ($TNS_ADMIN), the admin folder of $ORACLE_HOME, and the
// folders system-wide client installations use. The roots are fields so that tests can put the
// whole search in folders of their own.
struct OracleClientPlaces {
    QString tnsAdmin;     // $TNS_ADMIN
    QString oracleHome;   // $ORACLE_HOME: <home>/network/admin
    QString configFolder; // a folder holding tnsnames.ora itself (/etc/oracle)
    QString clientRoot;   // instant and RPM clients: <root>/<version>/client*/network/admin
    QString homesRoot;    // full installations: <root>/**/network/admin

    // The environment's variables and the system's usual folders.
    static OracleClientPlaces forSystem();

    // The folders that may hold a tnsnames.ora, in search order. A folder that does not exist
    // is left out, and so is a second way to the same folder.
    QStringList folders() const;
};

} // namespace qv
