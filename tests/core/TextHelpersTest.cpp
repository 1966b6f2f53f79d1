#include "core/TextHelpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct ReplaceCase {
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    const char16_t* expected;
};

TEST(ReplaceText, ReplacesEveryOccurrenceIgnoringCaseWithoutRescanning) {
    const ReplaceCase cases[] = {
        {u"a%tb%b%TB%c", u"%TB%", u"\t", u"a\tb\tc"},
        {u"%Cr%%lF%", u"%CR%", u"\r", u"\r%lF%"},
        {u"aaa", u"a", u"aa", u"aaaaaa"}, // inserted text is never scanned again
        {u"abab", u"ab", u"", u""},
        {u"xyz", u"", u"Q", u"xyz"}, // empty pattern changes nothing
        {u"", u"a", u"b", u""},
        {u"ab", u"abc", u"x", u"ab"},        // pattern longer than the text
        {u"ÉTÉ été", u"été", u"x", u"x x"},  // non-ASCII letters match across case
        {u"Straße", u"SS", u"x", u"Straße"}, // "ß" is one character, not "SS"
        {u"%escesc%", u"%ESCESC%", u"\\\\", u"\\\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceText(QString::fromUtf16(c.text), QStringView(c.pattern),
                              QStringView(c.replacement)),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(UpperText, KeepsLengthAndMapsSimply) {
    EXPECT_EQ(UpperText(u"abc-é-ß"), QStringLiteral("ABC-É-ß"));
    EXPECT_EQ(UpperText(u"😀x").size(), 3);
}

struct SplitCase {
    const char16_t* text;
    const char16_t* delimiter;
    const char16_t* escape;
    QStringList expected;
};

TEST(SplitDelimited, SplitsFieldsAsTheFileFormatsNeed) {
    const SplitCase cases[] = {
        // The defining examples.
        {u"", u",", u"", {}},
        {u"a,,b", u",", u"", {u"a"_s, u""_s, u"b"_s}},
        {u"a,", u",", u"", {u"a"_s, u""_s}},
        {u"\"x,y\",z", u",", u"", {u"x,y"_s, u"z"_s}},
        {u"\"a\"\"b\",c", u",", u"", {u"a\"\"b"_s, u"c"_s}}, // quotes are not undoubled
        // Plain fields and tabs.
        {u"a\tb\tc", u"\t", u"", {u"a"_s, u"b"_s, u"c"_s}},
        {u"\t", u"\t", u"", {u""_s, u""_s}},
        {u"abc", u",", u"", {u"abc"_s}},
        // Quoted last field: the closing quote is dropped; without one the rest is the field.
        {u"a,\"b c\"", u",", u"", {u"a"_s, u"b c"_s}},
        {u"\"open", u",", u"", {u"open"_s}},
        {u"\"", u",", u"", {u""_s}},
        // A quoted field ended by quote and delimiter with nothing after it ends the line.
        {u"\"a\",", u",", u"", {u"a"_s}},
        // A quote inside an unquoted field is just a character.
        {u"a\"b,c", u",", u"", {u"a\"b"_s, u"c"_s}},
        // No delimiter: the line is one field.
        {u"a,b", u"", u"", {u"a,b"_s}},
        {u"", u"", u"", {}},
        // An escape character keeps an escaped quote from ending a quoted field.
        {u"\"a\\\",b\",c", u",", u"\\", {u"a\\\",b"_s, u"c"_s}},
        {u"\"a\\\\\",c", u",", u"\\", {u"a\\\\"_s, u"c"_s}},
        {u"x\\\"y,z", u",", u"\\", {u"x\\\"y"_s, u"z"_s}},
        // A multi-character delimiter is taken as a whole.
        {u"a::b::c", u"::", u"", {u"a"_s, u"b"_s, u"c"_s}},
        {u"1:1:0", u":", u"", {u"1"_s, u"1"_s, u"0"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitDelimited(QString::fromUtf16(c.text), QStringView(c.delimiter),
                                 QStringView(c.escape)),
                  c.expected)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(SplitDelimited, AppendsToWhatTheListHolds) {
    QStringList fields{u"0"_s};
    SplitDelimited(u"a,b"_s, u",", {}, fields);
    EXPECT_EQ(fields, (QStringList{u"0"_s, u"a"_s, u"b"_s}));
}

// Which fields stood in quotes: a quoted "*" is told from a bare one.
TEST(SplitDelimited, TellsWhichFieldsWereQuoted) {
    QStringList fields{u"0"_s};
    QList<bool> quoted{true};
    SplitDelimited(u"*\t\"*\"\t\"\"a\"\t\tb\t\"\""_s, u"\t", {}, fields, &quoted);
    EXPECT_EQ(fields,
              (QStringList{u"0"_s, u"*"_s, u"*"_s, u"\"a"_s, QString(), u"b"_s, QString()}));
    EXPECT_EQ(quoted, (QList<bool>{true, false, true, true, false, false, true}));
}

} // namespace
} // namespace qv
