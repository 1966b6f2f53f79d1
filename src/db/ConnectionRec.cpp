#include "db/ConnectionRec.h"

namespace qv {

namespace {

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool ReadFlag(const QStringList& fields, qsizetype index) {
    if (index >= fields.size()) {
        return false;
    }
    bool ok = false;
    const int value = fields[index].toInt(&ok);
    return !ok || value == 1;
}

QString ReadText(const QStringList& fields, qsizetype index) {
    return index < fields.size() ? fields[index] : QString();
}

} // namespace

bool ConnectionRec::isComplete() const {
    if (useTns) {
        return !alias.isEmpty();
    }
    return !sid.isEmpty() && !host.isEmpty() && !port.isEmpty();
}

QStringList ConnectionRec::fields() const {
    return {Flag(useTns), alias,           sid,     host, port, Flag(ebs),
            gatewayUser,  gatewayPassword, serverId};
}

ConnectionRec ConnectionRec::fromFields(const QStringList& fields) {
    ConnectionRec c;
    c.useTns = ReadFlag(fields, 0);
    c.alias = ReadText(fields, 1);
    c.sid = ReadText(fields, 2);
    c.host = ReadText(fields, 3);
    c.port = ReadText(fields, 4);
    c.ebs = ReadFlag(fields, 5);
    c.gatewayUser = ReadText(fields, 6);
    c.gatewayPassword = ReadText(fields, 7);
    c.serverId = ReadText(fields, 8);
    return c;
}

QStringList ScriptConnectionRecord(const ConnectionRec& connection, const QString& userName,
                                   const QString& password) {
    QStringList record = connection.fields();
    record << userName << password;
    return record;
}

} // namespace qv
