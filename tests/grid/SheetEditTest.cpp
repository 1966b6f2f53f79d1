/*
 * Tests the structural edits of SheetModel: inserting and deleting rows and columns, sorting and
 * swapping, and how each one carries comments, sizes, titles, validation rules and the unique
 * index along. EightRows and MakeSheet give each test a fresh sheet, and EventLog records the
 * events an edit raises, in order. InvalidRows reads which rows of a column are marked after
 * duplicate or required checks. Several tests chain edits and check the state after each step.
 */
#include "SheetTestSupport.h"
#include "grid/UniqueIndex.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Column;
using test::EventLog;
using test::FillRows;
using test::InvalidRows;
using test::MakeSheet;

// Rows 1..8 hold "r1".."r8" in column 1 and "s1".."s8" in column 2.
std::unique_ptr<SheetModel> EightRows() {
    auto sheet = MakeSheet();
    for (int row = 1; row <= 8; ++row) {
        sheet->SetCells(1, row, u"r%1"_s.arg(row));
        sheet->SetCells(2, row, u"s%1"_s.arg(row));
    }
    return sheet;
}

TEST(SheetEdit, InsertRowsMovesTextsObjectsAndHeightsButNotRowNumbers) {
    const auto sheet = EightRows();
    sheet->SetComment(2, 4, u"c4"_s);
    sheet->SetRowHeights(4, 40);
    EventLog log(*sheet);
    // Two rows inserted at row 3 shift r3 to row 5 and move the comment and height from row 4 to
    // row 6, while column 0 keeps numbering 1 to 12 in place.
    sheet->InsertRows(3, 2);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u"r1"_s, u"r2"_s, u""_s, u""_s, u"r3"_s, u"r4"_s,
                                              u"r5"_s, u"r6"_s, u"r7"_s, u"r8"_s}));
    EXPECT_EQ(sheet->GetComment(2, 6), u"c4"_s);
    EXPECT_EQ(sheet->GetComment(2, 4), QString());
    EXPECT_EQ(sheet->RowHeights(6), 40);
    EXPECT_EQ(sheet->RowHeights(4), kDefaultRowHeight);
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(sheet->GetCells(0, row), QString::number(row));
    }
    // LastRow moves from 8 to 10 and is reported before Change.
    EXPECT_EQ(log.events, (QStringList{u"LastRow=10"_s, u"Change"_s}));
}

TEST(SheetEdit, InsertOrDeleteBeyondTheExtentDoesNothingWithAutoRow) {
    const auto sheet = EightRows();
    EventLog log(*sheet);
    // Each of these calls starts past the extent of 8 rows and 2 columns, and none of them raises
    // an event.
    sheet->InsertRows(20, 3);
    sheet->DeleteRows(9, 12);
    sheet->InsertCols(3, 1);
    sheet->DeleteCols(5, 6);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(sheet->LastRow(), 8);
}

TEST(SheetEdit, DeleteRowsClipsToTheExtentAndRescans) {
    const auto sheet = EightRows();
    sheet->SetComment(1, 6, u"gone"_s);
    sheet->SetComment(1, 7, u"stays"_s);
    EventLog log(*sheet);
    // Rows 5 to 200 are clipped to 5 to 8; each comment in them, including the one at row 7, is
    // reported as a DeleteObject event before LastRow and Change.
    sheet->DeleteRows(5, 200);
    EXPECT_EQ(sheet->LastRow(), 4);
    EXPECT_EQ(sheet->GetCells(1, 5), QString());
    EXPECT_EQ(log.events, (QStringList{u"DeleteObject(1,6)"_s, u"DeleteObject(1,7)"_s,
                                       u"LastRow=4"_s, u"Change"_s}));
    sheet->DeleteRows(2, 2);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u"r1"_s, u"r3"_s, u"r4"_s}));
    // Row numbers in column 0 do not move up with the deleted row, so row 4 still reads "4".
    EXPECT_EQ(sheet->GetCells(0, 4), u"4"_s);
}

TEST(SheetEdit, DeleteRowsInTheMiddleMovesCommentsUp) {
    const auto sheet = EightRows();
    sheet->SetComment(2, 7, u"c7"_s);
    // Removing rows 2 and 3 leaves 6 rows and moves the comment up two rows, from 7 to 5.
    sheet->DeleteRows(2, 3);
    EXPECT_EQ(sheet->LastRow(), 6);
    EXPECT_EQ(sheet->GetComment(2, 5), u"c7"_s);
    EXPECT_EQ(Column(*sheet, 2),
              (QStringList{u"s1"_s, u"s4"_s, u"s5"_s, u"s6"_s, u"s7"_s, u"s8"_s}));
}

TEST(SheetEdit, WithoutAutoRowDeleteShrinksTheCountByTheRowsAsked) {
    const auto sheet = EightRows();
    sheet->SetAutoRow(false);
    const int before = sheet->RowCount();
    // Rows 7 to 20 are 14 rows, and the count drops by 14 although only rows 7 and 8 held data;
    // LastRow becomes 6.
    sheet->DeleteRows(7, 20);
    EXPECT_EQ(sheet->RowCount(), before - 14);
    EXPECT_EQ(sheet->LastRow(), 6);
    // Inserting at row 50, past LastRow, still adds 2 to the count in this mode.
    sheet->InsertRows(50, 2);
    EXPECT_EQ(sheet->RowCount(), before - 12);
}

TEST(SheetEdit, InsertColsMovesTitlesObjectsWidthsAndRules) {
    const auto sheet = EightRows();
    sheet->SetCells(2, 0, u"Second"_s);
    sheet->SetTitleObject(2, std::make_unique<CellObject>());
    CellObject* field = sheet->GetTitleObject(2);
    sheet->SetColWidths(2, 99);
    ValidationRule rule;
    rule.Unique = true;
    rule.Max = u"zz"_s;
    sheet->SetValidationRule(2, rule);
    // Three columns inserted at column 2 move it to column 5 together with its title, the same
    // title object, its width and its rule; column 2 gets the defaults.
    sheet->InsertCols(2, 3);
    EXPECT_EQ(sheet->LastCol(), 5);
    EXPECT_EQ(sheet->GetCells(5, 0), u"Second"_s);
    EXPECT_EQ(sheet->GetCells(5, 8), u"s8"_s);
    EXPECT_EQ(sheet->GetCells(2, 8), QString());
    EXPECT_EQ(sheet->GetTitleObject(5), field);
    EXPECT_EQ(sheet->ColWidths(5), 99);
    EXPECT_EQ(sheet->ColWidths(2), kDefaultColWidth);
    EXPECT_EQ(sheet->GetValidationRule(5), rule);
    EXPECT_FALSE(sheet->GetValidationRule(2).IsSet());
    const UniqueIndex* index = nullptr;
    EXPECT_TRUE(sheet->GetUniqueEx(5, &index));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->ValueCount(), 8) << "the index travels with its rule";
}

TEST(SheetEdit, DeleteColsShiftsRulesOnOtherColumns) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c", u"d"}});
    ValidationRule nine;
    nine.NotNull = true;
    nine.DataType = DataTypeCode::Numeric;
    nine.DataFormat = DataFormatCode::Whole;
    nine.Min = u"5"_s;
    ValidationRule ten;
    ten.Unique = true;
    ten.DataType = DataTypeCode::Alpha;
    sheet->SetValidationRule(9, nine);
    sheet->SetValidationRule(10, ten);
    ValidationRule three;
    three.NotNull = true;
    sheet->SetValidationRule(3, three);
    sheet->SetComment(3, 1, u"dropped"_s);
    EventLog log(*sheet);
    // Deleting column 3 drops its rule and its comment and shifts the rules at 9 and 10 to 8 and
    // 9; LastCol becomes 9 because a rule counts toward the extent.
    sheet->DeleteCols(3, 3);
    EXPECT_EQ(sheet->GetValidationRule(8), nine);
    EXPECT_EQ(sheet->GetValidationRule(9), ten);
    EXPECT_FALSE(sheet->GetValidationRule(10).IsSet());
    EXPECT_FALSE(sheet->GetValidationRule(3).IsSet());
    EXPECT_EQ(sheet->LastCol(), 9);
    EXPECT_EQ(sheet->GetCells(3, 1), u"d"_s);
    EXPECT_TRUE(log.events.contains(u"DeleteObject(3,1)"_s));
    EXPECT_EQ(log.events.back(), u"Change"_s);
}

TEST(SheetEdit, DeleteColsAtTheEndRescans) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"", u"", u"d", u"e"}});
    // Columns 5 to 9 clip to the single data column 5, leaving "d" in column 4 as LastCol.
    sheet->DeleteCols(5, 9);
    EXPECT_EQ(sheet->LastCol(), 4);
    sheet->DeleteCols(3, 4);
    EXPECT_EQ(sheet->LastCol(), 1) << "column 2 is empty, so the rescan goes on to column 1";
}

TEST(SheetEdit, SortPutsEmptyFirstAndRenumbers) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"b", u"1"}, {u"", u"2"}, {u"a", u"3"}});
    EventLog log(*sheet);
    // Empty sorts before "a", whole rows move so column 2 follows its key, and column 0 is then
    // renumbered 1 to 3.
    sheet->Sort(1, 3, 1, true);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u""_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(Column(*sheet, 2), (QStringList{u"2"_s, u"3"_s, u"1"_s}));
    EXPECT_EQ(Column(*sheet, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(log.events.back(), u"Change"_s);
}

TEST(SheetEdit, QSortLeavesTheRowNumbersWhereTheSwapsPutThem) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"b"}, {u"a"}});
    EventLog log(*sheet);
    // Unlike Sort, QSort moves column 0 with the rest of the row and raises no event.
    sheet->QSort(1, 2, 1, true);
    EXPECT_EQ(Column(*sheet, 0), (QStringList{u"2"_s, u"1"_s}));
    EXPECT_TRUE(log.events.isEmpty());
}

// A key column of -1 marks an unused key.
struct SortCase {
    const char* name;
    int col1;
    bool asc1;
    int col2;
    bool asc2;
    int col3;
    bool asc3;
    std::vector<const char16_t*> ids; // column 4 after sorting
};

class SortKeys : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortKeys, OrdersByUpToThreeKeysInTheLocale) {
    const SortCase& c = GetParam();
    const auto sheet = MakeSheet();
    // Columns: key1, key2, key3, id.
    FillRows(*sheet, {{u"b", u"x", u"2", u"1"},
                      {u"a", u"y", u"1", u"2"},
                      {u"B", u"x", u"1", u"3"},
                      {u"a", u"x", u"2", u"4"},
                      {u"a", u"x", u"1", u"5"}});
    sheet->Sort(1, 5, c.col1, c.asc1, c.col2, c.asc2, c.col3, c.asc3);
    QStringList expected;
    for (const char16_t* id : c.ids) {
        expected << QString::fromUtf16(id);
    }
    EXPECT_EQ(Column(*sheet, 4), expected);
}

// Traced: key 1 alone gives the "a" rows 2, 4, 5, then "b" row 1 and "B" row 3; descending
// reverses the groups but keeps 2, 4, 5 in order; ThreeKeys orders the "a" rows by key 2, x before
// y, and then by key 3, giving 5, 4, 2; without a second key the third is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortKeys,
    ::testing::Values(
        // Lower case before upper case of the same letter, letters before the next letter; rows
        // with equal keys keep their order.
        SortCase{"OneKey", 1, true, -1, true, -1, true, {u"2", u"4", u"5", u"1", u"3"}},
        SortCase{"OneKeyDescending", 1, false, -1, true, -1, true, {u"3", u"1", u"2", u"4", u"5"}},
        SortCase{"TwoKeys", 1, true, 2, false, -1, true, {u"2", u"4", u"5", u"1", u"3"}},
        SortCase{"ThreeKeys", 1, true, 2, true, 3, true, {u"5", u"4", u"2", u"1", u"3"}},
        SortCase{
            "ThirdKeyNeedsTheSecond", 1, true, -1, true, 3, true, {u"2", u"4", u"5", u"1", u"3"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SheetEdit, SortKeepsRowHeightsInPlaceAndMovesComments) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"b"}, {u"a"}});
    sheet->SetRowHeights(1, 33);
    sheet->SetComment(1, 1, u"on b"_s);
    sheet->Sort(1, 2, 1, true);
    // Heights belong to row positions, so 33 stays on row 1 while the comment follows "b" to row
    // 2.
    EXPECT_EQ(sheet->RowHeights(1), 33);
    EXPECT_EQ(sheet->GetComment(1, 2), u"on b"_s);
}

TEST(SheetEdit, SortOfManyEqualKeysNeitherRecursesDeeplyNorScrambles) {
    const auto sheet = MakeSheet();
    QStringList lines;
    for (int i = 0; i < 50000; ++i) {
        lines << u"same\t%1"_s.arg(i);
    }
    sheet->ImportDelimitedFile(lines, u"\t", 1, false);
    // All 50000 keys are equal, so the ids in column 2 must stay in their order, 0 through 49999.
    sheet->Sort(1, sheet->LastRow(), 1, true);
    EXPECT_EQ(sheet->GetCells(2, 1), u"0"_s);
    EXPECT_EQ(sheet->GetCells(2, 50000), u"49999"_s);
}

TEST(SheetEdit, SwapExchangesWholeRowsIncludingNumbers) {
    const auto sheet = EightRows();
    // Swap moves column 0 too, so row 2 then reads number 5.
    sheet->Swap(2, 5);
    EXPECT_EQ(sheet->GetCells(1, 2), u"r5"_s);
    EXPECT_EQ(sheet->GetCells(0, 2), u"5"_s);
    EXPECT_EQ(sheet->GetCells(2, 5), u"s2"_s);
}

// The unique index keeps exact row numbers through every structural edit, so that a later
// duplicate marks the right rows.
TEST(SheetEdit, UniqueIndexRowsStayExactAfterInsertDeleteAndSort) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"c"}, {u"a"}, {u"b"}});
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    const UniqueIndex* index = nullptr;
    sheet->GetUniqueEx(1, &index);
    ASSERT_NE(index, nullptr);
    auto rowsOf = [&](const QString& value) {
        const RowSet* rows = index->Find(value);
        return rows ? rows->Rows() : std::vector<int>{};
    };

    // Two rows at the top move "c" from row 1 to 3 and "b" from row 3 to 5 in the index.
    sheet->InsertRows(1, 2);
    EXPECT_EQ(rowsOf(u"c"_s), std::vector<int>{3});
    EXPECT_EQ(rowsOf(u"b"_s), std::vector<int>{5});
    // After sorting, the two blank rows come first, so "a" sits at row 3 and "c" at row 5.
    sheet->Sort(1, sheet->LastRow(), 1, true);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u""_s, u""_s, u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(rowsOf(u"a"_s), std::vector<int>{3});
    EXPECT_EQ(rowsOf(u"c"_s), std::vector<int>{5});
    // Deleting rows 1 and 2 moves every index entry up by 2.
    sheet->DeleteRows(1, 2);
    EXPECT_EQ(rowsOf(u"a"_s), std::vector<int>{1});
    EXPECT_EQ(rowsOf(u"c"_s), std::vector<int>{3});
    sheet->Swap(1, 3);
    EXPECT_EQ(rowsOf(u"a"_s), std::vector<int>{3});

    // A duplicate now marks exactly the row that holds the value.
    sheet->SetCells(1, 4, u"a"_s);
    // Row 3 holds "a" after the swap and row 4 now repeats it, so exactly those two rows are
    // marked.
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{3, 4}));
    EXPECT_EQ(sheet->InvalidCells(), 2);
}

TEST(SheetEdit, DeleteRowsTakesValuesOutOfTheIndexAndFreesTheirTwin) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"x"}, {u"y"}, {u"x"}, {u"z"}});
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    // The two "x" cells at rows 1 and 3 mark each other.
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 3}));
    // Removing row 3 takes its "x" out of the index, so row 1 is no longer a duplicate.
    sheet->DeleteRows(3, 3);
    EXPECT_EQ(InvalidRows(*sheet, 1), QList<int>{});
    EXPECT_EQ(sheet->InvalidCells(), 0);
    sheet->SetCells(1, 4, u"z"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{3, 4})) << "z moved up to row 3";
}

TEST(SheetEdit, InsertRowsMarksBlankRequiredCells) {
    const auto sheet = EightRows();
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(2, required);
    EXPECT_EQ(sheet->InvalidCells(), 0);
    sheet->InsertRows(4, 2);
    // The two inserted rows are blank in the required column 2, so both are marked; deleting them
    // brings the count back to 0.
    EXPECT_EQ(InvalidRows(*sheet, 2), (QList<int>{4, 5}));
    sheet->DeleteRows(4, 5);
    EXPECT_EQ(sheet->InvalidCells(), 0);
}

} // namespace
} // namespace qv
