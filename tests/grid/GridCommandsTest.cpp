/*
 * Exercises the fill, search, replace and sort commands, plus the busy indicator, on sheets built
 * by MakeSheet. Fill tests start from Lettered, select a block and compare whole columns after
 * FillCells. Search tests move the current cell and read back where SearchCells or
 * ReplaceCurrentCell left it. Sort tests drive RunSortCommand through a SortDialogState whose key
 * choices enable the later lists in turn. The last test counts Begin and End calls across long
 * operations, including one whose OnChange handler throws.
 */
#include "SheetTestSupport.h"
#include "grid/FillCells.h"
#include "grid/SearchCells.h"
#include "grid/SortCommand.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Column;
using test::FillRows;
using test::MakeSheet;

// Rows 1..5 of columns 1..2 hold "<col><row>" ("a1", "b1", ...).
std::unique_ptr<SheetModel> Lettered() {
    auto sheet = MakeSheet();
    for (int row = 1; row <= 5; ++row) {
        sheet->SetCells(1, row, u"a%1"_s.arg(row));
        sheet->SetCells(2, row, u"b%1"_s.arg(row));
    }
    return sheet;
}

// The selection covers columns 1 to 2 and rows 2 to 5, so row 1 never changes; DOWN copies row 2
// and UP copies row 5, RIGHT copies column 1 and LEFT copies column 2 across, and an unknown
// direction changes nothing yet reports no message.
TEST(FillCells, EachDirectionCopiesTheEdgeOfTheSelection) {
    const struct {
        const char16_t* direction;
        std::vector<const char16_t*> column1;
        std::vector<const char16_t*> column2;
    } cases[] = {
        {u"DOWN", {u"a1", u"a2", u"a2", u"a2", u"a2"}, {u"b1", u"b2", u"b2", u"b2", u"b2"}},
        {u"UP", {u"a1", u"a5", u"a5", u"a5", u"a5"}, {u"b1", u"b5", u"b5", u"b5", u"b5"}},
        {u"RIGHT", {u"a1", u"a2", u"a3", u"a4", u"a5"}, {u"b1", u"a2", u"a3", u"a4", u"a5"}},
        {u"LEFT", {u"a1", u"b2", u"b3", u"b4", u"b5"}, {u"b1", u"b2", u"b3", u"b4", u"b5"}},
        {u"SIDEWAYS", {u"a1", u"a2", u"a3", u"a4", u"a5"}, {u"b1", u"b2", u"b3", u"b4", u"b5"}},
    };
    for (const auto& c : cases) {
        const auto sheet = Lettered();
        sheet->SetSelection({1, 2}, {2, 5});
        EXPECT_TRUE(FillCells(*sheet, QStringView(c.direction)).Message.isEmpty());
        QStringList one;
        QStringList two;
        for (const char16_t* text : c.column1) {
            one << QString::fromUtf16(text);
        }
        for (const char16_t* text : c.column2) {
            two << QString::fromUtf16(text);
        }
        EXPECT_EQ(Column(*sheet, 1), one) << QString::fromUtf16(c.direction).toStdString();
        EXPECT_EQ(Column(*sheet, 2), two) << QString::fromUtf16(c.direction).toStdString();
    }
}

TEST(FillCells, OneRowSelectionFillsNothingDownAndCommentsStay) {
    const auto sheet = Lettered();
    sheet->SetComment(1, 2, u"note"_s);
    sheet->SetSelection({1, 2}, {2, 2});
    // With a single selected row there is nothing below it to fill, so row 3 keeps "a3".
    FillCells(*sheet, u"DOWN");
    EXPECT_EQ(sheet->GetCells(1, 3), u"a3"_s);
    sheet->SetSelection({1, 2}, {1, 3});
    // Filling rows 2 to 3 copies the text of (1,2) into (1,3) but not its comment.
    FillCells(*sheet, u"DOWN");
    EXPECT_EQ(sheet->GetCells(1, 3), u"a2"_s);
    EXPECT_EQ(sheet->GetComment(1, 3), QString());
}

TEST(FillCells, AFailureIsReportedAndEarlierCellsStayWritten) {
    const auto sheet = Lettered();
    int writes = 0;
    // The second change event throws, so the fill stops there: rows 2 and 3 already hold "a1",
    // rows 4 and 5 keep their text, and the exception comes back as a message instead of leaving
    // FillCells.
    QObject::connect(sheet.get(), &SheetModel::OnChange, [&] {
        if (++writes == 2) {
            throw std::runtime_error("disk full");
        }
    });
    sheet->SetSelection({1, 1}, {1, 5});
    const FillResult result = FillCells(*sheet, u"DOWN");
    EXPECT_EQ(result.Message, u"An unhandled exception occured while filling cells."_s);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u"a1"_s, u"a1"_s, u"a1"_s, u"a4"_s, u"a5"_s}));
}

TEST(Search, CodesAndMatchTest) {
    // The codes ^P, ^l and ^T become carriage return, line feed and tab.
    EXPECT_EQ(ApplySearchCodes(u"a^Pb^lc^T"_s), u"a\rb\nc\t"_s);
    const struct {
        const char16_t* cell;
        const char16_t* pattern;
        bool wholeWord;
        bool matchCase;
        bool matches;
    } cases[] = {
        {u"Abc", u"Abc", true, true, true},     {u"Abc", u"abc", true, true, false},
        {u"Abc", u"abc", true, false, true},    {u"xAbcx", u"abc", true, false, false},
        {u"xAbcx", u"Abc", false, true, true},  {u"xAbcx", u"abc", false, true, false},
        {u"xAbcx", u"ABC", false, false, true}, {u"a\tb", u"\t", false, false, true},
    };
    // With wholeWord set, a pattern inside a longer text such as "xAbcx" does not match; without
    // it matchCase alone decides, so "ABC" is found there only when case is ignored.
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesSearch(QString::fromUtf16(c.cell), QString::fromUtf16(c.pattern),
                                c.wholeWord, c.matchCase),
                  c.matches)
            << QString::fromUtf16(c.cell).toStdString();
    }
}

// Every cell of a 3 x 2 sheet holds "m", so successive finds show the visiting order.
QList<CellPos> FindOrder(CellPos start, bool down, int finds) {
    const auto sheet = MakeSheet();
    for (int row = 1; row <= 2; ++row) {
        for (int col = 1; col <= 3; ++col) {
            sheet->SetCells(col, row, u"m"_s);
        }
    }
    sheet->MoveCurrent(start.Col, start.Row);
    QList<CellPos> order;
    for (int i = 0; i < finds; ++i) {
        // Any result other than 1 ends the walk, so the list holds only the cells reached by
        // successful finds.
        if (SearchCells(*sheet, u"m"_s, QString(), false, false, down, SearchMode::Find) != 1) {
            break;
        }
        order << sheet->Current();
    }
    return order;
}

TEST(Search, VisitsCellsInOrderBothWays) {
    // Going down from (2,1), the search runs right along the row, moves to column 1 of the next
    // row and wraps from row 2 back to row 1, reaching (3,1) again on the seventh find.
    EXPECT_EQ(FindOrder({2, 1}, true, 7),
              (QList<CellPos>{{3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}));
    // Going up from (2,2), it runs left, moves to column 3 of the row above and wraps from row 1
    // back to row 2.
    EXPECT_EQ(FindOrder({2, 2}, false, 7),
              (QList<CellPos>{{1, 2}, {3, 1}, {2, 1}, {1, 1}, {3, 2}, {2, 2}, {1, 2}}));
    // Below LastRow: Up starts as if in the last row, Down finds nothing.
    EXPECT_EQ(FindOrder({2, 9}, false, 1), (QList<CellPos>{{1, 2}}));
    EXPECT_EQ(FindOrder({2, 9}, true, 1), QList<CellPos>{});
    // More than one column right of LastCol: Up starts as if in LastCol.
    EXPECT_EQ(FindOrder({6, 2}, false, 1), (QList<CellPos>{{2, 2}}));
    // One column right of LastCol: the whole row lies to the left.
    EXPECT_EQ(FindOrder({4, 2}, false, 1), (QList<CellPos>{{3, 2}}));
    // Going down from (4,1), nothing lies to the right in row 1, so the first hit is column 1 of
    // row 2.
    EXPECT_EQ(FindOrder({4, 1}, true, 1), (QList<CellPos>{{1, 2}}));
}

TEST(Search, TheCurrentCellIsExaminedLastAndEachCellOnce) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"x", u"only"}, {u"y", u"z"}});
    sheet->MoveCurrent(2, 1);
    // The only match is the current cell itself; it is examined last, so the find still returns 1
    // and the current cell stays at (2,1).
    EXPECT_EQ(SearchCells(*sheet, u"only"_s, QString(), true, true, true, SearchMode::Find), 1);
    EXPECT_EQ(sheet->Current(), (CellPos{2, 1}));
    EXPECT_EQ(SearchCells(*sheet, u"nothing"_s, QString(), false, false, true, SearchMode::Find),
              0);
    EXPECT_EQ(sheet->Current(), (CellPos{2, 1}));
    // An empty pattern and an empty sheet both give 0 finds.
    EXPECT_EQ(SearchCells(*sheet, QString(), QString(), false, false, true, SearchMode::Find), 0);
    const auto empty = MakeSheet();
    EXPECT_EQ(SearchCells(*empty, u"x"_s, QString(), false, false, true, SearchMode::Find), 0);
}

TEST(Search, ReplaceAllIgnoresCaseInsideMatchingCells) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"Abc abc", u"ABC"}, {u"x\ty", u"abc"}});
    sheet->MoveCurrent(2, 2);
    // Match case picks the cells: "Abc abc" and "abc" contain "abc" but "ABC" does not, so 2 cells
    // count; inside "Abc abc" both occurrences are replaced regardless of case, giving "- -", and
    // the current cell does not move.
    EXPECT_EQ(SearchCells(*sheet, u"abc"_s, u"-"_s, false, true, true, SearchMode::ReplaceAll), 2);
    EXPECT_EQ(sheet->GetCells(1, 1), u"- -"_s);
    EXPECT_EQ(sheet->GetCells(2, 1), u"ABC"_s) << "does not pass the match-case test";
    EXPECT_EQ(sheet->GetCells(2, 2), u"-"_s);
    EXPECT_EQ(sheet->Current(), (CellPos{2, 2}));
    // Here ^t and ^p are lower case and still mean tab and carriage return; only "x\ty" holds a
    // tab, so one cell changes.
    EXPECT_EQ(SearchCells(*sheet, u"^t"_s, u"^p"_s, false, false, true, SearchMode::ReplaceAll), 1);
    EXPECT_EQ(sheet->GetCells(1, 2), u"x\ry"_s);
}

TEST(Search, ReplaceTheCurrentCellThenFindTheNext) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"cat", u"dog"}, {u"Cat", u"cow"}});
    sheet->MoveCurrent(2, 1);
    // The current cell "dog" does not match, so nothing is written.
    EXPECT_EQ(ReplaceCurrentCell(*sheet, u"cat"_s, u"lion"_s, false, false, true),
              ReplaceOutcome::NoMatch);
    EXPECT_EQ(sheet->GetCells(2, 1), u"dog"_s);
    sheet->MoveCurrent(1, 1);
    EXPECT_EQ(ReplaceCurrentCell(*sheet, u"cat"_s, u"lion"_s, false, false, true),
              ReplaceOutcome::Replaced);
    EXPECT_EQ(sheet->GetCells(1, 1), u"lion"_s);
    // After the replacement the current cell moves past "dog" to "Cat", which matches because case
    // is ignored.
    EXPECT_EQ(sheet->Current(), (CellPos{1, 2}));
}

TEST(SortCommand, PreselectionKeyItemsAndRange) {
    const auto sheet = MakeSheet();
    FillRows(*sheet,
             {{u"9", u""}, {u"8"}, {u"7"}, {u"6"}, {u"5"}, {u"4"}, {u"3"}, {u"2"}, {u"1"}, {u"0"}});
    sheet->SetCells(2, 0, u"Surname"_s);
    sheet->SetCells(3, 0, u"x"_s);
    // After a first item for no key, there is one item per column up to LastCol 3, each followed
    // by its title from row 0.
    EXPECT_EQ(SortKeyItems(*sheet), (QStringList{u"- undefined -"_s, u"Column 1 - "_s,
                                                 u"Column 2 - Surname"_s, u"Column 3 - x"_s}));
    sheet->SetSelection({1, 1}, {1, 10});
    // Rows 1 to 10 take in every data row and rows 4 to 4 are a single row, so both are refused;
    // rows 4 to 9 are accepted.
    EXPECT_FALSE(PreselectSelectedRows(*sheet));
    sheet->SetSelection({1, 4}, {1, 4});
    EXPECT_FALSE(PreselectSelectedRows(*sheet));
    sheet->SetSelection({1, 4}, {1, 9});
    EXPECT_TRUE(PreselectSelectedRows(*sheet));

    SortDialogState state(true);
    EXPECT_FALSE(RunSortCommand(*sheet, state)) << "no first key";
    state.Choose(0, 1);
    // With column 1 as the first key, only rows 4 to 9 are sorted, turning "6".."1" into "1".."6"
    // while rows 1 to 3 and 10 stay.
    EXPECT_TRUE(RunSortCommand(*sheet, state));
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u"9"_s, u"8"_s, u"7"_s, u"1"_s, u"2"_s, u"3"_s,
                                              u"4"_s, u"5"_s, u"6"_s, u"0"_s}));
    sheet->SetSelection({1, 9}, {1, 40});
    // The selection reaches row 40 but is clipped to LastRow 10, so rows 9 and 10 become "0" and
    // "1".
    EXPECT_TRUE(RunSortCommand(*sheet, state)) << "rows 9 to LastRow";
    EXPECT_EQ(sheet->GetCells(1, 9), u"0"_s);
    sheet->SetSelection({1, 10}, {1, 40});
    EXPECT_FALSE(RunSortCommand(*sheet, state)) << "one row is nothing to sort";
}

TEST(SortCommand, DialogEnablesListsInTurnAndResets) {
    SortDialogState state;
    EXPECT_FALSE(state.KeyEnabled[1]);
    // A non-zero first key enables the second list; the third stays disabled until the second key
    // has a value.
    state.Choose(0, 2);
    EXPECT_TRUE(state.KeyEnabled[1]);
    EXPECT_FALSE(state.KeyEnabled[2]);
    state.Choose(1, 3);
    state.Choose(2, 1);
    EXPECT_TRUE(state.KeyEnabled[2]);
    // Setting the second key back to 0 clears the third key and disables both its list and its
    // label.
    state.Choose(1, 0);
    EXPECT_EQ(state.Key[2], 0);
    EXPECT_FALSE(state.KeyEnabled[2]);
    EXPECT_FALSE(state.LabelEnabled[2]);
    state.Choose(1, 3);
    state.Choose(0, 0);
    EXPECT_EQ(state.Key[1], 0);
    EXPECT_FALSE(state.KeyEnabled[1]);
    state.Choose(0, 1);
    state.Choose(1, 1);
    state.Ascending[1] = false;
    state.SelectedRows = true;
    state.Reset();
    EXPECT_EQ(state.Key[0], 0);
    EXPECT_FALSE(state.KeyEnabled[1]);
    EXPECT_TRUE(state.LabelEnabled[1]) << "the labels keep their state";
    EXPECT_TRUE(state.Ascending[1]);
    EXPECT_FALSE(state.SelectedRows);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

class CountingBusy : public BusyIndicator {
public:
    void Begin() override { ++begun; }
    void End() override { ++ended; }
    int begun = 0;
    int ended = 0;
};

TEST(BusyIndicator, EveryLongOperationRestoresTheCursorAlsoOnFailure) {
    const auto sheet = Lettered();
    CountingBusy busy;
    sheet->SetBusyIndicator(&busy);
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    sheet->Sort(1, 5, 1, false);
    sheet->Paste(u"a\r\n"_s);
    sheet->InsertRows(2, 1);
    sheet->DeleteCols(2, 2);
    // From here on every change event throws, so the fill below fails at its first write.
    QObject::connect(sheet.get(), &SheetModel::OnChange, [] { throw std::runtime_error("stop"); });
    sheet->SetSelection({1, 1}, {1, 3});
    EXPECT_FALSE(FillCells(*sheet, u"DOWN").Message.isEmpty());
    // Counting the sort, paste, insert, delete and failed fill, the test expects at least five
    // starts and an end for each start, even though the fill threw.
    EXPECT_GE(busy.begun, 5);
    EXPECT_EQ(busy.begun, busy.ended);
}

} // namespace
} // namespace qv
