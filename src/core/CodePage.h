#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qv {

// Text encodings named by Windows code page numbers, the numbers load files and the character-set
// option speak in. 0 stands for the system's ANSI code page (on Linux the locale's charset).
namespace CodePage {
inline constexpr int SystemAnsi = 0;
inline constexpr int Utf8 = 65001;
} // namespace CodePage

// Whether `codePage` is one this build can convert (the numbers of the character-set list,
// UTF-8 and the system code page).
bool IsSupportedCodePage(int codePage);

// The charset name behind a code page as the platform's converter knows it ("CP1252",
// "ISO-8859-15", "UTF-8", ...); empty for an unsupported number.
QByteArray CodePageCharset(int codePage);

// Encodes `text`; a character the code page cannot hold becomes "?", as Windows does.
QByteArray EncodeCodePage(QStringView text, int codePage);

// Decodes `bytes`. In a single-byte code page every byte has a character, so that text read and
// written again gives the same bytes: a byte the code page leaves undefined becomes, in 0x80-0x9F,
// the C1 control of that number (0x81 of Windows-1252 is U+0081), otherwise the private-use
// character U+F700 + byte; EncodeCodePage turns these back into their bytes. In a multi-byte code
// page a byte sequence that is not valid becomes U+FFFD.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

// Whether `text` comes back unchanged after encoding in `codePage` and decoding again.
bool SurvivesCodePage(QStringView text, int codePage);

} // namespace qv
