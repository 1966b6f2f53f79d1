#include "macro/CommandsEditor.h"

#include "TestEnvironment.h"
#include "core/TextFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class CommandsEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = CommandTable::fromLines({u"Command\tForms\tWeb\tDescription"_s,
                                         u"*SAVE\t^s\t{ENTER}\tsave the record"_s,
                                         u"*NEXT\t{DOWN}\t{TAB}\tnext record"_s});
        chosen = u"Web"_s;
        editor = std::make_unique<CommandsEditor>(table, chosen);
        editor->Begin();
    }

    CommandTable table;
    QString chosen;
    std::unique_ptr<CommandsEditor> editor;
};

TEST_F(CommandsEditorTest, CancelBringsBackTheTableAndTheChosenGroup) {
    const CommandTable before = table;
    editor->SetCell(1, 1, u"^S"_s);
    ASSERT_EQ(editor->RenameGroup(2, u"Browser"_s), std::nullopt);
    EXPECT_EQ(chosen, u"Browser"_s);
    EXPECT_TRUE(editor->Changed());
    editor->Cancel();
    EXPECT_EQ(table, before);
    EXPECT_EQ(chosen, u"Web"_s);
}

TEST_F(CommandsEditorTest, OkKeepsTheEditsAndDropsEmptyCommandRows) {
    EXPECT_FALSE(editor->Confirm()) << "nothing changed";
    editor->SetCell(5, 0, u"*LAST"_s); // rows 3 and 4 stay empty
    editor->SetCell(2, 0, QString());
    EXPECT_TRUE(editor->Confirm());
    EXPECT_EQ(table.commandNames(), (QStringList{u"*SAVE"_s, u"*LAST"_s}));
    // The next showing starts from the confirmed table.
    editor->Begin();
    EXPECT_FALSE(editor->Changed());
    editor->Cancel();
    EXPECT_EQ(table.commandNames(), (QStringList{u"*SAVE"_s, u"*LAST"_s}));
}

TEST_F(CommandsEditorTest, GroupEditsMoveTheChosenGroup) {
    ASSERT_EQ(editor->RenameGroup(1, u"Oracle"_s), std::nullopt);
    EXPECT_EQ(chosen, u"Web"_s) << "another group was renamed";
    EXPECT_EQ(editor->RenameGroup(2, u"web"_s), u"Group name must be unique."_s);
    EXPECT_EQ(chosen, u"Web"_s);
    ASSERT_EQ(editor->DeleteGroup(2), std::nullopt);
    EXPECT_EQ(chosen, u"Oracle"_s) << "the first remaining group";
    EXPECT_EQ(table.groupNames(), QStringList{u"Oracle"_s});
    EXPECT_FALSE(editor->IsGroupColumn(0));
    EXPECT_TRUE(editor->IsGroupColumn(1));
    EXPECT_FALSE(editor->IsGroupColumn(2)) << "Description is last now";
}

TEST_F(CommandsEditorTest, MakeDefaultWritesTheFileThatLoadDefaultsReads) {
    const QString path = test::MakeTempFolder(u"commands"_s) + u"/commands.dat"_s;
    editor->SetCell(4, 0, u"*QUIT"_s);
    ASSERT_EQ(editor->MakeDefault(path), std::nullopt);
    const auto lines = ReadTextFileLines(path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 4) << "the empty row 3 is not written";
    EXPECT_EQ(lines->last(), u"*QUIT\t\t\t"_s);

    const CommandTable written = table;
    editor->SetCell(1, 1, u"changed"_s);
    ASSERT_EQ(editor->LoadDefaults(path), std::nullopt);
    EXPECT_EQ(table, written);
}

TEST_F(CommandsEditorTest, FailuresOfTheDefaultFileAreReported) {
    const QString folder = test::MakeTempFolder(u"missing"_s);
    const auto missing = editor->LoadDefaults(folder + u"/commands.dat"_s);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->startsWith(
        u"The commands.dat file is missing and default macro commands cannot be loaded.\n\n"_s));
    EXPECT_TRUE(table.isEmpty());
    // A folder where the file should be cannot be written.
    EXPECT_EQ(editor->MakeDefault(folder), u"Failed to save the commands file."_s);
}

TEST_F(CommandsEditorTest, SwitchLoadMethodLeavesCommandsAndDescriptionsAlone) {
    table = CommandTable::fromLines({u"Command\tForms\tDescription"_s, u"*SAVE\tabc\tplain"_s,
                                     u"*NEXT\t\\abc\tnote"_s, u"*BACK\t\\\\abc\t*SAVE"_s,
                                     u"*GO\t*save\tx"_s});
    editor->Begin();
    // From the command names to the descriptions: the description column is left out.
    EXPECT_TRUE(editor->SwitchLoadMethod(0, 1, 2, 4));
    EXPECT_EQ(table.cell(1, 0), u"*SAVE"_s) << "a command name is a command";
    EXPECT_EQ(table.cell(1, 1), u"\\abc"_s);
    EXPECT_EQ(table.cell(2, 1), u"abc"_s);
    EXPECT_EQ(table.cell(3, 1), u"\\\\abc"_s);
    EXPECT_EQ(table.cell(4, 1), u"*save"_s);
    EXPECT_EQ(table.cell(1, 2), u"plain"_s);
    EXPECT_EQ(table.cell(2, 2), u"note"_s);
    // A block that starts in the description column does nothing.
    EXPECT_FALSE(editor->SwitchLoadMethod(2, 1, 2, 4));
    EXPECT_EQ(table.cell(1, 2), u"plain"_s);
}

TEST(SpreadColumnsTest, SpareWidthGoesToEveryColumn) {
    const struct {
        QList<int> widths;
        int client;
        QList<int> expected;
    } cases[] = {
        {{100, 50, 50}, 310, {133, 83, 83}},   // (310 - 200 - 10) / 3 = 33
        {{100, 50, 50}, 209, {100, 50, 50}},   // nothing spare
        {{100, 50, 50}, 500, {196, 146, 146}}, // 290 / 3 = 96
        {{100, 100}, 150, {100, 100}},         // narrower than the columns
        {{}, 500, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpreadColumns(c.widths, c.client), c.expected) << c.client;
    }
}

} // namespace
} // namespace qv
