#include "core/TextFile.h"

#include "core/CodePage.h"

#include <QFile>
#include <QSaveFile>

namespace qv {

namespace {

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
    const qsizetype units = bytes.size() / 2; // an odd last byte is not a character
    QString out(units, Qt::Uninitialized);
    QChar* dst = out.data();
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, src += 2) {
        const char16_t unit =
            bigEndian ? char16_t((src[0] << 8) | src[1]) : char16_t((src[1] << 8) | src[0]);
        *dst++ = QChar(unit);
    }
    return out;
}

} // namespace

QString DecodeTextFile(QByteArrayView bytes) {
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView body = bytes.sliced(3);
        const qsizetype zero = body.indexOf('\0');
        text = QString::fromUtf8(zero < 0 ? body : body.first(zero));
        return text;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        text = DecodeUtf16(bytes.sliced(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = DecodeUtf16(bytes.sliced(2), true);
    } else {
        const qsizetype zero = bytes.indexOf('\0');
        return DecodeCodePage(zero < 0 ? bytes : bytes.first(zero), CodePage::SystemAnsi);
    }
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0) {
        text.truncate(zero);
    }
    return text;
}

QStringList SplitTextLines(QStringView text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < n) {
        lines.append(text.sliced(start).toString());
    }
    return lines;
}

std::optional<QStringList> ReadTextFileLines(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    return SplitTextLines(DecodeTextFile(bytes));
}

QByteArray EncodeTextFileLines(const QStringList& lines) {
    qsizetype size = 3;
    for (const QString& line : lines) {
        size += line.size() + 2;
    }
    QByteArray bytes;
    bytes.reserve(size + size / 4);
    bytes.append("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes.append(line.toUtf8());
        bytes.append("\r\n");
    }
    return bytes;
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        if (error) {
            *error = file.errorString();
        }
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error) {
    return WriteFileAtomically(path, EncodeTextFileLines(lines), error);
}

} // namespace qv
