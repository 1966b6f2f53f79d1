// Code page conversion through iconv (glibc). A Windows build converts with the system's own
// code page functions behind the same header.
#include "core/CodePage.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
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

// The bytes a single-byte code page leaves without a character (0x81 of Windows-1252, 0xAA of
// Windows-1253, ...) and the character that stands for each of them, so that a file holding one
// comes back byte for byte: a byte in 0x80-0x9F is the C1 control of the same number (as Windows
// itself decodes the five holes of 1252), any other a private-use character U+F700 + byte.
struct UndefinedBytes {
    std::array<char16_t, 256> charOf{}; // 0 for a byte the code page defines
    QHash<char16_t, char> byteOf;
};

// What iconv makes of one byte on its own.
enum class ByteMeaning { Character, Undefined, Longer };

ByteMeaning ProbeByte(iconv_t cd, char byte, char16_t& character) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {byte};
    char out[16];
    char* src = in;
    size_t srcLeft = 1;
    char* dst = out;
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        return errno == EINVAL ? ByteMeaning::Longer : ByteMeaning::Undefined;
    }
    // A code page that holds a character back to combine it with the next one gives it now.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    const QString text = QString::fromUtf8(out, dst - out);
    if (text.size() != 1) {
        return text.isEmpty() ? ByteMeaning::Undefined : ByteMeaning::Longer;
    }
    character = text.front().unicode();
    return ByteMeaning::Character;
}

// Probes all 256 bytes; nothing for a code page of longer sequences (or one whose undefined bytes
// cannot be given characters of their own).
std::unique_ptr<const UndefinedBytes> ProbeUndefinedBytes(const QByteArray& charset) {
    const iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return nullptr;
    }
    auto table = std::make_unique<UndefinedBytes>();
    QHash<char16_t, int> defined;
    std::array<bool, 256> undefined{};
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        char16_t c = 0;
        switch (ProbeByte(cd, char(b), c)) {
        case ByteMeaning::Character:
            defined.insert(c, b);
            break;
        case ByteMeaning::Undefined:
            undefined[b] = true;
            break;
        case ByteMeaning::Longer:
            singleByte = false;
            break;
        }
    }
    iconv_close(cd);
    if (!singleByte) {
        return nullptr;
    }
    for (int b = 0; b < 256; ++b) {
        if (!undefined[b]) {
            continue;
        }
        const auto c = char16_t(b >= 0x80 && b <= 0x9F ? b : 0xF700 + b);
        if (defined.contains(c)) {
            return nullptr;
        }
        table->charOf[b] = c;
        table->byteOf.insert(c, char(b));
    }
    return table;
}

// The undefined bytes of `charset`, probed once per charset; null for a multi-byte one.
const UndefinedBytes* UndefinedBytesOf(const QByteArray& charset) {
    static std::mutex mutex;
    static std::map<QByteArray, std::unique_ptr<const UndefinedBytes>> probed;
    const std::lock_guard lock(mutex);
    auto found = probed.find(charset);
    if (found == probed.end()) {
        found = probed.emplace(charset, ProbeUndefinedBytes(charset)).first;
    }
    return found->second.get();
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
    if (charset.isEmpty() || IsUtf8Name(charset)) {
        return text.toUtf8();
    }
    Converter converter(charset.constData(), "UTF-8");
    if (!converter.valid()) {
        return text.toUtf8();
    }
    const auto encode = [&](QStringView part) {
        return part.isEmpty() ? QByteArray()
                              : converter.convert(part.toUtf8(), "?", Utf8SequenceLength);
    };
    const UndefinedBytes* undefined = UndefinedBytesOf(charset);
    if (undefined == nullptr) {
        return encode(text);
    }
    // The characters that stand for undefined bytes go back to their bytes; the text between
    // them goes through iconv as a whole, as it would without them.
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = undefined->byteOf.constFind(text[i].unicode());
        if (byte == undefined->byteOf.cend()) {
            continue;
        }
        out += encode(text.sliced(from, i - from));
        out += *byte;
        from = i + 1;
    }
    out += encode(text.sliced(from));
    return out;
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
    const auto decode = [&](QByteArrayView part) {
        return part.isEmpty()
                   ? QString()
                   : QString::fromUtf8(converter.convert(part, "\xEF\xBF\xBD",
                                                         [](QByteArrayView) { return size_t(1); }));
    };
    const UndefinedBytes* undefined = UndefinedBytesOf(charset);
    if (undefined == nullptr) {
        return decode(bytes);
    }
    // In a single-byte code page every byte is a character of its own: the undefined ones become
    // their stand-ins, the runs between them are decoded as a whole.
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t c = undefined->charOf[static_cast<unsigned char>(bytes[i])];
        if (c == 0) {
            continue;
        }
        out += decode(bytes.sliced(from, i - from));
        out += QChar(c);
        from = i + 1;
    }
    out += decode(bytes.sliced(from));
    return out;
}

bool SurvivesCodePage(QStringView text, int codePage) {
    return DecodeCodePage(EncodeCodePage(text, codePage), codePage) == text;
}

} // namespace qv
