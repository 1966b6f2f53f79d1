#include "loadfile/LoadFileFormat.h"

#include "core/TextFile.h"
#include "core/TextHelpers.h"

namespace qv {

LoadMode DetectFileKind(const QStringList& lines) {
    if (lines.isEmpty()) {
        return LoadMode::Unsupported;
    }
    const QString& first = lines.first();
    if (first == u"begindelays") {
        return LoadMode::Macro;
    }
    if (first == u"# Forms Event File") {
        return LoadMode::FormsPlayback;
    }
    const QStringList words = first.split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 5 && words[0] == u"#" && words[1] == u"Forms" && words[3] == u"Event" &&
        words[4] == u"File") {
        return LoadMode::FormsPlayback;
    }
    return LoadMode::Unsupported;
}

QByteArray EncodeEncipheredFile(const QStringList& lines, ScrambleKeys fileKeys) {
    // The plain file's text (after its byte-order mark) through the same encipherer the save uses.
    const QByteArray plain = EncodeTextFileLines(lines);
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           EncipherUtf8(QByteArrayView(plain).sliced(3), fileKeys);
}

QStringList DecodeEncipheredFile(QByteArrayView bytes, ScrambleKeys fileKeys) {
    const QByteArrayView body = bytes.size() > 3 ? bytes.sliced(3) : QByteArrayView();
    return SplitTextLines(DecipherText(QString::fromUtf8(body), fileKeys));
}

bool IsEncipheredFileName(const QString& name) {
    return UpperText(name).endsWith(u".QVNX");
}

QString LoadFileSaveName(const QString& name, bool enciphered) {
    const QString upper = UpperText(name);
    if (!enciphered) {
        if (upper.endsWith(u".QVN")) {
            return name;
        }
        return upper.endsWith(u".QVNX") ? name.chopped(1) : name + QStringLiteral(".qvn");
    }
    if (upper.endsWith(u".QVNX")) {
        return name;
    }
    return upper.endsWith(u".QVN") ? name + u'x' : name + QStringLiteral(".qvnx");
}

bool IsScriptKept(const QString& script) {
    qsizetype i = 0;
    while (i < script.size() && script[i].isSpace()) {
        ++i;
    }
    return QStringView(script).sliced(i).startsWith(u"<?php", Qt::CaseInsensitive);
}

} // namespace qv
