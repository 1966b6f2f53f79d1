#include "loadfile/Scramble.h"

#include "core/Settings.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

constexpr ScrambleKeys kKeys{0x1234, 0x0F0};

TEST(ScrambleText, FollowsTheByteFormula) {
    // position i: low byte ^ ((a + i) & 0xFF) ^ ((b + i) & 0xFF), sign-extended.
    const ScrambleKeys keys{1, 2};
    const QString out = ScrambleText(u"A"_s, keys);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].unicode(), char16_t(0x41 ^ 1 ^ 2));
    // Only the low 8 bits of the keys count.
    EXPECT_EQ(ScrambleText(u"hello"_s, {0x101, 0x202}), ScrambleText(u"hello"_s, keys));
    // A result from 0x80 to 0xFF is stored as U+FF80..U+FFFF.
    const QString high = ScrambleText(QString(QChar(u'\x7F')), {0x80, 0});
    EXPECT_EQ(high[0].unicode(), char16_t(0xFFFF));
}

TEST(ScrambleText, AsciiComesBackAndOtherCharactersLoseTheirHighByte) {
    const QString ascii = u"abc :1:0:1 \r\n\t~"_s;
    EXPECT_EQ(ScrambleText(ScrambleText(ascii, kKeys), kKeys), ascii);
    EXPECT_EQ(ScrambleText(ScrambleText(u"abc"_s, kKeys), kKeys), u"abc"_s);
    EXPECT_EQ(ScrambleText(ScrambleText(u"é"_s, kKeys), kKeys), QString(QChar(u'\uFFE9')));
}

TEST(EncipherText, AsciiTextIsExactlyThePlainScheme) {
    const QString ascii = u"Quorvane 5 Data\r\nCommand\t{TAB}\r\n"_s;
    EXPECT_EQ(EncipherText(ascii, kKeys), ScrambleText(ascii, kKeys));
}

TEST(EncipherText, EveryCharacterComesBack) {
    const QString texts[] = {u"Müller, Grüße aus Köln — 5 €"_s,
                             u"Ærøskøbing ß é"_s,
                             u"日本語の顧客名"_s,
                             u"emoji 😀 and 𝄞"_s,
                             QString(),
                             u"mixed\r\n\x01\x7F\xC3\x80"_s};
    for (const QString& text : texts) {
        const QString scrambled = EncipherText(text, kKeys);
        for (const QChar c : scrambled) {
            EXPECT_TRUE(c.unicode() < 0x80 || c.unicode() >= 0xFF80);
        }
        EXPECT_EQ(DecipherText(scrambled, kKeys), text) << text.toStdString();
    }
}

TEST(EncipherUtf8, GivesTheUtf8OfTheEncipheredText) {
    for (const QString& text : {u"plain ascii"_s, u"Grüße 日本 😀 \r\n"_s, QString()}) {
        EXPECT_EQ(EncipherUtf8(text.toUtf8(), kKeys), EncipherText(text, kKeys).toUtf8());
    }
}

TEST(EncipherUtf8, PiecesGiveTheBytesOfTheWhole) {
    // Over 256 bytes, so that the key positions wrap inside the text.
    QByteArray utf8;
    for (int i = 0; i < 40; ++i) {
        utf8 += u"Grüße 日本 😀 \r\n"_s.toUtf8();
    }
    const QByteArray whole = EncipherUtf8(utf8, kKeys);
    for (const qsizetype piece : {1, 7, 255, 256, 300}) {
        QByteArray pieces;
        for (qsizetype at = 0; at < utf8.size(); at += piece) {
            pieces += EncipherUtf8(
                QByteArrayView(utf8).sliced(at, std::min(piece, utf8.size() - at)), kKeys, at);
        }
        EXPECT_EQ(pieces, whole) << piece;
    }
}

TEST(DecipherText, ReadsThePlainSchemesLatin1Characters) {
    // A text scrambled by the plain scheme keeps the low byte of each character, which is the
    // character itself for Latin-1; reading it back gives the character again.
    const QString latin1 = u"Crème brûlée à 5"_s;
    EXPECT_EQ(DecipherText(ScrambleText(latin1, kKeys), kKeys), latin1);
}

TEST(DecodeUtf8OrLatin1, TakesInvalidBytesAsLatin1) {
    const unsigned char bytes[] = {'a',  0xC3, 0xA9, 0xE9, 'b',  0xF0, 0x9F, 0x98,
                                   0x80, 0xC0, 0x80, 0xED, 0xA0, 0x80, 0xE2, 0x82};
    EXPECT_EQ(DecodeUtf8OrLatin1(bytes, qsizetype(sizeof bytes)),
              u"aééb😀\u00C0\u0080\u00ED\u00A0\u0080\u00E2\u0082"_s);
}

TEST(CipherKeys, SettingsOverrideTheDefaults) {
    auto user = OpenSettings(SettingsScope::User);
    auto system = OpenSettings(SettingsScope::System);
    user->clear();
    system->clear();
    EXPECT_EQ(CipherKeys::fromSettings(*user, *system).file, CipherKeys::defaults().file);
    system->setValue(u"Cipher/FileKeyA"_s, 7);
    user->setValue(u"Cipher/ProtectionKeyB"_s, 9);
    system->setValue(u"Cipher/ProtectionKeyB"_s, 11);
    const CipherKeys keys = CipherKeys::fromSettings(*user, *system);
    EXPECT_EQ(keys.file.a, 7);
    EXPECT_EQ(keys.file.b, CipherKeys::defaults().file.b);
    EXPECT_EQ(keys.protection.b, 9);
    user->clear();
    system->clear();
}

} // namespace
} // namespace qv
