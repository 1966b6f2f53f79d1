// SplitDelimited and the cell escapes on arbitrary text. The first byte picks the delimiter and
// the escape character; the rest is the line (UTF-16 code units, so every character appears).
#include "core/CellEscapes.h"
#include "core/TextHelpers.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const char16_t* const delimiters[] = {u"\t", u",", u";", u" ", u"", u"\"", u"::"};
    static const char16_t* const escapes[] = {u"", u"\\", u"\"", u"%"};
    const QStringView delimiter(delimiters[data[0] % std::size(delimiters)]);
    const QStringView escape(escapes[(data[0] / 8) % std::size(escapes)]);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1), qsizetype((size - 1) / 2));

    const QStringList fields = qv::SplitDelimited(text, delimiter, escape);
    // The fields never hold more than the line did, apart from restored escapes.
    qsizetype total = 0;
    for (const QString& f : fields) {
        total += f.size();
    }
    if (escape.isEmpty() && total > text.size()) {
        std::abort();
    }

    // A text without "%" survives escaping; unescaping never grows a text.
    if (!text.contains(u'%') && qv::UnescapeCellText(qv::EscapeCellText(text)) != text) {
        std::abort();
    }
    if (qv::UnescapeCellText(text).size() > text.size()) {
        std::abort();
    }
    if (qv::UnescapeLineBreaks(qv::EscapeLineBreaks(text)).size() < text.size() &&
        !text.contains(u'%')) {
        std::abort();
    }
    (void)qv::ReplaceText(text, text.left(3), text.right(2));
    return 0;
}
