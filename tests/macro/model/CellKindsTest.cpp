/*
 * Tests the CellKinds helpers on a bare SheetModel: ClassifyCell, the prefix converters, the
 * auto-tab and comment prefixes, automatic titles and command auto-insert. Row 0 holds the column
 * titles and column 0 is fixed. ClassifyCell and AutoInsertCommand take the row before the column,
 * while SetCells and GetCells take the column first.
 */
#include "macro/model/CellKinds.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Two commands, *SAVE and *NEXT, under a Forms group.
CommandTable Commands() {
    return CommandTable::fromLines(
        {u"Command\tForms\tDescription"_s, u"*SAVE\t^s\tsave"_s, u"*NEXT\t{DOWN}\tnext"_s});
}

OptionsRec Options(bool pasteLoad, const QString& commentPrefix = {}) {
    OptionsRec o;
    o.pasteLoad = pasteLoad;
    o.cellComment = commentPrefix;
    return o;
}

// Row 1, columns 1 to 8, hold one cell of each kind, and each pass runs with the comment prefix
// "//". In a paste load a single backslash marks keystrokes, while a double backslash, plain text
// and a lone backslash are data. In a keystroke load the single-backslash cell is data and plain
// or blank cells are keystrokes. In both, *save is matched without regard to case, and *SL2 counts
// as a command although it is not in the table.
TEST(ClassifyCell, KindsFollowTheLoadMethodAndPrefixes) {
    SheetModel sheet;
    const CommandTable commands = Commands();
    const QString cells[] = {u"\\abc"_s, u"\\\\abc"_s, u"abc"_s,  u""_s,
                             u"*save"_s, u"//note"_s,  u"*SL2"_s, u"\\"_s};
    for (int i = 0; i < int(std::size(cells)); ++i) {
        sheet.SetCells(i + 1, 1, cells[i]);
    }
    sheet.SetCells(9, 2, u"x"_s); // extends the data area to column 9, row 2
    const struct {
        bool pasteLoad;
        CellKind kinds[8];
    } cases[] = {
        {true,
         {CellKind::Keystroke, CellKind::Data, CellKind::Data, CellKind::Blank, CellKind::Command,
          CellKind::Comment, CellKind::Command, CellKind::Keystroke}},
        {false,
         {CellKind::Data, CellKind::Keystroke, CellKind::Keystroke, CellKind::Keystroke,
          CellKind::Command, CellKind::Comment, CellKind::Command, CellKind::Data}},
    };
    for (const auto& c : cases) {
        const OptionsRec options = Options(c.pasteLoad, u"//"_s);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(ClassifyCell(sheet, 1, i + 1, commands, options), c.kinds[i])
                << "column " << i + 1 << (c.pasteLoad ? " paste" : " keys");
        }
    }
    const OptionsRec options = Options(true);
    // Row 0 and column 0 are fixed, and row 3 lies below the data, which ends at row 2.
    EXPECT_EQ(ClassifyCell(sheet, 0, 1, commands, options), CellKind::Fixed);
    EXPECT_EQ(ClassifyCell(sheet, 1, 0, commands, options), CellKind::Fixed);
    EXPECT_EQ(ClassifyCell(sheet, 3, 1, commands, options), CellKind::Unused);
    // A comment prefix is only one when it is set.
    EXPECT_EQ(ClassifyCell(sheet, 1, 6, commands, Options(true)), CellKind::Data);
    EXPECT_EQ(CellKindName(CellKind::Keystroke), u"KEYSTROKE"_s);
}

// Toggle adds a backslash to plain cells and removes a single one, while commands and double
// backslashes stay. The converters return true only when something changed, so a second
// ConvertToCopyAndPaste returns false.
TEST(SwitchLoadMethod, TogglesThePrefixButNotOnCommandsOrDoubleBackslashes) {
    SheetModel sheet;
    const CommandTable commands = Commands();
    sheet.SetCells(1, 0, u"Data"_s);
    sheet.SetCells(2, 0, u"Mine"_s);
    sheet.SetCells(1, 1, u"abc"_s);
    sheet.SetCells(2, 1, u"\\x"_s);
    sheet.SetCells(3, 1, u"*SAVE"_s);
    sheet.SetCells(4, 1, u"\\\\lit"_s);
    sheet.SetCells(1, 2, u"def"_s);
    const CellRect all{1, 1, 10, 10};
    EXPECT_TRUE(SwitchLoadMethod(sheet, all, PrefixChange::Toggle, commands));
    EXPECT_EQ(sheet.GetCells(1, 1), u"\\abc"_s);
    EXPECT_EQ(sheet.GetCells(2, 1), u"x"_s);
    EXPECT_EQ(sheet.GetCells(3, 1), u"*SAVE"_s);
    EXPECT_EQ(sheet.GetCells(4, 1), u"\\\\lit"_s);
    EXPECT_EQ(sheet.GetCells(1, 2), u"\\def"_s);
    // First-row changes swap "Data" and "Keystrokes" titles; other titles stay.
    EXPECT_EQ(sheet.GetCells(1, 0), u"Keystrokes"_s);
    EXPECT_EQ(sheet.GetCells(2, 0), u"Mine"_s);

    EXPECT_TRUE(ConvertToCopyAndPaste(sheet, all, Options(true), commands));
    EXPECT_EQ(sheet.GetCells(1, 1), u"abc"_s);
    EXPECT_FALSE(ConvertToCopyAndPaste(sheet, all, Options(true), commands));
    EXPECT_TRUE(ConvertToKeystrokes(sheet, CellRect{1, 1, 1, 1}, Options(true), commands));
    EXPECT_EQ(sheet.GetCells(1, 1), u"\\abc"_s);
    // A selection beyond the data does nothing.
    EXPECT_FALSE(SwitchLoadMethod(sheet, CellRect{5, 1, 6, 1}, PrefixChange::Add, commands));
}

// The & prefix goes on every cell except commands, is not doubled on "&def", and comes off again.
// An empty comment prefix changes nothing. Commenting also covers commands, and the second call
// returns false because every cell already has the prefix.
TEST(PrefixCommands, AutoTabAndCommentPrefixes) {
    SheetModel sheet;
    const CommandTable commands = Commands();
    sheet.SetCells(1, 1, u"abc"_s);
    sheet.SetCells(2, 1, u"&def"_s);
    sheet.SetCells(3, 1, u"*NEXT"_s);
    const CellRect all{1, 1, 3, 1};
    EXPECT_TRUE(SetNoAutoTab(sheet, all, true, commands));
    EXPECT_EQ(sheet.GetRows(1).mid(1, 3), (QStringList{u"&abc"_s, u"&def"_s, u"*NEXT"_s}));
    EXPECT_TRUE(SetNoAutoTab(sheet, all, false, commands));
    EXPECT_EQ(sheet.GetRows(1).mid(1, 3), (QStringList{u"abc"_s, u"def"_s, u"*NEXT"_s}));

    EXPECT_FALSE(SetCommented(sheet, all, true, QString()));
    EXPECT_TRUE(SetCommented(sheet, all, true, u"--"_s));
    EXPECT_EQ(sheet.GetCells(3, 1), u"--*NEXT"_s);
    EXPECT_FALSE(SetCommented(sheet, all, true, u"--"_s));
    EXPECT_TRUE(SetCommented(sheet, all, false, u"--"_s));
    EXPECT_EQ(sheet.GetCells(1, 1), u"abc"_s);
}

// The returned list holds the columns whose titles changed. The user's "Customer" title stays,
// while the "*NEXT" title over the data cell "y" is replaced by "Data". With keystrokes as the
// default method, "SO-1" becomes Keystrokes and the backslashed "\{TAB}" becomes Data.
TEST(AutoTitles, FollowTheFirstRowUnlessTheUserTypedATitle) {
    SheetModel sheet;
    const CommandTable commands = Commands();
    sheet.SetCells(1, 1, u"SO-1"_s);
    sheet.SetCells(2, 1, u"\\{TAB}"_s);
    sheet.SetCells(3, 1, u"*SAVE"_s);
    sheet.SetCells(4, 1, u"x"_s);
    sheet.SetCells(4, 0, u"Customer"_s);
    sheet.SetCells(5, 0, u"*NEXT"_s);
    sheet.SetCells(5, 1, u"y"_s);
    EXPECT_EQ(RefreshAutoTitles(sheet, 1, 5, commands, Options(true)), (QList<int>{1, 2, 3, 5}));
    EXPECT_EQ(sheet.GetRows(0).mid(1, 5),
              (QStringList{u"Data"_s, u"Keystrokes"_s, u"*SAVE"_s, u"Customer"_s, u"Data"_s}));
    // With keystrokes as the default method the plain cells are keystrokes.
    RefreshAutoTitles(sheet, 1, 5, commands, Options(false));
    EXPECT_EQ(sheet.GetRows(0).mid(1, 2), (QStringList{u"Keystrokes"_s, u"Data"_s}));
}

// Column 2's title *SAVE makes it a command column, and the data ends at row 3. Under a default
// OptionsRec the empty cell at row 2 is filled. Column 1's "Data" title, the filled row 3 and row
// 5 below the data are all refused.
TEST(AutoInsert, FillsEmptyCellsOfACommandColumn) {
    SheetModel sheet;
    const CommandTable commands = Commands();
    sheet.SetCells(2, 0, u"*SAVE"_s);
    sheet.SetCells(1, 0, u"Data"_s);
    sheet.SetCells(1, 3, u"x"_s);
    sheet.SetCells(2, 3, u"y"_s);
    OptionsRec options;
    EXPECT_TRUE(AutoInsertCommand(sheet, 2, 2, commands, options));
    EXPECT_EQ(sheet.GetCells(2, 2), u"*SAVE"_s);
    EXPECT_FALSE(AutoInsertCommand(sheet, 2, 1, commands, options)); // not a command column
    EXPECT_FALSE(AutoInsertCommand(sheet, 3, 2, commands, options)); // not empty
    EXPECT_FALSE(AutoInsertCommand(sheet, 5, 2, commands, options)); // below the data
    options.autoInsert = false;
    EXPECT_FALSE(AutoInsertCommand(sheet, 1, 2, commands, options));
}

} // namespace
} // namespace qv
