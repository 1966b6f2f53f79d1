// The text file reader on arbitrary bytes: decoding by byte-order mark or code page, the zero
// character, line splitting; then the enciphered-text reader on the decoded text.
#include "core/CodePage.h"
#include "core/TextFile.h"
#include "loadfile/Scramble.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = qv::DecodeTextFile(bytes);
    if (text.contains(QChar(u'\0'))) {
        std::abort(); // a zero character ends the text
    }
    const QStringList lines = qv::SplitTextLines(text);
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n')) {
            std::abort();
        }
    }
    // Only texts that UTF-8 can hold (no lone surrogates) must come back from what we write.
    const bool utf8Safe = QString::fromUtf8(text.toUtf8()) == text;
    if (utf8Safe &&
        qv::SplitTextLines(qv::DecodeTextFile(qv::EncodeTextFileLines(lines))) != lines) {
        std::abort();
    }
    const qv::ScrambleKeys keys{size > 0 ? data[0] : 0, 77};
    if (utf8Safe && qv::DecipherText(qv::EncipherText(text, keys), keys) != text) {
        std::abort();
    }
    for (int cp : {1252, 932, 20932, 950}) {
        (void)qv::DecodeCodePage(bytes, cp);
        (void)qv::EncodeCodePage(text, cp);
    }
    return 0;
}
