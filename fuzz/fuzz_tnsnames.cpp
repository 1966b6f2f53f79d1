// The tnsnames reader on arbitrary bytes, decoded as a file would be. IFILE lines are resolved
// in a folder of small files that include themselves and each other, so the fuzzer reaches the
// include rules too.
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "db/TnsNamesIncludeFile.h"
#include "db/TnsNamesReader.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const QString& IncludeFolder() {
    static QTemporaryDir dir;
    static const bool filled = [] {
        const std::pair<const char*, const char*> files[] = {
            {"self.ora", "SELF = (x)\nIFILE = self.ora\n"},
            {"a.ora", "A1, A2 = (DESCRIPTION = (x)\nIFILE=b.ora\n)\n"},
            {"b.ora", "IFILE=a.ora\nB = (y\n"},
        };
        for (const auto& [name, text] : files) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
            file.write(text);
        }
        return true;
    }();
    static const QString path = filled ? dir.path() : QString();
    return path;
}

bool IsNameChar(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& folder = IncludeFolder();
    if (folder.isEmpty()) {
        std::abort();
    }
    const QString text =
        qv::DecodeTextFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    qv::TnsNamesReader reader;
    reader.ReadText(text, folder);

    QSet<QString> seen;
    for (const QString& alias : reader.aliases()) {
        const QString upper = qv::UpperText(alias);
        // Each alias once, made of name characters, never a service entry.
        if (alias.isEmpty() || seen.contains(upper) || upper.contains(u"FNDFS") ||
            upper.contains(u"FNDSM") || upper.contains(u"REP60")) {
            std::abort();
        }
        for (const QChar c : alias) {
            if (!IsNameChar(c)) {
                std::abort();
            }
        }
        seen.insert(upper);
    }
    // Every file once, however often it is included.
    const QStringList& files = reader.filesRead();
    if (QSet<QString>(files.begin(), files.end()).size() != files.size()) {
        std::abort();
    }
    if (qv::TnsNamesIncludeFile::Lines(files).size() != files.size()) {
        std::abort();
    }
    return 0;
}
