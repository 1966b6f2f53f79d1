/*
 * Drives the commands dialog through its grid and buttons against a load document built from a
 * three-line table. Scripted prompts supply the user's Yes or No answers and typed names, and
 * record every message and question. The fixture makes temporary program and user folders, chooses
 * Web as the load's group and shows the dialog. The tests check that grid edits reach
 * load->commands at once and that Cancel restores the copy taken when the dialog was shown. They
 * also check the group buttons' refusals, the commands.dat round trip through Make Default and
 * Load Defaults, and how column widths follow the window.
 */
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "core/TextFile.h"
#include "loadfile/LoadDocument.h"
#include "macro/ui/TfrmCommands.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// A title row and two commands, so the groups are Forms and Web.
const QStringList kTable{u"Command\tForms\tWeb\tDescription"_s,
                         u"*SAVE\t^s\t{ENTER}\tsave the record"_s,
                         u"*NEXT\t{DOWN}\t{TAB}\tnext record"_s};

class CommandsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        programFolder = test::MakeTempFolder(u"program"_s);
        userFolder = test::MakeTempFolder(u"user"_s);
        LoadDefaults defaults;
        defaults.commands = CommandTable::fromLines(kTable);
        load = std::make_unique<LoadDocument>(std::move(defaults));
        // Web is the chosen group, which the rename and delete tests follow.
        load->commandGroup = u"Web"_s;
        dialog =
            std::make_unique<TfrmCommands>(*load, prompts, AppPaths(programFolder, userFolder));
        dialog->show();
    }

    QTableView* Grid() const { return dialog->Grid(); }
    // Finds the button by object name and fails the test if none exists.
    void Click(const QString& name) const {
        auto* button = dialog->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The group buttons act on the current column, so selecting row 0 of a column is enough.
    void SelectColumn(int column) const {
        Grid()->setCurrentIndex(Grid()->model()->index(0, column));
    }
    // Edits go through the model's setData, as a finished cell edit would. The titles are header
    // data, not a grid row, so grid row 0 is table row 1.
    void Edit(int gridRow, int column, const QString& text) const {
        Grid()->model()->setData(Grid()->model()->index(gridRow, column), text);
    }
    QString Title(int column) const {
        return Grid()->model()->headerData(column, Qt::Horizontal).toString();
    }

    QString programFolder;
    QString userFolder;
    std::unique_ptr<LoadDocument> load;
    test::ScriptedPrompts prompts;
    // These refer into the prompt script. names queues the replies to text prompts, front first,
    // with nullopt for a cancelled prompt; questions collects the text of each prompt asked.
    std::deque<std::optional<QString>>& names = prompts.script().texts;
    QStringList& questions = prompts.script().textQuestions;
    std::unique_ptr<TfrmCommands> dialog;
};

TEST_F(CommandsDialogTest, ShowsTheTableWithABlankRowBelow) {
    // Titles are shown as header data, not as a grid row.
    EXPECT_EQ(Grid()->model()->columnCount(), 4);
    EXPECT_EQ(Grid()->model()->rowCount(), 3) << "two commands and the blank row";
    EXPECT_EQ(Title(2), u"Web"_s);
    EXPECT_EQ(Grid()->model()->index(1, 0).data().toString(), u"*NEXT"_s);
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(0, 0));
    // Typing into the blank row adds a command and a new blank row.
    Edit(2, 0, u"*QUIT"_s);
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    EXPECT_EQ(load->commands.cell(3, 0), u"*QUIT"_s);
}

TEST_F(CommandsDialogTest, CancelRestoresTheTableAndOkKeepsIt) {
    // commandsConfirmed carries one bool telling whether OK changed the table.
    QSignalSpy confirmed(dialog.get(), &TfrmCommands::commandsConfirmed);
    Edit(0, 1, u"^S^S"_s);
    // Cancel hides the dialog and undoes the edit made while it was shown.
    Click(u"btnCancel"_s);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(load->commands, CommandTable::fromLines(kTable));
    EXPECT_EQ(confirmed.count(), 0);

    dialog->show();
    Click(u"btnOK"_s);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(confirmed.takeFirst().at(0).toBool()) << "nothing changed";

    dialog->show();
    Edit(0, 1, u"^S^S"_s);
    Edit(1, 0, QString()); // an emptied command row goes on OK
    Click(u"btnOK"_s);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_TRUE(confirmed.takeFirst().at(0).toBool());
    EXPECT_EQ(load->commands.cell(1, 1), u"^S^S"_s);
    EXPECT_EQ(load->commands.commandNames(), QStringList{u"*SAVE"_s});

    // The backup is taken at every showing: Cancel now keeps the confirmed edits.
    dialog->show();
    Edit(0, 1, u"other"_s);
    // reject restores the copy taken at the latest show, which already holds ^S^S.
    dialog->reject();
    EXPECT_EQ(load->commands.cell(1, 1), u"^S^S"_s);
}

TEST_F(CommandsDialogTest, GroupButtonsRefuseWithTheirMessages) {
    const struct {
        const char* what;
        QString button;
        int column;
        std::optional<QString> name;
        QString message; // empty: accepted
        QStringList titles;
    } cases[] = {
        {"add blank", u"btnAddGroup"_s, 1, QString(), u"Group name must not be blank."_s, {}},
        {"add taken by the first title",
         u"btnAddGroup"_s,
         1,
         u"COMMAND"_s,
         u"Group name must be unique."_s,
         {}},
        {"add taken by the last title",
         u"btnAddGroup"_s,
         1,
         u"description"_s,
         u"Group name must be unique."_s,
         {}},
        {"add cancelled",
         u"btnAddGroup"_s,
         1,
         std::nullopt,
         QString(),
         {u"Command"_s, u"Forms"_s, u"Web"_s, u"Description"_s}},
        {"add right of the selected column",
         u"btnAddGroup"_s,
         1,
         u"Java"_s,
         QString(),
         {u"Command"_s, u"Forms"_s, u"Java"_s, u"Web"_s, u"Description"_s}},
        {"add left of the selected last column",
         u"btnAddGroup"_s,
         3,
         u"Java"_s,
         QString(),
         {u"Command"_s, u"Forms"_s, u"Web"_s, u"Java"_s, u"Description"_s}},
        {"rename the first column",
         u"btnRenameGroup"_s,
         0,
         std::nullopt,
         u"You can't rename this column."_s,
         {}},
        {"rename the last column",
         u"btnRenameGroup"_s,
         3,
         std::nullopt,
         u"You can't rename this column."_s,
         {}},
        {"rename to blank",
         u"btnRenameGroup"_s,
         1,
         QString(),
         u"Group name must not be blank."_s,
         {}},
        {"rename to its own name in other case",
         u"btnRenameGroup"_s,
         1,
         u"FORMS"_s,
         u"Group name must be unique."_s,
         {}},
        {"rename",
         u"btnRenameGroup"_s,
         1,
         u"Oracle"_s,
         QString(),
         {u"Command"_s, u"Oracle"_s, u"Web"_s, u"Description"_s}},
        {"delete the first column",
         u"btnDeleteGroup"_s,
         0,
         std::nullopt,
         u"You can't delete this column."_s,
         {}},
        {"delete the last column",
         u"btnDeleteGroup"_s,
         3,
         std::nullopt,
         u"You can't delete this column."_s,
         {}},
    };
    for (const auto& c : cases) {
        // Each case starts with reject then show, so the previous case's changes are undone back
        // to kTable and a fresh copy is taken.
        dialog->reject();
        dialog->show();
        prompts.script().told.clear();
        questions.clear();
        SelectColumn(c.column);
        // A reply is queued only when the button gets as far as asking. That covers accepted
        // cases, including a cancelled prompt queued as nullopt, and refused names. Column
        // refusals come before any prompt, so nothing is queued for them, and the final
        // empty-queue check shows each queued reply was used.
        if (c.message.isEmpty() || c.name) {
            names.push_back(c.name);
        }
        Click(c.button);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.script().told.isEmpty()) << c.what;
            // The titles are read from the first written line, split on tabs.
            EXPECT_EQ(load->commands.toLines().value(0).split(u'\t'), c.titles) << c.what;
        } else {
            // A refusal shows exactly one message, prefixed with the error caption, and leaves the
            // table equal to kTable.
            EXPECT_EQ(prompts.script().told, QStringList{u"Quorvane Error: "_s + c.message})
                << c.what;
            EXPECT_EQ(load->commands, CommandTable::fromLines(kTable)) << c.what;
        }
        EXPECT_TRUE(names.empty()) << c.what;
    }
}

TEST_F(CommandsDialogTest, GroupQuestionsAndTheChosenGroup) {
    QSignalSpy groupChanged(dialog.get(), &TfrmCommands::chosenGroupChanged);
    SelectColumn(2);
    names.push_back(u"Browser"_s);
    // Renaming the chosen group's column also renames load->commandGroup and emits
    // chosenGroupChanged once.
    Click(u"btnRenameGroup"_s);
    EXPECT_EQ(questions, QStringList{u"Quorvane: Enter new name for group 'Web'"_s});
    EXPECT_EQ(load->commandGroup, u"Browser"_s);
    EXPECT_EQ(groupChanged.count(), 1);

    // Answers are used in order: the first delete is answered No and the second Yes.
    prompts.script().answers = {QMessageBox::No, QMessageBox::Yes};
    Click(u"btnDeleteGroup"_s);
    EXPECT_EQ(prompts.script().asked,
              QStringList{u"Quorvane: Continue and delete group 'Browser'?"_s});
    EXPECT_EQ(Title(2), u"Browser"_s) << "No keeps it";
    Click(u"btnDeleteGroup"_s);
    EXPECT_EQ(Title(2), u"Description"_s);
    // Deleting the chosen group moves the choice to Forms and signals a second time.
    EXPECT_EQ(load->commandGroup, u"Forms"_s);
    EXPECT_EQ(groupChanged.count(), 2);

    SelectColumn(0);
    names.push_back(u"Java"_s);
    // With column 0 selected, the new group goes to its right, at column 1.
    Click(u"btnAddGroup"_s);
    EXPECT_EQ(questions.last(), u"Quorvane: Enter name of new group:"_s);
    EXPECT_EQ(Title(1), u"Java"_s);

    // Cancel brings back the groups and the chosen one.
    dialog->reject();
    EXPECT_EQ(load->commands, CommandTable::fromLines(kTable));
    EXPECT_EQ(load->commandGroup, u"Web"_s);
    // Returning the chosen group from Forms to Web is the third change signal.
    EXPECT_EQ(groupChanged.count(), 3);
}

TEST_F(CommandsDialogTest, MakeDefaultWritesCommandsDatAndLoadDefaultsReadsIt) {
    const QString file = WithTrailingSlash(programFolder) + u"commands.dat"_s;
    // A No answer to the confirmation writes no file.
    prompts.script().answers = {QMessageBox::No};
    Click(u"btnMakeDefault"_s);
    EXPECT_EQ(prompts.script().asked,
              QStringList{u"Quorvane: Please confirm you want to make these commands your "
                          u"defaults."_s});
    EXPECT_FALSE(QFile::exists(file));

    // Grid row 2 adds *QUIT as table row 3; grid row 0, column 3 changes *SAVE's description.
    Edit(2, 0, u"*QUIT"_s);
    Edit(0, 3, u"keep the record"_s);
    prompts.script().answers = {QMessageBox::Yes};
    Click(u"btnMakeDefault"_s);
    const auto lines = ReadTextFileLines(file);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->value(1), u"*SAVE\t^s\t{ENTER}\tkeep the record"_s);
    // *QUIT is written with three empty cells, keeping four columns.
    EXPECT_EQ(lines->value(3), u"*QUIT\t\t\t"_s);
    EXPECT_EQ(load->defaults().commands, load->commands) << "new loads start from them";

    dialog->reject();
    dialog->show();
    Edit(0, 1, u"something else"_s);
    // The first Load Defaults is answered No and the second Yes.
    prompts.script().answers = {QMessageBox::No, QMessageBox::Yes};
    Click(u"btnLoadDefaults"_s);
    EXPECT_EQ(load->commands.cell(1, 1), u"something else"_s) << "No keeps the table";
    Click(u"btnLoadDefaults"_s);
    EXPECT_EQ(prompts.script().asked.last(),
              u"Quorvane: Please confirm you want to overwrite these commands with the "
              u"defaults."_s);
    // The defaults written above come back: *SAVE's ^s and the *QUIT row, with the grid showing
    // three commands and the blank row.
    EXPECT_EQ(load->commands.cell(1, 1), u"^s"_s);
    EXPECT_EQ(load->commands.cell(3, 0), u"*QUIT"_s);
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    EXPECT_TRUE(prompts.script().told.isEmpty());
}

TEST_F(CommandsDialogTest, LoadDefaultsWithoutTheFileSaysSo) {
    // The fixture's program folder has no commands.dat, so the confirmed load fails.
    prompts.script().answers = {QMessageBox::Yes};
    Click(u"btnLoadDefaults"_s);
    ASSERT_EQ(prompts.script().told.size(), 1);
    EXPECT_TRUE(prompts.script().told[0].startsWith(
        u"Quorvane Error: The commands.dat file is missing and default macro commands cannot be "
        u"loaded."_s));
    // After the failed load the table is empty, and the grid has no columns left.
    EXPECT_TRUE(load->commands.isEmpty());
    EXPECT_EQ(Grid()->model()->columnCount(), 0);
}

TEST_F(CommandsDialogTest, ResizingSpreadsTheSpareWidth) {
    // processEvents lets the resize and column layout run before the widths are read.
    dialog->resize(600, 400);
    QApplication::processEvents();
    int before = 0;
    for (int c = 0; c < 4; ++c) {
        before += Grid()->columnWidth(c);
    }
    dialog->resize(1200, 400);
    QApplication::processEvents();
    int after = 0;
    for (int c = 0; c < 4; ++c) {
        after += Grid()->columnWidth(c);
    }
    EXPECT_GT(after, before);
    // The columns grow with the window but stay at least 10 pixels inside the viewport.
    EXPECT_LE(after, Grid()->viewport()->width() - 10);
}

} // namespace
} // namespace qv
