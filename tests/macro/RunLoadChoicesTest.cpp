/*
 * Exercises RunLoadChoices against a LoadDocument built in SetUp: how PresetScopes picks each
 * sheet's scope from its selection, how RowsEdited clamps the row boxes, which message CheckOK
 * returns, how IsBrowserCompatible judges the sheets' cells, and how FillLoadParams turns the
 * answers into a LoadParamsRec. Table-driven tests build a fresh RunLoadChoices for each case, or
 * copy the fixture's, so one case's answers never reach the next. Where a case changes the shared
 * load, it resets it first, with NewLoad, a new selection or a cleared option.
 */
#include "macro/RunLoadChoices.h"

#include "browser/model/HTMLInfo.h"
#include "loadfile/LoadDocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// A load whose header and footer sheets use columns 1..6 of row 1 and whose main sheet uses
// columns 1..4 of rows 1..120.
class RunLoadChoicesTest : public ::testing::Test {
protected:
    // The main sheet's last used row, 120, is the limit that the row clamping in RowsEdited and
    // FillLoadParams is checked against.
    void SetUp() override {
        LoadDefaults defaults;
        // The first line names the table's columns and the second adds *SAVE, the only command the
        // load knows.
        defaults.commands = CommandTable::fromLines(
            {u"Command\tForms\tWeb\tDescription"_s, u"*SAVE\t^s\t{ENTER}\tsave"_s});
        load = std::make_unique<LoadDocument>(std::move(defaults));
        // Six used columns in header and footer give FillLoadParams the 1..6 column range that an
        // unselected sheet falls back to.
        for (int c = 1; c <= 6; ++c) {
            load->header().SetCells(c, 1, u"h"_s);
            load->footer().SetCells(c, 1, u"f"_s);
        }
        for (int r = 1; r <= 120; ++r) {
            for (int c = 1; c <= 4; ++c) {
                load->main().SetCells(c, r, u"m"_s);
            }
        }
        // A window and a group are filled so that the base choices pass CheckOK; the failing cases
        // clear one of them.
        choices.window = u"Target"_s;
        choices.group = u"Forms"_s;
    }

    // Corners are given as points with the column first, so left and right are columns and top and
    // bottom are rows.
    static void Select(SheetModel& sheet, int left, int top, int right, int bottom) {
        sheet.SetSelection({left, top}, {right, bottom});
    }

    std::unique_ptr<LoadDocument> load;
    RunLoadChoices choices;
};

TEST_F(RunLoadChoicesTest, ScopesArePresetFromTheSelections) {
    // Per the table, a selection that spans more than one column of the one-row header, or more
    // than one cell of main, gives SelectedCells, and a single cell sends SelectedCells back to
    // AllCells. A two-row selection in the header stays AllCells, and TheseRows on a single main
    // cell is kept. A DontLoad header stays out for a single cell, but a two-column footer
    // selection turns DontLoad into SelectedCells.
    const struct {
        const char* what;
        int sheet;
        CellRect selection;
        SheetScope before;
        SheetScope expected;
    } cases[] = {
        {"header over three columns",
         LoadDocument::Header,
         {3, 1, 5, 1},
         SheetScope::AllCells,
         SheetScope::SelectedCells},
        {"header over two rows of one column",
         LoadDocument::Header,
         {2, 1, 2, 2},
         SheetScope::AllCells,
         SheetScope::AllCells},
        {"header back from selected cells",
         LoadDocument::Header,
         {2, 1, 2, 1},
         SheetScope::SelectedCells,
         SheetScope::AllCells},
        {"header left out stays out",
         LoadDocument::Header,
         {2, 1, 2, 1},
         SheetScope::DontLoad,
         SheetScope::DontLoad},
        {"main over two rows",
         LoadDocument::Main,
         {2, 3, 2, 4},
         SheetScope::AllCells,
         SheetScope::SelectedCells},
        {"main over two columns",
         LoadDocument::Main,
         {2, 3, 3, 3},
         SheetScope::TheseRows,
         SheetScope::SelectedCells},
        {"main single cell keeps these rows",
         LoadDocument::Main,
         {2, 3, 2, 3},
         SheetScope::TheseRows,
         SheetScope::TheseRows},
        {"main back from selected cells",
         LoadDocument::Main,
         {2, 3, 2, 3},
         SheetScope::SelectedCells,
         SheetScope::AllCells},
        {"footer over two columns",
         LoadDocument::Footer,
         {1, 1, 2, 1},
         SheetScope::DontLoad,
         SheetScope::SelectedCells},
    };
    for (const auto& c : cases) {
        RunLoadChoices fresh;
        // The array is indexed by the LoadDocument sheet numbers, so its order must match Header,
        // Main and Footer, which are 0, 1 and 2 here.
        SheetScope* scopes[] = {&fresh.header, &fresh.main, &fresh.footer};
        *scopes[c.sheet] = c.before;
        // Every sheet is first reduced to the single cell 1,1, so only the case's own sheet
        // carries a wider selection.
        for (int s = 0; s < 3; ++s) {
            Select(load->sheet(s), 1, 1, 1, 1);
        }
        Select(load->sheet(c.sheet), c.selection.Left, c.selection.Top, c.selection.Right,
               c.selection.Bottom);
        fresh.PresetScopes(*load);
        EXPECT_EQ(*scopes[c.sheet], c.expected) << c.what;
    }
}

// Per the cases, a filled pair chooses TheseRows and is kept even when reversed. A last row of
// 900, or one too big for any integer, becomes 120, and a first row of 0 becomes 1. When either
// box is empty, nothing is chosen and both texts stay as typed.
TEST_F(RunLoadChoicesTest, EditedRowBoxesChooseTheseRowsWithinTheData) {
    const struct {
        QString first, last;
        bool chosen;
        QString expectedFirst, expectedLast;
    } cases[] = {
        {u"5"_s, u"3"_s, true, u"5"_s, u"3"_s},
        {u"5"_s, u"900"_s, true, u"5"_s, u"120"_s},
        {u"0"_s, u"7"_s, true, u"1"_s, u"7"_s},
        {u"5"_s, u"99999999999999999999"_s, true, u"5"_s, u"120"_s},
        {u"5"_s, QString(), false, u"5"_s, QString()},
        {QString(), u"900"_s, false, QString(), u"900"_s},
    };
    for (const auto& c : cases) {
        RunLoadChoices fresh;
        fresh.firstRow = c.first;
        fresh.lastRow = c.last;
        // The data limit passed in is 120, the last row that SetUp fills on main.
        fresh.RowsEdited(load->main().LastRow());
        EXPECT_EQ(fresh.main == SheetScope::TheseRows, c.chosen) << c.first.toStdString();
        EXPECT_EQ(fresh.firstRow, c.expectedFirst);
        EXPECT_EQ(fresh.lastRow, c.expectedLast);
    }
}

// CheckOK returns the message to show, or nullopt when the answers pass. Where several checks
// fail, the later one decides: a missing window with reversed rows reports the reversed rows, and
// reversed rows beyond the data report the first row beyond the data.
TEST_F(RunLoadChoicesTest, OkChecksAnswerTheLastFailingMessage) {
    struct Case {
        const char* what;
        std::function<void(RunLoadChoices&, LoadDocument&)> setup;
        std::optional<QString> expected;
    };
    // Builds a setup step that chooses TheseRows with the two given box texts.
    const auto rows = [](const QString& first, const QString& last) {
        return [first, last](RunLoadChoices& c, LoadDocument&) {
            c.main = SheetScope::TheseRows;
            c.firstRow = first;
            c.lastRow = last;
        };
    };
    const Case cases[] = {
        {"all well", [](RunLoadChoices&, LoadDocument&) {}, std::nullopt},
        {"no window", [](RunLoadChoices& c, LoadDocument&) { c.window.clear(); },
         kNoTargetOrGroupText},
        {"no group", [](RunLoadChoices& c, LoadDocument&) { c.group.clear(); },
         kNoTargetOrGroupText},
        {"rows well", rows(u"5"_s, u"120"_s), std::nullopt},
        {"a row box empty", rows(u"5"_s, QString()), kRowsMissingText},
        {"rows reversed", rows(u"5"_s, u"3"_s), kRowsReversedText},
        {"first row beyond the data", rows(u"130"_s, u"140"_s), kFirstRowBeyondDataText},
        {"reversed and beyond the data", rows(u"140"_s, u"130"_s), kFirstRowBeyondDataText},
        {"no window and reversed rows",
         [&](RunLoadChoices& c, LoadDocument& l) {
             // The row setup runs first and the window is cleared afterwards, so both faults are
             // present when CheckOK runs.
             rows(u"5"_s, u"3"_s)(c, l);
             c.window.clear();
         },
         kRowsReversedText},
        {"rows ignored unless these rows are chosen",
         [](RunLoadChoices& c, LoadDocument&) {
             // Reversed rows are set, but main keeps its default scope, so no row check fails.
             c.firstRow = u"5"_s;
             c.lastRow = u"3"_s;
         },
         std::nullopt},
        {"named windows with data cells",
         [](RunLoadChoices& c, LoadDocument&) {
             // With Browser Control on, IE-only windows and the fixture's plain data cells, a
             // default-constructed finder yields the browser-not-found message.
             c.settings.useBC = true;
             c.SetIEOnly(true);
         },
         kBrowserNotFoundText},
        {"named windows, data cells, auto tab, no browser",
         [](RunLoadChoices& c, LoadDocument& l) {
             c.settings.useBC = true;
             c.SetIEOnly(true);
             l.options.autoTab = true;
         },
         kBrowserNotFoundText},
        {"browser choices ignored without Browser Control",
         [](RunLoadChoices& c, LoadDocument& l) {
             // Without useBC, neither the IE-only choice nor auto tab produces a message.
             c.SetIEOnly(true);
             l.options.autoTab = true;
         },
         std::nullopt},
        {"stop if not IE in the active window",
         [](RunLoadChoices& c, LoadDocument&) {
             c.settings.useBC = true;
             c.settings.stopIfNotIE = true;
         },
         kBrowserNotFoundText},
    };
    for (const Case& c : cases) {
        // Copying the fixture's choices keeps the window and group filled for every case.
        RunLoadChoices fresh = choices;
        // Cases set autoTab on the shared load, so it is cleared before each one.
        load->options.autoTab = false;
        c.setup(fresh, *load);
        EXPECT_EQ(fresh.CheckOK(*load, NamedBrowserFinder()), c.expected) << c.what;
    }
}

// The finder is asked about the chosen window title, here "Target", exactly once per check. When
// it reports a browser, the sheets' plain data gives the not-compatible message, or the auto-tab
// message while auto tab is on, in line with the last failing check winning.
TEST_F(RunLoadChoicesTest, BrowserChecksUseTheFinderAndTheSheets) {
    choices.settings.useBC = true;
    choices.SetIEOnly(true);
    QStringList looked;
    const NamedBrowserFinder found = [&](const QString& title) {
        looked << title;
        return true;
    };
    EXPECT_EQ(choices.CheckOK(*load, found), kNotBrowserCompatibleText);
    EXPECT_EQ(looked, QStringList{u"Target"_s});
    load->options.autoTab = true;
    EXPECT_EQ(choices.CheckOK(*load, found), kAutoTabWithBrowserText);
    load->options.autoTab = false;
    // NewLoad empties the sheets, and a single GOURL command then leaves nothing incompatible.
    load->NewLoad();
    load->main().SetCells(1, 1, u"GOURL(http://example.test)"_s);
    EXPECT_EQ(choices.CheckOK(*load, found), std::nullopt);
    EXPECT_EQ(choices.CheckOK(*load, [](const QString&) { return false; }), kBrowserNotFoundText);
}

// While IE-only windows are chosen, SetStopIfNotIE(false) leaves stopIfNotIE ticked; it clears
// only after IE-only is turned off.
TEST_F(RunLoadChoicesTest, NamedWindowsKeepTheStopCheckTicked) {
    choices.SetIEOnly(true);
    EXPECT_TRUE(choices.settings.stopIfNotIE);
    choices.SetStopIfNotIE(false);
    EXPECT_TRUE(choices.settings.stopIfNotIE);
    choices.SetIEOnly(false);
    choices.SetStopIfNotIE(false);
    EXPECT_FALSE(choices.settings.stopIfNotIE);
}

// Per the cases, commands are matched without regard to case, the GOURL and WAITONBUSY forms by
// their start, and the exact words only when whole, so "*CLEARX" fails. Any data or blank cell
// makes the load incompatible. Cells that start with the comment prefix, compared case-sensitively
// as stored, are skipped, and a column bound to an HTMLInfo title object is not checked at all.
TEST_F(RunLoadChoicesTest, BrowserCompatibilityLooksAtEveryUnboundColumn) {
    const struct {
        const char* what;
        QStringList column; // rows 1.. of main column 1
        QString commentPrefix;
        bool boundToField;
        bool compatible;
    } cases[] = {
        {"safe commands",
         {u"*SL(1)"_s, u"*cwMain"_s, u"*LOV(A)"_s, u"gourl(x)"_s, u"WAITONBUSY(0)"_s},
         QString(),
         false,
         true},
        {"exact words",
         {u"*clear"_s, u"GOBACK"_s, u"GOHOME"_s, u"GOFORWARD"_s, u"QUIT"_s},
         QString(),
         false,
         true},
        {"word with more text", {u"*CLEARX"_s}, QString(), false, false},
        {"data cell", {u"*SL1"_s, u"hello"_s}, QString(), false, false},
        {"blank cell among commands", {u"*SL1"_s, QString(), u"*SL1"_s}, QString(), false, false},
        {"comments", {u"#note"_s, u"*SL1"_s}, u"#"_s, false, true},
        {"comment prefix compared as stored", {u"REM x"_s}, u"rem"_s, false, false},
        {"data in a column with a browser field",
         {u"hello"_s, QString(), u"x"_s},
         QString(),
         true,
         true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty load, so cells from earlier cases cannot change the
        // result.
        load->NewLoad();
        load->options.cellComment = c.commentPrefix;
        for (int r = 0; r < c.column.size(); ++r) {
            load->main().SetCells(1, r + 1, c.column[r]);
        }
        if (c.boundToField) {
            // Giving column 1 an HTMLInfo title object binds it to a browser field, and its data
            // is then allowed.
            load->main().SetTitleObject(1, std::make_unique<HTMLInfo>());
        }
        EXPECT_EQ(IsBrowserCompatible(*load), c.compatible) << c.what;
    }
    // The header and footer count too.
    load->NewLoad();
    load->footer().SetCells(1, 1, u"data"_s);
    EXPECT_FALSE(IsBrowserCompatible(*load));
}

// The header takes the selected columns 3..5. The footer is left out but still gets its full used
// columns 1..6. Main's rows 5..900 are cut to 5..120 over its used columns 1..4.
TEST_F(RunLoadChoicesTest, ScopeRecordFollowsTheAnswers) {
    LoadParamsRec params = NewLoadParams(*load);
    choices.header = SheetScope::SelectedCells;
    Select(load->header(), 3, 1, 5, 1);
    choices.footer = SheetScope::DontLoad;
    choices.main = SheetScope::TheseRows;
    choices.firstRow = u"5"_s;
    choices.lastRow = u"900"_s;
    choices.stepMode = true;
    choices.FillLoadParams(params, *load);
    EXPECT_EQ(params.headerFirstCol, 3);
    EXPECT_EQ(params.headerLastCol, 5);
    EXPECT_EQ(params.mainFirstRow, 5);
    EXPECT_EQ(params.mainLastRow, 120);
    EXPECT_EQ(params.mainFirstCol, 1);
    EXPECT_EQ(params.mainLastCol, 4);
    EXPECT_EQ(params.footerFirstCol, 1);
    EXPECT_EQ(params.footerLastCol, 6);
    EXPECT_TRUE(params.stepMode);
    EXPECT_EQ(params.headerScope, SheetScope::SelectedCells);
    EXPECT_EQ(params.mainScope, SheetScope::TheseRows);
    EXPECT_EQ(params.footerScope, SheetScope::DontLoad);
}

// The selection covers columns 2..9 and rows 100..400; against main's 4 used columns and 120 rows,
// it becomes columns 2..4 and rows 100..120. Step mode stays off when it is not chosen.
TEST_F(RunLoadChoicesTest, SelectedMainCellsAreLimitedToTheUsedArea) {
    LoadParamsRec params = NewLoadParams(*load);
    choices.main = SheetScope::SelectedCells;
    Select(load->main(), 2, 100, 9, 400);
    choices.FillLoadParams(params, *load);
    EXPECT_EQ(params.mainFirstRow, 100);
    EXPECT_EQ(params.mainLastRow, 120);
    EXPECT_EQ(params.mainFirstCol, 2);
    EXPECT_EQ(params.mainLastCol, 4);
    EXPECT_FALSE(params.stepMode);
}

} // namespace
} // namespace qv
