#include "loadfile/Scramble.h"

#include "core/Settings.h"

#include <QByteArray>
#include <QSettings>
#include <vector>

namespace qv {

namespace {

constexpr ScrambleKeys kDefaultFileKeys{173, 41};
constexpr ScrambleKeys kDefaultProtectionKeys{94, 227};

inline unsigned Mask(const ScrambleKeys& keys, qsizetype i) {
    const auto n = static_cast<unsigned>(i);
    return ((static_cast<unsigned>(keys.a) + n) & 0xFFu) ^
           ((static_cast<unsigned>(keys.b) + n) & 0xFFu);
}

inline QChar SignExtended(unsigned byte) {
    return QChar(static_cast<char16_t>(byte >= 0x80 ? 0xFF00u | byte : byte));
}

int ReadKey(const QSettings& user, const QSettings& system, const QString& name, int fallback) {
    const QString key = QStringLiteral("Cipher/") + name;
    for (const QSettings* settings : {&user, &system}) {
        bool ok = false;
        const int value = settings->value(key).toInt(&ok);
        if (ok) {
            return value;
        }
    }
    return fallback;
}

} // namespace

CipherKeys CipherKeys::defaults() {
    return {kDefaultFileKeys, kDefaultProtectionKeys};
}

CipherKeys CipherKeys::fromSettings() {
    const auto user = OpenSettings(SettingsScope::User);
    const auto system = OpenSettings(SettingsScope::System);
    return fromSettings(*user, *system);
}

CipherKeys CipherKeys::fromSettings(const QSettings& user, const QSettings& system) {
    const CipherKeys d = defaults();
    return {{ReadKey(user, system, QStringLiteral("FileKeyA"), d.file.a),
             ReadKey(user, system, QStringLiteral("FileKeyB"), d.file.b)},
            {ReadKey(user, system, QStringLiteral("ProtectionKeyA"), d.protection.a),
             ReadKey(user, system, QStringLiteral("ProtectionKeyB"), d.protection.b)}};
}

QString ScrambleText(QStringView text, ScrambleKeys keys) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = SignExtended((text[i].unicode() & 0xFFu) ^ Mask(keys, i));
    }
    return out;
}

QString EncipherText(QStringView text, ScrambleKeys keys) {
    const QByteArray bytes = text.toUtf8();
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[i] = SignExtended((static_cast<unsigned char>(bytes[i])) ^ Mask(keys, i));
    }
    return out;
}

QByteArray EncipherUtf8(QByteArrayView utf8, ScrambleKeys keys, qsizetype position) {
    QByteArray out;
    out.reserve(utf8.size() * 2);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned byte = static_cast<unsigned char>(utf8[i]) ^ Mask(keys, position + i);
        if (byte < 0x80) {
            out.append(char(byte));
        } else {
            // U+FF80..U+FFFF in UTF-8: EF, then BE or BF, then 80..BF.
            out.append(char(0xEF));
            out.append(char(0xBC | (byte >> 6)));
            out.append(char(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

QString DecipherText(QStringView scrambled, ScrambleKeys keys) {
    std::vector<unsigned char> bytes(static_cast<size_t>(scrambled.size()));
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        bytes[size_t(i)] =
            static_cast<unsigned char>((scrambled[i].unicode() & 0xFFu) ^ Mask(keys, i));
    }
    return DecodeUtf8OrLatin1(bytes.data(), qsizetype(bytes.size()));
}

QString DecodeUtf8OrLatin1(const unsigned char* bytes, qsizetype size) {
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            out.append(QChar(char16_t(lead)));
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out.append(QChar(char16_t(lead))); // Latin-1
            ++i;
            continue;
        }
        if (code > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return out;
}

} // namespace qv
