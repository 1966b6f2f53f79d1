#include "core/CellEscapes.h"

#include "core/TextFile.h"
#include "core/TextHelpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(CellEscapes, EscapesCarriageReturnThenLineFeedThenTab) {
    EXPECT_EQ(EscapeCellText(u"a\r\nb\tc"_s), u"a%CR%%LF%b%TB%c"_s);
    EXPECT_EQ(EscapeCellText(u"100%"_s), u"100%"_s); // the percent sign is never escaped
    EXPECT_EQ(EscapeCellText(QString()), QString());
}

TEST(CellEscapes, UnescapesTokensInAnyCase) {
    EXPECT_EQ(UnescapeCellText(u"a%cr%%Lf%b%tB%c"_s), u"a\r\nb\tc"_s);
    EXPECT_EQ(UnescapeCellText(u"50% off"_s), u"50% off"_s);
    // "%CR%" is undone first, so "%CR%LF%" leaves "\rLF%".
    EXPECT_EQ(UnescapeCellText(u"%CR%LF%"_s), u"\rLF%"_s);
}

TEST(CellEscapes, LiteralTokenInADataLineComesBackAsATab) {
    // A cell that holds the literal text "%TB%" is written as is and read back as a tab.
    const QString cell = u"%TB%"_s;
    const QString dataLine = u"1\t"_s + EscapeCellText(cell) + u"\tx"_s;
    const QStringList fields = SplitDelimited(dataLine, u"\t");
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(UnescapeCellText(fields[1]), u"\t"_s);
}

TEST(CellEscapes, EveryControlCharacterSurvivesAFieldRoundTrip) {
    const QString cells[] = {u"line1\r\nline2"_s, u"\t\t"_s, u"\n"_s, u"\r"_s,
                             u"plain"_s,          u"a\"b"_s};
    QStringList escaped;
    for (const QString& cell : cells) {
        escaped << EscapeCellText(cell);
    }
    const QStringList fields = SplitDelimited(escaped.join(u'\t'), u"\t");
    ASSERT_EQ(fields.size(), qsizetype(std::size(cells)));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(UnescapeCellText(fields[i]), cells[i]);
    }
}

// Every line break a user can type into a notes or comment box travels as one token and comes
// back as a CR LF pair: none may stay raw and end the file line that holds the text.
TEST(LineBreakToken, EveryLineBreakTravelsAsTheToken) {
    struct Case {
        const char* what;
        QString text;
        QString escaped;
        QString back;
    } const cases[] = {
        {"CR LF", u"a\r\nb"_s, u"a%CRLF%b"_s, u"a\r\nb"_s},
        {"LF", u"a\nb"_s, u"a%CRLF%b"_s, u"a\r\nb"_s},
        {"CR alone", u"a\rb"_s, u"a%CRLF%b"_s, u"a\r\nb"_s},
        {"paragraph separator", u"a\u2029b"_s, u"a%CRLF%b"_s, u"a\r\nb"_s},
        {"line separator", u"a\u2028b"_s, u"a%CRLF%b"_s, u"a\r\nb"_s},
        {"mixed", u"a\r\nb\rc\nd"_s, u"a%CRLF%b%CRLF%c%CRLF%d"_s, u"a\r\nb\r\nc\r\nd"_s},
        {"LF CR is two breaks", u"a\n\rb"_s, u"a%CRLF%%CRLF%b"_s, u"a\r\n\r\nb"_s},
        {"at both ends", u"\nmid\n"_s, u"%CRLF%mid%CRLF%"_s, u"\r\nmid\r\n"_s},
        {"empty lines", u"first\r\nsecond\r\n\r\nthird"_s, u"first%CRLF%second%CRLF%%CRLF%third"_s,
         u"first\r\nsecond\r\n\r\nthird"_s},
        {"no break", u"plain 100%"_s, u"plain 100%"_s, u"plain 100%"_s},
        {"empty", QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        const QString escaped = EscapeLineBreaks(c.text);
        EXPECT_EQ(escaped, c.escaped) << c.what;
        EXPECT_EQ(SplitTextLines(escaped).size(), escaped.isEmpty() ? 0 : 1) << c.what;
        EXPECT_EQ(UnescapeLineBreaks(escaped), c.back) << c.what;
        // Read back and written again: the same token text.
        EXPECT_EQ(EscapeLineBreaks(UnescapeLineBreaks(escaped)), escaped) << c.what;
    }
}

TEST(LineBreakToken, UnescapesInAnyCaseUnlessAskedForUpperCase) {
    EXPECT_EQ(UnescapeLineBreaks(u"a%crlf%b%CRLF%"_s), u"a\r\nb\r\n"_s);
    EXPECT_EQ(UnescapeLineBreaks(u"a%crlf%b%CRLF%"_s, Qt::CaseSensitive), u"a%crlf%b\r\n"_s);
}

} // namespace
} // namespace qv
