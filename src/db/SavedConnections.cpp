#include "db/SavedConnections.h"

#include "core/SecretStore.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"

namespace qv {

SavedConnections SavedConnections::Read(const QString& path) {
    SavedConnections saved;
    const std::optional<QStringList> lines = ReadTextFileLines(path);
    if (!lines) {
        return saved;
    }
    for (const QString& text : *lines) {
        saved.lines_.append(Line{text, SplitDelimited(text, u"\t")});
    }
    return saved;
}

QStringList SavedConnections::names() const {
    QStringList out;
    for (const Line& line : lines_) {
        if (!line.fields.isEmpty() && !line.fields.first().isEmpty() &&
            !out.contains(line.fields.first())) {
            out << line.fields.first();
        }
    }
    return out;
}

bool SavedConnections::contains(const QString& name) const {
    return indexOf(name) >= 0;
}

qsizetype SavedConnections::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].fields.isEmpty() && lines_[i].fields.first() == name) {
            return i;
        }
    }
    return -1;
}

std::optional<ConnectionRec> SavedConnections::find(const QString& name,
                                                    SecretStore& secrets) const {
    const qsizetype i = indexOf(name);
    if (i < 0) {
        return std::nullopt;
    }
    ConnectionRec connection = ConnectionRec::fromFields(lines_[i].fields.mid(1));
    if (connection.gatewayPassword.isEmpty()) {
        connection.gatewayPassword = secrets.read(SecretKey(name)).value_or(QString());
    }
    return connection;
}

bool SavedConnections::put(const QString& name, const ConnectionRec& connection,
                           SecretStore& secrets) {
    const qsizetype i = indexOf(name);
    if (i >= 0) {
        lines_.removeAt(i);
    }
    ConnectionRec inFile = connection;
    inFile.gatewayPassword.clear();
    QStringList fields = inFile.fields();
    fields.prepend(name);
    lines_.append(Line{fields.join(u'\t'), fields});

    const QString key = SecretKey(name);
    if (connection.gatewayPassword.isEmpty()) {
        secrets.remove(key);
        return true;
    }
    return secrets.write(key, connection.gatewayPassword) && secrets.isPersistent();
}

bool SavedConnections::remove(const QString& name, SecretStore& secrets) {
    const qsizetype i = indexOf(name);
    if (i < 0) {
        return false;
    }
    lines_.removeAt(i);
    // A second line of the same name (a file edited by hand) keeps using the password.
    if (indexOf(name) < 0) {
        secrets.remove(SecretKey(name));
    }
    return true;
}

QStringList SavedConnections::lines() const {
    QStringList out;
    out.reserve(lines_.size());
    for (const Line& line : lines_) {
        out << line.text;
    }
    return out;
}

bool SavedConnections::write(const QString& path, QString* error) const {
    return WriteTextFileLines(path, lines(), error);
}

QString SavedConnections::SecretKey(const QString& name) {
    return QStringLiteral("Databases/") + name;
}

} // namespace qv
