#pragma once

// What the database tests share: small tnsnames folders and readable lists in failures.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv::test {

// Writes `bytes` to `folder`/`relativePath`, making the folders on the way.
inline QString PutFile(const QString& folder, const QString& relativePath,
                       const QByteArray& bytes) {
    const QString path = folder + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return QFileInfo(path).canonicalFilePath();
}

// One entry with a plain description, as an Oracle client writes it.
inline QByteArray Entry(const QByteArray& names, const QByteArray& host = "db1") {
    return names + " =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = " + host +
           ")(PORT = 1521))\n    (CONNECT_DATA = (SERVICE_NAME = " + host + "))\n  )\n";
}

} // namespace qv::test
