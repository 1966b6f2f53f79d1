#include "db/TnsNamesIncludeFile.h"

#include "core/TextFile.h"

#include <QDir>
#include <algorithm>

namespace qv {

QStringList TnsNamesIncludeFile::Lines(const QStringList& files) {
    QStringList paths = files;
    // Paths are compared as they are spelt: on Linux two spellings are two files.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    QStringList lines;
    lines.reserve(paths.size());
    for (const QString& path : paths) {
        lines << QStringLiteral("IFILE=") + QDir::toNativeSeparators(path);
    }
    return lines;
}

QByteArray TnsNamesIncludeFile::Encode(const QStringList& files) {
#ifdef Q_OS_WIN
    const QByteArray lineEnd = "\r\n";
#else
    const QByteArray lineEnd = "\n";
#endif
    QByteArray bytes;
    for (const QString& line : Lines(files)) {
        bytes += line.toUtf8() + lineEnd;
    }
    return bytes;
}

bool TnsNamesIncludeFile::Write(const QString& path, const QStringList& files, QString* error) {
    return WriteFileAtomically(path, Encode(files), error);
}

} // namespace qv
