/*
 * Tests how SheetModel tracks its extent. LastRow and LastCol follow the data, titles and
 * validation rules, and RowCount and ColCount add one fixed row or column plus a number of blank
 * ones. Edits that move the extent raise the LastRow and LastCol events before Change, and
 * EventLog records that order. Further tests cover blank counts, the AutoRow and AutoCol modes,
 * clipping of out-of-range arguments, fitting widths and heights, selection by kind and the row
 * number column 0.
 */
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::EventLog;
using test::FillRows;
using test::MakeSheet;

TEST(SheetExtent, StartsWithOneFixedRowAndColumnAndRowNumbers) {
    const auto sheet = MakeSheet();
    EXPECT_EQ(sheet->LastRow(), 0);
    EXPECT_EQ(sheet->LastCol(), 0);
    // 101 is the fixed row or column, no data, and 100 blank ones.
    EXPECT_EQ(sheet->RowCount(), 101);
    EXPECT_EQ(sheet->ColCount(), 101);
    EXPECT_EQ(sheet->Current(), (CellPos{1, 1}));
    // Column 0 holds each row's number as text, down to row 100.
    EXPECT_EQ(sheet->GetCells(0, 1), u"1"_s);
    EXPECT_EQ(sheet->GetCells(0, 100), u"100"_s);
    EXPECT_EQ(sheet->ColWidths(3), kDefaultColWidth);
    EXPECT_EQ(sheet->RowHeights(3), kDefaultRowHeight);
}

struct SetCellCase {
    const char* name;
    int col;
    int row;
    const char16_t* text;
    int lastRow;
    int lastCol;
    int rowCount;
    int colCount;
};

class SetCellsExtent : public ::testing::TestWithParam<SetCellCase> {};

// On a sheet holding "x" at (2, 3) and (4, 5).
TEST_P(SetCellsExtent, FollowsTheData) {
    const SetCellCase& c = GetParam();
    const auto sheet = MakeSheet();
    sheet->SetCells(2, 3, u"x"_s);
    sheet->SetCells(4, 5, u"x"_s);
    sheet->SetCells(c.col, c.row, QString::fromUtf16(c.text));
    EXPECT_EQ(sheet->LastRow(), c.lastRow);
    EXPECT_EQ(sheet->LastCol(), c.lastCol);
    EXPECT_EQ(sheet->RowCount(), c.rowCount);
    EXPECT_EQ(sheet->ColCount(), c.colCount);
}

// Counts are extent plus 1 plus 100: GrowsBoth gives 9 + 1 + 100 = 110 rows and 7 + 1 + 100 = 108
// columns; emptying (4,5) falls back to row 3 and column 2; a title in row 0 raises only LastCol,
// to 30; text in column 0 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCellsExtent,
    ::testing::Values(SetCellCase{"GrowsBoth", 7, 9, u"y", 9, 7, 110, 108},
                      SetCellCase{"EmptyingTheLastRowFindsTheNextRowWithData", 4, 5, u"", 3, 2, 104,
                                  103},
                      SetCellCase{"EmptyingAnInnerCellChangesNothing", 2, 3, u"", 5, 4, 106, 105},
                      SetCellCase{"TitleRaisesLastColOnly", 30, 0, u"Title", 5, 30, 106, 131},
                      SetCellCase{"RowNumbersDoNotCount", 0, 50, u"50", 5, 4, 106, 105}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SheetExtent, TitleInColumn30OfAnEmptySheet) {
    const auto sheet = MakeSheet();
    sheet->SetCells(30, 0, u"Surname"_s);
    EXPECT_EQ(sheet->LastCol(), 30);
    EXPECT_EQ(sheet->LastRow(), 0);
    EXPECT_EQ(sheet->ColCount(), 131);
}

TEST(SheetExtent, NoDataAndNoSpareRowsKeepsOneDataRow) {
    const auto sheet = MakeSheet();
    sheet->SetBlankRows(0);
    sheet->SetBlankCols(0);
    // With no blank rows the count is the fixed row plus one data row, 2; data at row 3 gives 3 +
    // 1 = 4, and clearing it drops back to 2.
    EXPECT_EQ(sheet->RowCount(), 2);
    EXPECT_EQ(sheet->ColCount(), 2);
    sheet->SetCells(1, 3, u"a"_s);
    EXPECT_EQ(sheet->RowCount(), 4);
    sheet->SetCells(1, 3, QString());
    EXPECT_EQ(sheet->RowCount(), 2);
}

TEST(SheetExtent, SetLastRowRaisesItsEventOnlyForANewValue) {
    const auto sheet = MakeSheet();
    EventLog log(*sheet);
    // 0 is already LastRow, so nothing is raised; 250 is new and grows the count to 250 + 1 + 100
    // = 351.
    sheet->SetLastRow(0);
    EXPECT_TRUE(log.events.isEmpty());
    sheet->SetLastRow(250);
    EXPECT_EQ(log.events, QStringList{u"LastRow=250"_s});
    EXPECT_EQ(sheet->RowCount(), 351);
    EXPECT_EQ(sheet->GetCells(0, 350), u"350"_s) << "rows added get their numbers";
}

TEST(SheetExtent, WithoutAutoRowTheCountOnlyGrows) {
    const auto sheet = MakeSheet();
    sheet->SetAutoRow(false);
    sheet->SetLastRow(10);
    // LastRow 10 fits in the 101 existing rows, so the count stays; 150 does not, giving 150 + 1 +
    // 100 = 251, and lowering LastRow to 2 keeps 251 until AutoRow is back on.
    EXPECT_EQ(sheet->RowCount(), 101) << "enough rows already";
    sheet->SetLastRow(150);
    EXPECT_EQ(sheet->RowCount(), 251);
    sheet->SetLastRow(2);
    EXPECT_EQ(sheet->RowCount(), 251);
    sheet->SetAutoRow(true);
    EXPECT_EQ(sheet->RowCount(), 1 + 2 + 100);
}

TEST(SheetExtent, BlankCountsFollowTheExtent) {
    const auto sheet = MakeSheet();
    sheet->SetCells(3, 4, u"a"_s);
    sheet->SetBlankRows(5);
    sheet->SetBlankCols(7);
    EXPECT_EQ(sheet->RowCount(), 4 + 1 + 5);
    EXPECT_EQ(sheet->ColCount(), 3 + 1 + 7);
}

TEST(SheetExtent, ScanLastColCountsRulesAndTitles) {
    const auto sheet = MakeSheet();
    sheet->SetCells(2, 2, u"a"_s);
    sheet->SetCells(5, 0, u"title"_s);
    ValidationRule rule;
    rule.NotNull = true;
    sheet->SetValidationRule(8, rule);
    // A rule on column 8 counts toward LastCol even though that column holds no data.
    EXPECT_EQ(sheet->LastCol(), 8);
    sheet->SetValidationRule(8, ValidationRule());
    EXPECT_EQ(sheet->LastCol(), 5) << "removing the rule of the last column rescans it";
    sheet->SetCells(5, 0, QString());
    EXPECT_EQ(sheet->LastCol(), 2);
}

TEST(SheetExtent, SetCellsRaisesExtentEventsBeforeChange) {
    const auto sheet = MakeSheet();
    EventLog log(*sheet);
    sheet->SetCells(3, 4, u"a"_s);
    EXPECT_EQ(log.events, (QStringList{u"LastCol=3"_s, u"LastRow=4"_s, u"Change"_s}));
}

TEST(SheetExtent, ClearCellsRaisesOneChangeAndRescans) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g", u"h", u"i"}});
    EventLog log(*sheet);
    sheet->ClearCells(CellRect{2, 2, 50, 50});
    // Row 3 keeps "g" and row 1 keeps "c", so the extent does not change and one Change covers the
    // whole rectangle.
    EXPECT_EQ(log.events, (QStringList{u"Change"_s}));
    EXPECT_EQ(sheet->LastRow(), 3);
    EXPECT_EQ(sheet->LastCol(), 3) << "row 1 still holds column 3";
    // This rectangle is columns 1 to 3 of rows 2 to 3, leaving only row 1.
    sheet->ClearCells(CellRect{1, 2, 3, 3});
    EXPECT_EQ(sheet->LastRow(), 1);
    EXPECT_EQ(sheet->GetCells(3, 1), u"c"_s);
}

TEST(SheetExtent, ClearGridEmptiesTitlesKeepsNumbersAndRaisesNoChange) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b"}});
    sheet->SetCells(2, 0, u"Title"_s);
    sheet->SetComment(1, 1, u"note"_s);
    sheet->SetTitleObject(2, std::make_unique<CellObject>());
    sheet->SetColWidths(0, 90);
    sheet->SetRowHeights(1, 50);
    EventLog log(*sheet);
    sheet->ClearGrid();
    // Each object is reported as deleted, then the extent events follow, and no Change is raised.
    EXPECT_EQ(log.events, (QStringList{u"DeleteObject(2,0)"_s, u"DeleteObject(1,1)"_s,
                                       u"LastCol=0"_s, u"LastRow=0"_s}));
    EXPECT_EQ(sheet->GetCells(2, 0), QString());
    EXPECT_EQ(sheet->GetCells(1, 1), QString());
    EXPECT_EQ(sheet->GetCells(0, 1), u"1"_s);
    // Widths and heights return to their defaults and the title object is gone, but column 0 keeps
    // its numbers.
    EXPECT_EQ(sheet->ColWidths(0), kDefaultColWidth);
    EXPECT_EQ(sheet->RowHeights(1), kDefaultRowHeight);
    EXPECT_EQ(sheet->GetTitleObject(2), nullptr);
}

TEST(SheetExtent, OutOfRangeArgumentsAreClipped) {
    const auto sheet = MakeSheet();
    sheet->SetCells(-1, 5, u"a"_s);
    sheet->SetCells(5, -1, u"a"_s);
    sheet->SetCells(SheetModel::kMaxColCount + 5, 1, u"a"_s);
    EXPECT_EQ(sheet->LastCol(), 0);
    EXPECT_EQ(sheet->GetCells(-3, -3), QString());
    sheet->SetLastRow(-20);
    EXPECT_EQ(sheet->LastRow(), 0);
    // Each call below takes negative or huge ranges, and the row count stays 101.
    sheet->ClearCells(CellRect{-100, -100, 1'000'000'000, 1'000'000'000});
    sheet->DeleteRows(-5, 1'000'000'000);
    sheet->DeleteCols(-5, 1'000'000'000);
    sheet->InsertRows(-5, -3);
    sheet->Sort(-10, 1'000'000'000, 500, true);
    EXPECT_EQ(sheet->RowCount(), 101);
}

TEST(SheetExtent, SetColWidthFitsTheLongestTextOfTheRows) {
    const auto sheet = MakeSheet();
    sheet->SetTextMeasure([](const QString& text, bool bold) {
        return QSize(int(text.size()) * (bold ? 9 : 7), 14);
    });
    sheet->SetCells(1, 0, u"A long title"_s); // 12 * 9 + 10 = 118
    sheet->SetCells(1, 2, u"short"_s);
    EventLog log(*sheet);
    // Fitting rows 0 to 2 compares the bold title with "short" at 5 * 7 + 10 = 45, takes the
    // wider, then raises Change and ColumnResized.
    sheet->SetColWidth(1, 0, 2);
    EXPECT_EQ(sheet->ColWidths(1), 118);
    EXPECT_EQ(log.events, (QStringList{u"Change"_s, u"ColumnResized"_s}));
    // Rows 1 to 2 leave only "short", at 45, which is below the default width.
    sheet->SetColWidth(1, 1, 2);
    EXPECT_EQ(sheet->ColWidths(1), kDefaultColWidth) << "never narrower than the default";
    sheet->SetCells(2, 2, u"two\r\nlines"_s);
    sheet->SetTextMeasure([](const QString&, bool) { return QSize(10, 40); });
    // The measured 40 plus 10 gives 50.
    sheet->SetRowHeight(2, 0, 5);
    EXPECT_EQ(sheet->RowHeights(2), 50);
}

TEST(SheetExtent, SelectByKind) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c", u"d"}}, 1);
    sheet->SetCells(1, 9, u"z"_s);
    sheet->SetSelection({2, 3}, {3, 5});
    // The selection is columns 2 to 3, rows 3 to 5; kind 1 widens it to whole rows 3 to 5, from
    // LastCol 4 back to column 1.
    sheet->Select(1);
    EXPECT_EQ(sheet->Anchor(), (CellPos{4, 3}));
    EXPECT_EQ(sheet->Current(), (CellPos{1, 5}));
    sheet->SetSelection({2, 3}, {3, 5});
    // Kind 2 widens it to whole columns 2 to 3 over rows 1 to LastRow 9.
    sheet->Select(2);
    EXPECT_EQ(sheet->Anchor(), (CellPos{2, 9}));
    EXPECT_EQ(sheet->Current(), (CellPos{3, 1}));
    // Kind 3 takes the whole extent, 4 columns by 9 rows, with the current cell at the top left.
    sheet->Select(3);
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 1, 4, 9}));
    EXPECT_EQ(sheet->Current(), (CellPos{1, 1}));
}

TEST(SheetExtent, EditorOnTheCellShowsTheNewText) {
    const auto sheet = MakeSheet();
    sheet->SetEditorCell(CellPos{2, 2});
    QStringList shown;
    QObject::connect(sheet.get(), &SheetModel::EditorTextReplaced,
                     [&](const QString& text) { shown << text; });
    // Only the change to the editor's cell (2,2) is sent to the editor.
    sheet->SetCells(2, 3, u"elsewhere"_s);
    sheet->SetCells(2, 2, u"here"_s);
    EXPECT_EQ(shown, QStringList{u"here"_s});
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(SheetExtent, ExtentEventsComeBeforeValidationAndChange) {
    const auto sheet = MakeSheet();
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(1, required);
    EventLog log(*sheet);
    sheet->SetCells(2, 3, u"a"_s);
    // ValidationChange comes between the extent events and Change.
    EXPECT_EQ(log.events,
              (QStringList{u"LastCol=2"_s, u"LastRow=3"_s, u"ValidationChange"_s, u"Change"_s}));
}

TEST(SheetExtent, AddRowNumbersStopsAtTheFirstNumberedRowFromTheBottom) {
    const auto sheet = MakeSheet();
    sheet->SetCells(0, 5, u"five"_s);
    sheet->SetCells(0, 3, QString());
    sheet->SetCells(0, 100, QString());
    // Numbering starts at the bottom row 100 and works upward until it reaches row 5, which
    // already holds text.
    sheet->AddRowNumbers();
    EXPECT_EQ(sheet->GetCells(0, 100), u"100"_s);
    EXPECT_EQ(sheet->GetCells(0, 5), u"five"_s);
    EXPECT_EQ(sheet->GetCells(0, 3), QString())
        << "above the first numbered row nothing is written";
}

TEST(SheetExtent, ScanFromAGivenRowOrColumn) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a"}, {u""}, {u"c", u"", u"e"}});
    // Scanning upward from row 2 finds row 1 and from row 50 finds row 3; columns scan leftward
    // the same way, and column 2 is empty in every row.
    sheet->ScanLastRow(2);
    EXPECT_EQ(sheet->LastRow(), 1);
    sheet->ScanLastRow(50);
    EXPECT_EQ(sheet->LastRow(), 3);
    sheet->ScanLastCol(2);
    EXPECT_EQ(sheet->LastCol(), 1);
    sheet->ScanLastCol();
    EXPECT_EQ(sheet->LastCol(), 1) << "without an argument it starts from LastCol";
    sheet->ScanLastCol(10);
    EXPECT_EQ(sheet->LastCol(), 3);
}

TEST(SheetExtent, WithoutAutoColColumnsChangeByTheCountAsked) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c"}});
    sheet->SetAutoCol(false);
    const int before = sheet->ColCount();
    // Without AutoCol, two columns inserted past LastCol 3 still add 2 to the count, and deleting
    // columns 2 to 40 removes 39 even though only 2 of them held data.
    sheet->InsertCols(10, 2);
    EXPECT_EQ(sheet->ColCount(), before + 2);
    EXPECT_EQ(sheet->LastCol(), 3);
    sheet->DeleteCols(2, 40);
    EXPECT_EQ(sheet->ColCount(), before + 2 - 39);
    EXPECT_EQ(sheet->LastCol(), 1);
}

TEST(SheetExtent, ShrinkingTheGridReportsTheObjectsItDrops) {
    const auto sheet = MakeSheet();
    sheet->SetCells(1, 150, u"far"_s);
    sheet->SetComment(2, 200, u"below the data"_s);
    EventLog log(*sheet);
    // Clearing row 150 shrinks the grid back to 101 rows, dropping row 200 together with its
    // comment and reporting it in a DeleteObject event.
    sheet->SetCells(1, 150, QString());
    EXPECT_TRUE(log.events.contains(u"DeleteObject(2,200)"_s));
    EXPECT_EQ(sheet->RowCount(), 101);
}

} // namespace
} // namespace qv
