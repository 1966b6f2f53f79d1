#include "db/TnsNamesReader.h"

#include "core/TextFile.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <optional>

namespace qv {

namespace {

// Entries for Oracle Reports and the E-Business Suite's file and service managers are not
// databases.
bool IsServiceEntry(const QString& upperName) {
    return upperName.contains(u"FNDFS") || upperName.contains(u"FNDSM") ||
           upperName.contains(u"REP60");
}

bool IsNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.';
}

// The part of a line before its comment: a "#" comments out the rest of the line, also after
// an entry ("SALES = # primary"), where its words would otherwise join the next alias.
QStringView WithoutComment(QStringView line) {
    const qsizetype hash = line.indexOf(u'#');
    return hash < 0 ? line : line.first(hash);
}

// The whole content of `file`; nothing when it cannot be read or holds more than `limit` bytes.
// Read in pieces rather than by the size the file reports: it can grow meanwhile, and files
// under /proc report none.
std::optional<QByteArray> ReadAtMost(QFile& file, qint64 limit) {
    QByteArray bytes;
    std::array<char, 16 * 1024> piece;
    for (;;) {
        const qint64 n = file.read(piece.data(), qint64(piece.size()));
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(piece.data(), qsizetype(n));
        if (bytes.size() > limit) {
            return std::nullopt;
        }
    }
}

} // namespace

void TnsNamesReader::ReadFile(const QString& path) {
    ReadFileAt(path, 0);
}

void TnsNamesReader::ReadText(QStringView text, const QString& folder) {
    ReadLines(text, folder, 0);
}

void TnsNamesReader::ReadFileAt(const QString& path, int depth) {
    if (depth > kMaxIncludeDepth) {
        return;
    }
    const QFileInfo info(path);
    // Only regular files: a FIFO or device named tnsnames.ora would block the read or never end.
    if (!info.isFile()) {
        return;
    }
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || seen_.contains(real)) {
        return;
    }
    seen_.insert(real);
    if (info.size() > kMaxFileSize) {
        return;
    }
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const std::optional<QByteArray> bytes = ReadAtMost(file, kMaxFileSize);
    if (!bytes) {
        return;
    }
    filesRead_ << real;
    ReadLines(DecodeTextFile(*bytes), info.absolutePath(), depth);
}

void TnsNamesReader::ReadLines(QStringView text, const QString& folder, int depth) {
    // Depth and name run on across lines: an entry's name may be split over several lines, and
    // its description always is.
    int brackets = 0;
    QString name;
    for (const QString& fullLine : SplitTextLines(text)) {
        const QStringView line = WithoutComment(fullLine);
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (line.contains(u"IFILE", Qt::CaseInsensitive)) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) {
                continue;
            }
            const QString target = line.sliced(equals + 1).trimmed().toString();
            if (!target.isEmpty()) {
                ReadFileAt(QDir(folder).absoluteFilePath(target), depth + 1);
            }
            continue;
        }
        for (const QChar c : line) {
            if (c == u'(') {
                ++brackets;
            } else if (c == u')') {
                // A stray closing bracket must not hide every entry after it.
                brackets = std::max(0, brackets - 1);
            } else if (brackets == 0) {
                if (IsNameChar(c)) {
                    name.append(c);
                } else if (c == u'=' || c == u',') {
                    if (!name.isEmpty()) {
                        AddAlias(name);
                        name.clear();
                    }
                }
            }
        }
    }
}

void TnsNamesReader::AddAlias(const QString& name) {
    const QString upper = UpperText(name);
    if (IsServiceEntry(upper) || aliasKeys_.contains(upper)) {
        return;
    }
    aliasKeys_.insert(upper);
    aliases_ << name;
}

TnsNamesReader SearchTnsNames(const QStringList& folders) {
    TnsNamesReader reader;
    for (const QString& folder : folders) {
        reader.ReadFile(folder + QStringLiteral("/tnsnames.ora"));
    }
    return reader;
}

} // namespace qv
