#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// PHP/tnsnames.ora: one "IFILE=" line per tnsnames.ora file the last search read, so that the
// script's Oracle client knows the same aliases as the connection dialog.
class TnsNamesIncludeFile {
public:
    static inline const QString kRelativePath = QStringLiteral("PHP/tnsnames.ora");

    // "IFILE=" + path for every path, sorted, each once.
    static QStringList Lines(const QStringList& files);

    // The bytes of the file. Unlike the program's other text files it has no byte-order mark
    // and the platform's own line ends: it is for the Oracle client on this machine, which reads
    // a mark as part of the first IFILE and, on Linux, a carriage return as part of a path.
    static QByteArray Encode(const QStringList& files);

    // Replaces the file at `path` as one step.
    static bool Write(const QString& path, const QStringList& files, QString* error = nullptr);
};

} // namespace qv
