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
    // 0x81 is unassigned in 1252; a lead byte cut short at the end of a Shift-JIS text.
    EXPECT_EQ(DecodeCodePage("a\x81z", 1252), u"a\uFFFDz"_s);
    EXPECT_EQ(DecodeCodePage("a\x93", 932), u"a\uFFFD"_s);
    EXPECT_EQ(DecodeCodePage("", 932), QString());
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
