#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QSettings;

namespace qv {

// A scrambler key pair; only the low 8 bits of each number take part.
struct ScrambleKeys {
    int a = 0;
    int b = 0;
    friend bool operator==(const ScrambleKeys&, const ScrambleKeys&) = default;
};

// The two key pairs: one for enciphered load files, one for the "Protection=" value. Writer and
// reader must use the same pairs, so they are settings (group "Cipher") with fixed defaults.
struct CipherKeys {
    ScrambleKeys file;
    ScrambleKeys protection;

    static CipherKeys defaults();
    // The user's settings first, then the machine's, then the defaults.
    static CipherKeys fromSettings();
    static CipherKeys fromSettings(const QSettings& user, const QSettings& system);
};

// The character scrambler: for each position i from 0 the low 8 bits of the character are
// combined by exclusive-or with the low 8 bits of a + i and of b + i, and the 8-bit result is
// stored sign-extended to 16 bits (0x80..0xFF become U+FF80..U+FFFF). The same call scrambles
// and unscrambles. Characters above U+007F lose their high byte.
QString ScrambleText(QStringView text, ScrambleKeys keys);

// Scrambles `text` so that every character comes back: the text is carried as UTF-8 bytes
// through the scrambler. For a text of characters up to U+007F the result is exactly
// ScrambleText's.
QString EncipherText(QStringView text, ScrambleKeys keys);

// EncipherText on a text given as UTF-8, answering the enciphered text as UTF-8: each byte is
// scrambled and written as the UTF-8 of its (sign-extended) character. `position` is where the
// bytes stand in the whole text, so that a text can be enciphered piece by piece.
QByteArray EncipherUtf8(QByteArrayView utf8, ScrambleKeys keys, qsizetype position = 0);

// Undoes EncipherText. Bytes that do not form valid UTF-8 are read as Latin-1, which also
// brings back the Latin-1 characters of texts scrambled by the plain scheme.
QString DecipherText(QStringView scrambled, ScrambleKeys keys);

// Decodes UTF-8, taking each byte that is not part of a valid sequence as a Latin-1 character.
QString DecodeUtf8OrLatin1(const unsigned char* bytes, qsizetype size);

} // namespace qv
