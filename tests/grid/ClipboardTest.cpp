#include "SheetTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Column;
using test::EventLog;
using test::FillRows;
using test::InvalidRows;
using test::MakeSheet;

TEST(Copy, QuotesOnlyCellsWithLineBreaks) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a\r\nb", u"say \"hi\""}, {u"c", u""}});
    sheet->SetSelection({1, 1}, {2, 2});
    const ClipboardText copied = sheet->Copy();
    EXPECT_EQ(copied.Plain, u"\"a\nb\"\tsay \"hi\"\r\nc\t\r\n"_s);
    EXPECT_TRUE(copied.Comments.isEmpty());
}

TEST(Copy, ClipsToTheExtentAndWritesCommentLines) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b"}, {u"c", u"d"}});
    sheet->SetComment(2, 2, u"line1\r\nline2"_s);
    const ClipboardText copied = sheet->Copy(CellRect{2, 1, 90, 90});
    EXPECT_EQ(copied.Plain, u"b\r\nd\r\n"_s);
    EXPECT_EQ(copied.Comments, u"Comment1,2=line1%CRLF%line2\r\n"_s);
    EXPECT_TRUE(sheet->Copy(CellRect{1, 5, 2, 9}).Plain.isEmpty());
}

TEST(Paste, MultiLineCellRoundTrips) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a\r\nb", u"x"}, {u"y", u"z"}});
    sheet->SetSelection({1, 1}, {2, 2});
    const ClipboardText copied = sheet->Copy();
    const auto target = MakeSheet();
    target->MoveCurrent(3, 4);
    EXPECT_TRUE(target->Paste(copied.Plain).Message.isEmpty());
    EXPECT_EQ(target->GetCells(3, 4), u"a\r\nb"_s);
    EXPECT_EQ(target->GetCells(4, 4), u"x"_s);
    EXPECT_EQ(target->GetCells(4, 5), u"z"_s);
    EXPECT_EQ(target->LastRow(), 5);
    EXPECT_EQ(target->LastCol(), 4);
}

struct ShapeCase {
    const char* name;
    const char16_t* text;
    CellRect selection;
    std::vector<std::vector<const char16_t*>> expected; // rows from (1, 1)
};

class PasteShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PasteShape, RepeatsTheBlockOverTheSelection) {
    const ShapeCase& c = GetParam();
    const auto sheet = MakeSheet();
    sheet->SetSelection({c.selection.Left, c.selection.Top},
                        {c.selection.Right, c.selection.Bottom});
    sheet->Paste(QString::fromUtf16(c.text));
    int row = 1;
    for (const auto& texts : c.expected) {
        int col = 1;
        for (const char16_t* text : texts) {
            EXPECT_EQ(sheet->GetCells(col, row), QString::fromUtf16(text))
                << "cell " << col << "," << row;
            ++col;
        }
        ++row;
    }
    EXPECT_EQ(sheet->LastRow(), int(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteShape,
    ::testing::Values(
        ShapeCase{"OneCellFillsThreeByThree",
                  u"v\r\n",
                  {1, 1, 3, 3},
                  {{u"v", u"v", u"v"}, {u"v", u"v", u"v"}, {u"v", u"v", u"v"}}},
        ShapeCase{"TwoRowsOntoFiveFillFour",
                  u"a\r\nb\r\n",
                  {1, 1, 1, 5},
                  {{u"a"}, {u"b"}, {u"a"}, {u"b"}}},
        ShapeCase{"SmallSelectionTakesTheWholeBlock",
                  u"a\tb\r\nc\td\r\n",
                  {1, 1, 1, 1},
                  {{u"a", u"b"}, {u"c", u"d"}}},
        ShapeCase{"BlockRepeatsAcross", u"a\tb\r\n", {1, 1, 5, 1}, {{u"a", u"b", u"a", u"b", u""}}},
        ShapeCase{"LineFeedsOnlyStayInOneRow",
                  u"x\ty\nz\tw\n",
                  {1, 1, 1, 1},
                  {{u"x", u"y\r\nz", u"w\r\n"}}},
        ShapeCase{"TextWithoutFinalBreak", u"a\r\nb", {1, 1, 1, 1}, {{u"a"}, {u"b"}}},
        ShapeCase{"LoneCarriageReturnsEndRows", u"a\rb\r", {1, 1, 1, 1}, {{u"a"}, {u"b"}}},
        ShapeCase{"UnbalancedQuoteStaysText", u"\"a\tb\r\n", {1, 1, 1, 1}, {{u"\"a", u"b"}}},
        ShapeCase{"TextEndsAtNul", u"a\tb\0c\td", {1, 1, 1, 1}, {{u"a", u"b"}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Paste, CommentsLandAtTheSameOffsetOnEveryRepeat) {
    const auto source = MakeSheet();
    for (int row = 7; row <= 8; ++row) {
        for (int col = 5; col <= 6; ++col) {
            source->SetCells(col, row, u"v"_s);
        }
    }
    source->SetComment(6, 8, u"note\r\nmore"_s);
    const ClipboardText copied = source->Copy(CellRect{5, 7, 6, 8});
    EXPECT_EQ(copied.Comments, u"Comment2,2=note%CRLF%more\r\n"_s);

    const auto sheet = MakeSheet();
    sheet->SetComment(1, 1, u"kept"_s);
    sheet->SetSelection({1, 1}, {4, 2});
    sheet->Paste(copied.Plain, copied.Comments);
    EXPECT_EQ(sheet->GetComment(2, 2), u"note\r\nmore"_s);
    EXPECT_EQ(sheet->GetComment(4, 2), u"note\r\nmore"_s);
    EXPECT_EQ(sheet->GetComment(1, 1), u"kept"_s);
    EXPECT_EQ(sheet->GetComment(3, 2), QString());
}

TEST(Paste, MalformedCommentLinesAreIgnored) {
    const auto sheet = MakeSheet();
    sheet->Paste(u"a\r\n"_s, u"Comment0,1=zero\r\nComment1,x=bad\r\nComment-5,1=neg\r\n"
                             u"Comment99999999999,1=huge\r\nnoise\r\nComment1,1=ok%crlf%"_s);
    EXPECT_EQ(sheet->GetComment(1, 1), u"ok%crlf%"_s)
        << "the token is recognised in upper case only";
    EXPECT_EQ(sheet->LastCol(), 1);
}

TEST(Paste, WithoutAutoColTheMessageIsReturnedAndTheCellsStillStored) {
    const auto sheet = MakeSheet();
    sheet->SetAutoCol(false);
    sheet->SetColCount(3);
    sheet->MoveCurrent(2, 1);
    const PasteResult result = sheet->Paste(u"a\tb\tc\r\n"_s);
    EXPECT_EQ(result.Message, u"There are more columns to paste than can be accommodated and "
                              u"columns cannot be added in this mode."_s);
    EXPECT_FALSE(result.Refused);
    EXPECT_EQ(sheet->GetCells(4, 1), u"c"_s);
    EXPECT_EQ(sheet->LastCol(), 4);
}

TEST(Paste, RaisesOneChangeBeforeTheCells) {
    const auto sheet = MakeSheet();
    EventLog log(*sheet);
    sheet->Paste(QString());
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(sheet->LastRow(), 0);
    sheet->SetSelection({2, 2}, {2, 3});
    sheet->Paste(u"a\r\n"_s);
    EXPECT_EQ(log.events, (QStringList{u"Change"_s, u"LastRow=3"_s, u"LastCol=2"_s}));
}

TEST(Paste, EmptyCellsThatLowerTheExtentRescanIt) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b"}, {u"c", u"d"}, {u"e", u"f"}});
    sheet->SetSelection({1, 2}, {2, 3});
    sheet->Paste(u"\t\r\n\t\r\n"_s);
    EXPECT_EQ(sheet->LastRow(), 1);
    EXPECT_EQ(sheet->LastCol(), 2);
}

TEST(Paste, MarksStayExactWhenThePasteLowersLastRow) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"1"}, {u"b", u"1"}, {u"c", u""}, {u"d", u""}});
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(2, required);
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    EXPECT_EQ(InvalidRows(*sheet, 2), (QList<int>{3, 4}));
    sheet->SetSelection({1, 2}, {1, 4});
    sheet->Paste(u"\r\n\r\n\r\n"_s); // empties rows 2..4 of column 1
    EXPECT_EQ(sheet->LastRow(), 2);
    EXPECT_EQ(InvalidRows(*sheet, 2), QList<int>{}) << "rows 3 and 4 left the data area";
    EXPECT_EQ(sheet->InvalidCells(), 0);
    sheet->SetCells(1, 6, u"c"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), QList<int>{}) << "c left the unique index";
}

TEST(Paste, ValidatesRowsEnteringTheDataArea) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c"}});
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(1, required);
    sheet->SetValidationRule(3, required);
    sheet->MoveCurrent(2, 4);
    sheet->Paste(u"x\r\n"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{2, 3, 4}));
    EXPECT_EQ(InvalidRows(*sheet, 3), (QList<int>{2, 3, 4}));
}

TEST(Paste, HugeBlocksAreRefusedWithAMessage) {
    const auto sheet = MakeSheet();
    sheet->MoveCurrent(5, 1);
    const PasteResult result = sheet->Paste(QString(SheetModel::kMaxColCount, u'\t'));
    EXPECT_TRUE(result.Refused);
    EXPECT_FALSE(result.Message.isEmpty());
    EXPECT_EQ(sheet->LastCol(), 0);
}

TEST(Paste, AMillionColumnsFitWhenTheSheetCanHoldThem) {
    const auto sheet = MakeSheet();
    QString text;
    for (int i = 1; i < 1'000'000; ++i) {
        text += u"x\t"_s;
    }
    text += u"end"_s;
    EXPECT_FALSE(sheet->Paste(text).Refused);
    EXPECT_EQ(sheet->LastCol(), 1'000'000);
    EXPECT_EQ(sheet->GetCells(1'000'000, 1), u"end"_s);
    EXPECT_EQ(sheet->GetCells(999'999, 1), u"x"_s);
}

TEST(Import, CommaLinesKeepCellsRightOfShortLines) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"o", u"o", u"o"}, {u"o", u"o", u"old"}, {u"o"}});
    EventLog log(*sheet);
    sheet->ImportDelimitedFile({u"1,2,3"_s, u"4,5"_s}, u",", 1, false);
    EXPECT_EQ(sheet->GetRows(1).mid(0, 4), (QStringList{u"1"_s, u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(sheet->GetRows(2).mid(0, 4), (QStringList{u"2"_s, u"4"_s, u"5"_s, u"old"_s}));
    EXPECT_EQ(sheet->GetCells(1, 3), u"o"_s);
    EXPECT_EQ(log.events, QStringList{u"Change"_s});
}

struct ImportCase {
    const char* name;
    const char16_t* line;
    const char16_t* delimiter;
    bool unescape;
    std::vector<const char16_t*> cells; // columns 1..
};

class ImportLine : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportLine, SplitsLikeTheDelimitedSplitter) {
    const ImportCase& c = GetParam();
    const auto sheet = MakeSheet();
    sheet->ImportDelimitedFile({QString::fromUtf16(c.line)}, QStringView(c.delimiter), 1,
                               c.unescape);
    QStringList expected;
    for (const char16_t* cell : c.cells) {
        expected << QString::fromUtf16(cell);
    }
    EXPECT_EQ(sheet->GetRows(1).mid(1, expected.size()), expected);
    EXPECT_EQ(sheet->LastCol(), int(c.cells.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportLine,
    ::testing::Values(
        ImportCase{"Tabs", u"a\tb\t\tc", u"\t", false, {u"a", u"b", u"", u"c"}},
        ImportCase{"TrailingDelimiter", u"a,", u",", false, {u"a", u""}},
        ImportCase{"QuotedField", u"\"x,y\",z", u",", false, {u"x,y", u"z"}},
        ImportCase{"DoubledQuotesStay", u"\"a\"\"b\",c", u",", false, {u"a\"\"b", u"c"}},
        ImportCase{"EscapesStayWithoutTheFlag", u"%TB%", u"\t", false, {u"%TB%"}},
        ImportCase{"EscapesUndoneWithTheFlag", u"%TB%\tx%cr%%lf%", u"\t", true, {u"\t", u"x\r\n"}},
        ImportCase{"SeveralCharacterDelimiter", u"a::b::c", u"::", false, {u"a", u"b", u"c"}},
        ImportCase{"QuoteInsideAField", u"a\"b\tc\"", u"\t", false, {u"a\"b", u"c\""}},
        ImportCase{
            "QuoteStartsALaterField", u"a\t\"b\tc\"\td", u"\t", false, {u"a", u"b\tc", u"d"}},
        ImportCase{"QuoteAsTheDelimiter", u"a\"b\"c", u"\"", false, {u"a", u"b", u"c"}},
        ImportCase{"EmptyLineHasNoField", u"", u"\t", true, {}},
        ImportCase{"PercentSignsOnlyInSomeFields",
                   u"50%\t%TB%\tx\t%lf%",
                   u"\t",
                   true,
                   {u"50%", u"\t", u"x", u"\n"}},
        ImportCase{"EveryKindOfCellText",
                   u"ab€\tthis one is longer than fifteen\tÿ\t\t",
                   u"\t",
                   false,
                   {u"ab€", u"this one is longer than fifteen", u"ÿ", u"", u""}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Import, ValidatesTheImportedRows) {
    const auto sheet = MakeSheet();
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(3, required);
    sheet->ImportDelimitedFile({u"a\tx"_s, u"b\ty\tz"_s, u"a"_s}, u"\t", 1, false);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 3}));
    EXPECT_EQ(InvalidRows(*sheet, 3), (QList<int>{1, 3}));
    EXPECT_EQ(Column(*sheet, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

} // namespace
} // namespace qv
