#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

// Collects the aliases (net service names) of tnsnames.ora files. One reader is one search:
// every file is read at most once, however many folders or IFILE lines lead to it, so a file
// that includes itself, or two homes sharing one file, give each alias once.
class TnsNamesReader {
public:
    // Reads the file at `path` and, where its IFILE lines say so, the files it includes. A path
    // that is not a readable regular file is skipped, as is a file read before.
    void ReadFile(const QString& path);

    // Reads `text` as the content of a file in `folder` (which resolves relative IFILE paths).
    void ReadText(QStringView text, const QString& folder);

    // The aliases in the order found; each once, compared without regard to case.
    const QStringList& aliases() const { return aliases_; }
    // The full paths of the files read, in the order read.
    const QStringList& filesRead() const { return filesRead_; }

    // Files larger than this are not tnsnames files and are skipped unread.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    // IFILE chains deeper than this are not followed (the Oracle client itself stops at three).
    static constexpr int kMaxIncludeDepth = 32;

private:
    void ReadFileAt(const QString& path, int depth);
    void ReadLines(QStringView text, const QString& folder, int depth);
    void AddAlias(const QString& name);

    QStringList aliases_;
    QSet<QString> aliasKeys_; // upper-cased aliases
    QStringList filesRead_;
    QSet<QString> seen_; // canonical paths
};

// The aliases of `folder`/tnsnames.ora for every folder in order, in one search.
TnsNamesReader SearchTnsNames(const QStringList& folders);

} // namespace qv
