#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace qv {

// Decodes the bytes of a text file: the byte-order mark decides (UTF-8, UTF-16 LE, UTF-16 BE),
// without one the system's ANSI code page. A zero character ends the text.
QString DecodeTextFile(QByteArrayView bytes);

// Splits a text into lines; a line ends at CR, LF or the pair CR LF. A text that ends with a
// line break has no empty line after it, so "a\r\n" is one line and "" none.
QStringList SplitTextLines(QStringView text);

// Reads a text file into lines. Nothing when the file cannot be read; `error` then says why.
std::optional<QStringList> ReadTextFileLines(const QString& path, QString* error = nullptr);

// The bytes of a text file as the program writes them: UTF-8 with a byte-order mark, CR LF
// after every line.
QByteArray EncodeTextFileLines(const QStringList& lines);

// Replaces the file at `path` with `bytes` as one step: the data goes to a temporary file in
// the same folder that takes the old file's place only once it is whole, so a failed or
// interrupted write leaves the previous file as it was.
bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// EncodeTextFileLines + WriteFileAtomically.
bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace qv
