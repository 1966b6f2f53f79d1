#include "core/CodePage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(CodePage, EveryListedCodePageIsSupported) {
    for (int cp :
         {874,   932,   936,   949,   950,   1250,  1251,  1252,           1253,
          1254,  1255,  1256,  1257,  20932, 28591, 28592, 28593,          28594,
          28595, 28596, 28597, 28598, 28599, 28603, 28605, CodePage::Utf8, CodePage::SystemAnsi}) {
        EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
        // ASCII is the same in every one of them.
        EXPECT_EQ(EncodeCodePage(u"Order 42, qty=7"_s, cp), QByteArray("Order 42, qty=7")) << cp;
    }
    EXPECT_FALSE(IsSupportedCodePage(12345));
}

struct Sample {
    int codePage;
    QString text;
    QByteArray bytes;
};

TEST(CodePage, EncodesAndDecodesKnownBytes) {
    const Sample samples[] = {
        {1252, u"café €"_s, "caf\xE9 \x80"},
        {28591, u"café"_s, "caf\xE9"},
        {28605, u"€"_s, "\xA4"},
        {1251, u"Ж"_s, "\xC6"},
        {1253, u"Ω"_s, "\xD9"},
        {932, u"日本"_s, "\x93\xFA\x96\x7B"},
        {20932, u"日本"_s, "\xC6\xFC\xCB\xDC"},
        {936, u"中文"_s, "\xD6\xD0\xCE\xC4"},
        {949, u"한"_s, "\xC7\xD1"},
        {950, u"中"_s, "\xA4\xA4"},
        {874, u"ก"_s, "\xA1"},
        {CodePage::Utf8, u"é"_s, "\xC3\xA9"},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(EncodeCodePage(s.text, s.codePage), s.bytes) << s.codePage;
        EXPECT_EQ(DecodeCodePage(s.bytes, s.codePage), s.text) << s.codePage;
        EXPECT_TRUE(SurvivesCodePage(s.text, s.codePage)) << s.codePage;
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(EncodeCodePage(u"a€日b"_s, 28591), QByteArray("a??b"));
    EXPECT_EQ(EncodeCodePage(u"😀"_s, 1252), QByteArray("?")); // one mark per character
    EXPECT_FALSE(SurvivesCodePage(u"naïve 日本"_s, 1252));
    EXPECT_TRUE(SurvivesCodePage(u"naïve"_s, 1252));
    EXPECT_TRUE(SurvivesCodePage(u"naïve 日本 😀"_s, CodePage::Utf8));
}

TEST(CodePage, InvalidBytesDecodeAsReplacementCharacters) {
    // 0xFF is no byte of Shift-JIS; a lead byte cut short at the end of a Shift-JIS text. (A
    // single-byte code page has a character for every byte: see below.)
    EXPECT_EQ(DecodeCodePage("a\xFFz", 932), u"a\uFFFDz"_s);
    EXPECT_EQ(DecodeCodePage("a\x93", 932), u"a\uFFFD"_s);
    EXPECT_EQ(DecodeCodePage("", 932), QString());
}

// Every byte of a single-byte code page reads as a character of its own and is written back as
// that byte, the bytes the code page leaves undefined included.
TEST(CodePage, EveryByteOfASingleByteCodePageSurvives) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all += char(b);
    }
    for (int cp : {874,   1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  28591,
                   28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603, 28605}) {
        QString text;
        for (int b = 0; b < 256; ++b) {
            const QString one = DecodeCodePage(all.mid(b, 1), cp);
            ASSERT_EQ(one.size(), 1) << cp << " byte " << b;
            EXPECT_NE(one, u"\uFFFD"_s) << cp << " byte " << b;
            EXPECT_FALSE(text.contains(one)) << cp << " byte " << b << " shares its character";
            EXPECT_EQ(EncodeCodePage(one, cp), all.mid(b, 1)) << cp << " byte " << b;
            text += one;
        }
        EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, cp), cp), all) << cp;
    }
}

struct UndefinedByte {
    int codePage;
    QByteArray bytes;
    QString text;
};

TEST(CodePage, UndefinedBytesStandForControlOrPrivateUseCharacters) {
    const UndefinedByte cases[] = {
        // The five holes of Windows-1252 are the C1 controls of the same numbers.
        {1252, "a\x81\x8D\x8F\x90\x9Dz", u"a\u0081\u008D\u008F\u0090\u009Dz"_s},
        {1250, "\x83\x98", u"\u0083\u0098"_s},
        {1251, "\x98", u"\u0098"_s},
        {874, "\x81\xDB\xFF", u"\u0081\uF7DB\uF7FF"_s},
        {1253, "\xAA\xD2", u"\uF7AA\uF7D2"_s},
        {1257, "\xA1", u"\uF7A1"_s},
        {28593, "\xA5", u"\uF7A5"_s},
        {28598, "\xBF", u"\uF7BF"_s},
        // Hebrew points still combine with their letters; a hole between letters keeps its place.
        {1255, "\xE0\xC7", u"\uFB2E"_s},
        {1255, "\xE0\xCA\xE1", u"\u05D0\uF7CA\u05D1"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.text) << c.codePage;
        EXPECT_EQ(EncodeCodePage(c.text, c.codePage), c.bytes) << c.codePage;
        EXPECT_TRUE(SurvivesCodePage(c.text, c.codePage)) << c.codePage;
    }
    // A control or private-use character that stands for no byte of the code page is still one
    // it cannot hold.
    EXPECT_EQ(EncodeCodePage(u"\u0080\u0082\uF7AA"_s, 1252), QByteArray("???"));
    EXPECT_FALSE(SurvivesCodePage(u"\uF781"_s, 1252));
    // Multi-byte code pages are left as they were.
    EXPECT_EQ(EncodeCodePage(u"\u0081"_s, 932), QByteArray("?"));
}

TEST(CodePage, LargeTextsConvertWhole) {
    QString text;
    for (int i = 0; i < 20000; ++i) {
        text += u"日本語テキスト"_s;
    }
    const QByteArray bytes = EncodeCodePage(text, 932);
    EXPECT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(DecodeCodePage(bytes, 932), text);
}

} // namespace
} // namespace qv
