/*
 * Tests the tab-separated command table: building it from lines, expanding a command cell into the
 * text of one group column, listing group names, writing lines back, editing group columns,
 * recognising command text, and reading and writing the commands file. Sample builds the table the
 * first four tests share. The file tests write into a fresh temporary folder, and the last test
 * reads the table kept in the source tree's data folder.
 */
#include "macro/model/CommandTable.h"

#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Row 0 is the title row: column 0 heads the command names, the middle columns are groups and the
// last is Description. The lower-case *save row repeats the first name, so the tests can show that
// lookup stops at the earlier *SAVE row.
CommandTable Sample() {
    return CommandTable::fromLines({
        u"Command\tOracle\tWeb\tDescription"_s,
        u"*SAVE\t^s\t{ENTER}\tsave"_s,
        u"*NEXT\t{DOWN}\t\tnext record"_s,
        u"*save\tsecond\tsecond\tnever reached"_s,
    });
}

TEST(CommandTable, ExpandsByNameWithoutCaseAndByGroupExactly) {
    const CommandTable t = Sample();
    // Each case traces a cell and a group to the expanded text. The name finds row 1 without
    // regard to case. The group is then matched against the titles with exact case, and a group
    // that matches no title falls back to column 1, so "web" gives "^s" rather than "{ENTER}".
    // Text that names no command comes back unchanged, and Description counts as a title like any
    // other.
    const struct {
        const char16_t* cell;
        const char16_t* group;
        const char16_t* expected;
    } cases[] = {
        {u"*save", u"Oracle", u"^s"},
        {u"*SAVE", u"Web", u"{ENTER}"},
        {u"*SAVE", u"web", u"^s"}, // group names match exactly; unknown means column 1
        {u"*SAVE", u"Nope", u"^s"},
        {u"*NEXT", u"Web", u""}, // an empty group cell sends nothing
        {u"plain data", u"Web", u"plain data"},
        {u"*SAVE", u"Description", u"save"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.ExpandCommand(QString::fromUtf16(c.cell), QString::fromUtf16(c.group)),
                  QString::fromUtf16(c.expected));
    }
    // When several titles match, the last one wins.
    CommandTable twice = CommandTable::fromLines({u"C\tG\tG\tDescription"_s, u"X\t1\t2\td"_s});
    EXPECT_EQ(twice.ExpandCommand(u"x"_s, u"G"_s), u"2"_s);
}

TEST(CommandTable, GroupNamesFollowTheTitleRow) {
    // Group names are the titles between column 0 and Description, in column order.
    EXPECT_EQ(Sample().groupNames(), (QStringList{u"Oracle"_s, u"Web"_s}));
    // With a Description column, a column titled Feedback in position 1 is left out of the groups.
    // The next check shows the same title counts as a group once Description is gone.
    EXPECT_EQ(CommandTable::fromLines({u"C\tFeedback\tA\tDescription"_s}).groupNames(),
              QStringList{u"A"_s});
    // Without a "Description" column every column after the first is a group.
    EXPECT_EQ(CommandTable::fromLines({u"C\tFeedback\tA"_s}).groupNames(),
              (QStringList{u"Feedback"_s, u"A"_s}));
}

TEST(CommandTable, LinesDropRowsWithoutAName) {
    CommandTable t = Sample();
    t.setCell(5, 0, u"*LATE"_s); // grows the table, leaving row 4 empty
    t.setCell(0, 0, QString());  // a title row without a first title is not written either
    const QStringList lines = t.toLines();
    // Four lines remain from the six rows: the emptied title row and the empty row 4 are dropped,
    // leaving the three sample rows and *LATE.
    EXPECT_EQ(lines.size(), 4);
    // *LATE is padded with three empty cells, so every line keeps the table's four columns.
    EXPECT_EQ(lines.last(), u"*LATE\t\t\t"_s);
    // Reading the written lines and writing them again gives the same text.
    EXPECT_EQ(CommandTable::fromLines(lines).toLines(), lines);
}

TEST(CommandTable, GroupEditingChecksNamesAndColumns) {
    CommandTable t = Sample();
    // AddGroup returns a message on refusal and an empty optional on success.
    EXPECT_EQ(t.AddGroup(1, QString()), u"Group name must not be blank."_s);
    // Uniqueness is checked without case against every title, including Description, so both
    // "oracle" and "DESCRIPTION" are refused.
    EXPECT_EQ(t.AddGroup(1, u"oracle"_s), u"Group name must be unique."_s);
    EXPECT_EQ(t.AddGroup(1, u"DESCRIPTION"_s), u"Group name must be unique."_s);
    // Adding at column 1 inserts to the right of it: Java lands at column 2 and Web moves to 3.
    EXPECT_FALSE(t.AddGroup(1, u"Java"_s).has_value());
    EXPECT_EQ(t.groupNames(), (QStringList{u"Oracle"_s, u"Java"_s, u"Web"_s}));
    EXPECT_EQ(t.cell(1, 3), u"{ENTER}"_s);              // cells moved right with their column
    EXPECT_FALSE(t.AddGroup(4, u"Last"_s).has_value()); // on "Description": just left of it
    EXPECT_EQ(t.cell(0, 4), u"Last"_s);
    EXPECT_EQ(t.cell(0, 5), u"Description"_s);

    // Column 0 and the last column, now 5 after "Last" was added, are both refused.
    EXPECT_EQ(t.RenameGroup(0, u"X"_s), u"You can't rename this column."_s);
    EXPECT_EQ(t.RenameGroup(5, u"X"_s), u"You can't rename this column."_s);
    EXPECT_EQ(t.RenameGroup(1, u"ORACLE"_s), u"Group name must be unique."_s); // its own name
    EXPECT_FALSE(t.RenameGroup(1, u"EBS"_s).has_value());

    // Column 0 cannot be deleted. Deleting column 2 (Java) shifts later cells left, so {ENTER} is
    // back in column 2 and the count drops from six to five.
    EXPECT_EQ(t.DeleteGroup(0), u"You can't delete this column."_s);
    EXPECT_FALSE(t.DeleteGroup(2).has_value());
    EXPECT_EQ(t.groupNames(), (QStringList{u"EBS"_s, u"Web"_s, u"Last"_s}));
    EXPECT_EQ(t.cell(1, 2), u"{ENTER}"_s);
    EXPECT_EQ(t.columnCount(), 5);
}

// The cases cover three kinds of recognition. A name from the table matches without case, but only
// as the whole name, so *SAVEX fails. Built-in words match with or without an argument list. The
// *LOV( shape needs its closing bracket. *ML is accepted bare while *MR needs brackets, and empty
// text is never a command.
TEST(IsCommand, RecognisesNamesBuiltInWordsAndTheListOfValuesShape) {
    const CommandTable t = Sample();
    const struct {
        const char16_t* text;
        bool command;
    } cases[] = {
        {u"", false},           {u"*save", true},         {u"*SAVEX", false},
        {u"*CW(Orders)", true}, {u"*cwOrders", true},     {u"*SL2.5", true},
        {u"*ML(10,20)", true},  {u"*ML", true},           {u"*MR(1,2)", true},
        {u"*MR", false},        {u"prompt(Check)", true}, {u"WAITONBUSY(0)", true},
        {u"GOURL(x)", true},    {u"goback", true},        {u"QUITTING", true},
        {u"PHP(f)", true},      {u"*CLEAR", true},        {u"*LOV(ABC)", true},
        {u"*lov(abc)", true},   {u"*LOV(ABC", false},     {u"data", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCommand(QString::fromUtf16(c.text), t), c.command)
            << QString::fromUtf16(c.text).toStdString();
    }
}

// A missing file yields an empty table and an error text that begins with the fixed sentence and a
// blank line; only that start is checked.
TEST(CommandsFile, MissingUnreadableAndWrittenFiles) {
    const QString folder = test::MakeTempFolder(u"commands"_s);
    const CommandFileResult missing = ReadCommandsFile(folder + u"/commands.dat"_s);
    EXPECT_TRUE(missing.error.startsWith(
        u"The commands.dat file is missing and default macro commands cannot be loaded.\n\n"_s));
    EXPECT_TRUE(missing.table.isEmpty());

    CommandTable t = Sample();
    // Blanking the *NEXT name means that row is left out of the file, so the file holds three
    // lines and reading it back gives three rows.
    t.setCell(2, 0, QString());
    EXPECT_TRUE(WriteCommandsFile(folder + u"/commands.dat"_s, t).isEmpty());
    QFile f(folder + u"/commands.dat"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes show CRLF line ends, the blanked *NEXT row absent and the lower-case
    // duplicate row kept.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                      "Command\tOracle\tWeb\tDescription\r\n"
                                      "*SAVE\t^s\t{ENTER}\tsave\r\n"
                                      "*save\tsecond\tsecond\tnever reached\r\n"));
    const CommandFileResult read = ReadCommandsFile(folder + u"/commands.dat"_s);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.table.rowCount(), 3);

    // A path under a folder that does not exist cannot be opened, and WriteCommandsFile returns
    // its failure text instead of an empty string.
    EXPECT_EQ(WriteCommandsFile(folder + u"/no/such/folder/commands.dat"_s, t),
              u"Failed to save the commands file."_s);
}

TEST(CommandsFile, TheShippedTableIsUsable) {
    const CommandFileResult shipped =
        ReadCommandsFile(QStringLiteral(QUORVANE_SOURCE_ROOT) + u"/data/commands.dat"_s);
    ASSERT_TRUE(shipped.error.isEmpty());
    const CommandTable& t = shipped.table;
    EXPECT_EQ(t.cell(0, t.columnCount() - 1), u"Description"_s);
    EXPECT_TRUE(t.groupNames().contains(u"Oracle Forms"_s));
    // Keystrokes under the default load method, copy and paste.
    EXPECT_EQ(t.ExpandCommand(u"*save"_s, u"Oracle Forms"_s), u"\\^s"_s);
    // Every group cell must be empty or begin with a backslash. The bound col + 1 < columnCount
    // skips the Description column, and starting at row 1 and column 1 skips the titles and names.
    for (int row = 1; row < t.rowCount(); ++row) {
        for (int col = 1; col + 1 < t.columnCount(); ++col) {
            const QString text = t.cell(row, col);
            EXPECT_TRUE(text.isEmpty() || text.startsWith(u'\\')) << text.toStdString();
        }
    }
    // No shipped name may be taken for a built-in command.
    for (const QString& name : t.commandNames()) {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(BeginsWithBuiltInCommand(name)) << name.toStdString();
        EXPECT_EQ(name, name.toUpper());
    }
}

} // namespace
} // namespace qv
