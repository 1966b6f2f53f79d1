#include "forms/RecordedText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(RecordedText, EscapesAndUnescapes) {
    struct Case {
        QString cell;
        QString recorded;
    } const cases[] = {
        {u"plain"_s, u"plain"_s},
        {u"a\\b"_s, u"a\\\\b"_s},
        {u"say \"hi\""_s, u"say \\\"hi\\\""_s},
        {u"a\tb"_s, u"a\\tb"_s},
        {u"line1\r\nline2"_s, u"line1\\nline2"_s},
        {u"\\n"_s, u"\\\\n"_s}, // a backslash before n stays a backslash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeRecordedText(c.cell), c.recorded) << c.cell.toStdString();
        EXPECT_EQ(UnescapeRecordedText(c.recorded), c.cell) << c.recorded.toStdString();
    }
    // Upper-case letters escape too; other characters after a backslash are copied.
    EXPECT_EQ(UnescapeRecordedText(u"a\\Nb\\Tc"_s), u"a\r\nb\tc"_s);
    EXPECT_EQ(UnescapeRecordedText(u"a\\xb\\"_s), u"a\\xb\\"_s);
    // A word holding a, two backslashes, n, b is a, backslash, n, b; one backslash a line break.
    EXPECT_EQ(UnescapeRecordedText(u"a\\\\nb"_s), u"a\\nb"_s);
    EXPECT_EQ(UnescapeRecordedText(u"a\\nb"_s), u"a\r\nb"_s);
}

TEST(RecordedText, SplitsWordsWithQuotesAndEscapes) {
    struct Case {
        QString line;
        QStringList words;
    } const cases[] = {
        {u""_s, {}},
        {u"KEY Next_item"_s, {u"KEY"_s, u"Next_item"_s}},
        {u"VALUE F B I 1 \"two words\""_s,
         {u"VALUE"_s, u"F"_s, u"B"_s, u"I"_s, u"1"_s, u"two words"_s}},
        {u"A  B"_s, {u"A"_s, u""_s, u"B"_s}},
        {u"A B "_s, {u"A"_s, u"B"_s, u""_s}},
        {u"A \"open to the end"_s, {u"A"_s, u"open to the end"_s}},
        {u"A \"x \\\" y\" B"_s, {u"A"_s, u"x \\\" y"_s, u"B"_s}},
        {u"A \"x\\\\\" B"_s, {u"A"_s, u"x\\\\"_s, u"B"_s}},
        {u"A \"ends in a backslash\\"_s, {u"A"_s, u"ends in a backslash\\"_s}},
        {u"\""_s, {u""_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitRecordedWords(c.line), c.words) << c.line.toStdString();
    }
    // Without escapes a quote after a backslash ends the word.
    EXPECT_EQ(SplitRecordedWords(u"A \"x \\\" y\""_s, false),
              (QStringList{u"A"_s, u"x \\"_s, u"y\""_s}));
}

TEST(RecordedText, ItemTitles) {
    EXPECT_EQ(RecordedItemTitle(u"PO_NUMBER_MIR"), u"po number"_s);
    EXPECT_EQ(RecordedItemTitle(u"ITEM_NUMBER"), u"item number"_s);
    EXPECT_EQ(RecordedItemTitle(u"_MIRROR_"), u"ror"_s);
}

TEST(RecordedText, ClassifiesLines) {
    const QStringList clickFields{u"HOLD_FLAG.INV.AP"_s};
    struct Case {
        QString line;
        bool editable;
        QStringList values;
        QString title;
    } const cases[] = {
        {u"VALUE PO HDR PO_NUMBER_MIR 1 \"a\\\\nb\""_s, true, {u"a\\nb"_s}, u"po number"_s},
        {u"VALUE PO HDR COMMENTS 1 \"a\\nb\""_s, true, {u"a\r\nb"_s}, u"comments"_s},
        {u"LOV \"SANTA CLARA\""_s, true, {u"SANTA CLARA"_s}, u"LOV"_s},
        {u"LOV \"SANTA CLARA\" 3000"_s, true, {u"\"SANTA CLARA\" \"3000\""_s}, u"LOV"_s},
        {u"LOV"_s, true, {u""_s}, u"LOV"_s},
        {u"USER_EXIT LOV Supplier \"Office Depot\" OD-1"_s,
         true,
         {u"\"Office Depot\" \"OD-1\""_s},
         u"Supplier Flexfield"_s},
        {u"USER_EXIT FLEX UPDATE ACCT x \"01-110\""_s, true, {u"01-110"_s}, u"Flexfield ACCT"_s},
        {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department"_s,
         true,
         {u"01"_s, u"110"_s},
         u""_s},
        {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\""_s, true, {u"01"_s}, u""_s},
        {u"CLICK PO LINES TAXABLE_FLAG 1 Y"_s, true, {u"Y"_s}, u"taxable flag"_s},
        {u"CLICK PO LINES TAXABLE_FLAG 1 MOUSE"_s, false, {}, u""_s},
        {u"CLICK PO TOOLBAR SAVE 1 Y"_s, false, {}, u""_s},
        {u"CLICK PO CTRL SAVE 1 Y"_s, false, {}, u""_s},
        {u"CLICK PO CALENDAR OK 1 Y"_s, false, {}, u""_s},
        {u"CLICK FNDSCSGN NAVIGATOR OPEN 1 Y"_s, false, {}, u""_s},
        {u"CLICK AP INV HOLD_FLAG 1"_s, true, {u"Click"_s}, u"Click:HOLD FLAG"_s},
        {u"CLICK AP INV OTHER_FLAG 1"_s, false, {}, u""_s},
        {u"##CLICK AP INV HOLD_FLAG 1"_s, true, {u""_s}, u"Click Field"_s},
        {u"KEY Next_item"_s, false, {}, u""_s},
        {u"WINDOW PO HDR ACTIVATE 2"_s, false, {}, u""_s},
    };
    for (const auto& c : cases) {
        const RecordedLineRec rec = ClassifyRecordedLine(c.line, clickFields);
        EXPECT_EQ(rec.editable, c.editable) << c.line.toStdString();
        EXPECT_EQ(rec.values, c.values) << c.line.toStdString();
        EXPECT_EQ(rec.title, c.title) << c.line.toStdString();
    }
    const RecordedLineRec click = ClassifyRecordedLine(u"CLICK PO LINES TAXABLE_FLAG 1 Y"_s, {});
    EXPECT_EQ(click.dropListEntry, u"PO:LINES.TAXABLE_FLAG=Y"_s);
    EXPECT_EQ(click.field, u"PO:LINES.TAXABLE_FLAG"_s);
    EXPECT_TRUE(ClassifyRecordedLine(u"VALUE PO HDR X 1 \"v\""_s, {}).dropListEntry.isEmpty());
}

} // namespace
} // namespace qv
