#include "core/CellEscapes.h"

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

TEST(LineBreakToken, ReplacesOnlyCrLfPairs) {
    EXPECT_EQ(EscapeLineBreaks(u"a\r\nb\rc\nd"_s), u"a%CRLF%b\rc\nd"_s);
    EXPECT_EQ(UnescapeLineBreaks(u"a%crlf%b%CRLF%"_s), u"a\r\nb\r\n"_s);
    EXPECT_EQ(UnescapeLineBreaks(u"a%crlf%b%CRLF%"_s, Qt::CaseSensitive), u"a%crlf%b\r\n"_s);
    const QString note = u"first\r\nsecond\r\n\r\nthird"_s;
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(note)), note);
}

} // namespace
} // namespace qv
