#include "db/OracleClientPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace qv {

namespace {

// Deep enough for <base>/product/<version>/<home>/network/admin and a level more; the walk
// must stay short even when the root holds a whole database installation.
constexpr int kMaxHomeDepth = 5;

const QString kAdmin = QStringLiteral("network/admin");

QStringList SortedSubfolders(const QString& folder, const QStringList& nameFilters = {}) {
    QDir dir(folder);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name);
    if (!nameFilters.isEmpty()) {
        dir.setNameFilters(nameFilters);
    }
    QStringList out;
    for (const QString& name : dir.entryList()) {
        out << dir.filePath(name);
    }
    return out;
}

bool IsFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

// Every <folder>/network/admin below `folder`, depth first in name order. A folder that is an
// Oracle home holds no further homes, so the walk does not go into it; links are followed,
// each real folder visited once.
void FindHomes(const QString& folder, int depth, QSet<QString>& visited, QStringList& out) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || visited.contains(real)) {
        return;
    }
    visited.insert(real);
    const QString admin = folder + u'/' + kAdmin;
    if (IsFolder(admin)) {
        out << admin;
        return;
    }
    if (depth >= kMaxHomeDepth) {
        return;
    }
    for (const QString& sub : SortedSubfolders(folder)) {
        FindHomes(sub, depth + 1, visited, out);
    }
}

} // namespace

OracleClientPlaces OracleClientPlaces::forSystem() {
    OracleClientPlaces places;
    places.tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    places.oracleHome = qEnvironmentVariable("ORACLE_HOME");
    places.configFolder = QStringLiteral("/etc/oracle");
    places.clientRoot = QStringLiteral("/usr/lib/oracle");
    places.homesRoot = QStringLiteral("/opt/oracle");
    return places;
}

QStringList OracleClientPlaces::folders() const {
    QStringList candidates;
    if (!tnsAdmin.isEmpty()) {
        candidates << tnsAdmin;
    }
    if (!oracleHome.isEmpty()) {
        candidates << oracleHome + u'/' + kAdmin;
    }
    if (!configFolder.isEmpty()) {
        candidates << configFolder;
    }
    if (!clientRoot.isEmpty()) {
        for (const QString& version : SortedSubfolders(clientRoot)) {
            for (const QString& client : SortedSubfolders(version, {QStringLiteral("client*")})) {
                candidates << client + u'/' + kAdmin;
            }
        }
    }
    if (!homesRoot.isEmpty()) {
        QSet<QString> visited;
        FindHomes(homesRoot, 0, visited, candidates);
    }

    QStringList out;
    QSet<QString> seen;
    for (const QString& folder : candidates) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || !IsFolder(real) || seen.contains(real)) {
            continue;
        }
        seen.insert(real);
        out << QDir::cleanPath(folder);
    }
    return out;
}

} // namespace qv
