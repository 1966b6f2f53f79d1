#pragma once

#include "db/ConnectionRec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class SecretStore;

// PHP/databases.cfg: the named connections the user saved, one a line: the name, a tab, and the
// nine fields of the connection separated by tabs (split like a load file's data line, so a
// field that begins with a double quote is a quoted one). Lines keep their file order and are
// written back as they were read unless they are replaced.
//
// The gateway password is not written to the file: it goes to the secret store under the
// connection's name and the field stays empty. A file written elsewhere that still holds the
// password in plain text is read as it is.
class SavedConnections {
public:
    static inline const QString kRelativePath = QStringLiteral("PHP/databases.cfg");

    // A missing or unreadable file has no connections.
    static SavedConnections Read(const QString& path);

    // The names of the lines in file order, each once; a line without a name is not offered.
    QStringList names() const;
    bool contains(const QString& name) const;

    // The connection of the first line called `name`.
    std::optional<ConnectionRec> find(const QString& name, SecretStore& secrets) const;

    // Removes the first line called `name` and appends the line for `connection`; its gateway
    // password goes to `secrets` (or is removed there when empty). Returns whether the password
    // outlives this run: false when the store keeps secrets in memory only or refused it.
    bool put(const QString& name, const ConnectionRec& connection, SecretStore& secrets);

    // Removes the first line called `name` and its password; false when there is none.
    bool remove(const QString& name, SecretStore& secrets);

    QStringList lines() const;
    bool write(const QString& path, QString* error = nullptr) const;

    // The secret store's key of a connection's gateway password.
    static QString SecretKey(const QString& name);

private:
    struct Line {
        QString text;
        QStringList fields; // the name first
    };
    qsizetype indexOf(const QString& name) const;

    QList<Line> lines_;
};

} // namespace qv
