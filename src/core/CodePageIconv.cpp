// Code page conversion through iconv (glibc). A Windows build converts with the system's own
// code page functions behind the same header.
#include "core/CodePage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <utility>

namespace qv {

namespace {

struct CodePageName {
    int number;
    const char* charset;
};

constexpr std::array kCodePages{
    CodePageName{874, "CP874"},         CodePageName{932, "CP932"},
    CodePageName{936, "CP936"},         CodePageName{949, "CP949"},
    CodePageName{950, "CP950"},         CodePageName{1250, "CP1250"},
    CodePageName{1251, "CP1251"},       CodePageName{1252, "CP1252"},
    CodePageName{1253, "CP1253"},       CodePageName{1254, "CP1254"},
    CodePageName{1255, "CP1255"},       CodePageName{1256, "CP1256"},
    CodePageName{1257, "CP1257"},       CodePageName{20932, "EUC-JP-MS"},
    CodePageName{28591, "ISO-8859-1"},  CodePageName{28592, "ISO-8859-2"},
    CodePageName{28593, "ISO-8859-3"},  CodePageName{28594, "ISO-8859-4"},
    CodePageName{28595, "ISO-8859-5"},  CodePageName{28596, "ISO-8859-6"},
    CodePageName{28597, "ISO-8859-7"},  CodePageName{28598, "ISO-8859-8"},
    CodePageName{28599, "ISO-8859-9"},  CodePageName{28603, "ISO-8859-13"},
    CodePageName{28605, "ISO-8859-15"}, CodePageName{CodePage::Utf8, "UTF-8"},
};

// The locale's charset. A plain ASCII locale is what an unset LANG gives; Qt treats the system
// encoding as UTF-8 then, and so do we, rather than turn every accented letter into U+FFFD.
QByteArray SystemCharset() {
    QByteArray name = nl_langinfo(CODESET);
    if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") {
        return QByteArrayLiteral("UTF-8");
    }
    return name;
}

bool IsUtf8Name(const QByteArray& charset) {
    return charset.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
           charset.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; on an input sequence it cannot convert it appends `substitute` and skips
    // `skip(remaining input)` bytes.
    template <typename Skip>
    QByteArray convert(QByteArrayView in, QByteArrayView substitute, Skip skip) {
        QByteArray out;
        out.resize(in.size() + in.size() / 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = size_t(in.size());
        size_t used = 0;
        auto grow = [&] {
            out.resize(out.size() * 2 + 16);
        };
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = size_t(out.size()) - used;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = size_t(dst - out.data());
            if (rc != size_t(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                grow();
                continue;
            }
            // EILSEQ (not convertible) or EINVAL (cut short at the end).
            while (size_t(out.size()) - used < size_t(substitute.size())) {
                grow();
            }
            std::copy(substitute.begin(), substitute.end(), out.data() + used);
            used += size_t(substitute.size());
            const size_t n = std::min(srcLeft, skip(QByteArrayView(src, qsizetype(srcLeft))));
            src += n;
            srcLeft -= n;
        }
        // Return a stateful encoding to its initial shift state.
        while (true) {
            char* dst = out.data() + used;
            size_t dstLeft = size_t(out.size()) - used;
            const size_t rc = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            used = size_t(dst - out.data());
            if (rc == size_t(-1) && errno == E2BIG) {
                grow();
                continue;
            }
            break;
        }
        out.resize(qsizetype(used));
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts `bytes` (at least 1).
size_t Utf8SequenceLength(QByteArrayView bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, size_t(bytes.size()));
}

} // namespace

QByteArray CodePageCharset(int codePage) {
    if (codePage == CodePage::SystemAnsi) {
        return SystemCharset();
    }
    for (const auto& entry : kCodePages) {
        if (entry.number == codePage) {
            return entry.charset;
        }
    }
    return {};
}

bool IsSupportedCodePage(int codePage) {
    return !CodePageCharset(codePage).isEmpty();
}

QByteArray EncodeCodePage(QStringView text, int codePage) {
    const QByteArray charset = CodePageCharset(codePage);
    const QByteArray utf8 = text.toUtf8();
    if (charset.isEmpty() || IsUtf8Name(charset)) {
        return utf8;
    }
    Converter converter(charset.constData(), "UTF-8");
    if (!converter.valid()) {
        return utf8;
    }
    return converter.convert(utf8, "?", Utf8SequenceLength);
}

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
    const QByteArray charset = CodePageCharset(codePage);
    if (charset.isEmpty() || IsUtf8Name(charset)) {
        return QString::fromUtf8(bytes);
    }
    Converter converter("UTF-8", charset.constData());
    if (!converter.valid()) {
        return QString::fromUtf8(bytes);
    }
    return QString::fromUtf8(
        converter.convert(bytes, "\xEF\xBF\xBD", [](QByteArrayView) { return size_t(1); }));
}

bool SurvivesCodePage(QStringView text, int codePage) {
    return DecodeCodePage(EncodeCodePage(text, codePage), codePage) == text;
}

} // namespace qv
