/*
 * Exercises the main window end to end through its menus, toolbar, keys and dialogs. The tests
 * cover typing into grids, the save prompt, saving and reopening, clipboard commands, comments,
 * find and replace on sheets and in the script, importing, and the delays and options dialogs. The
 * window tests share a fixture whose ScriptedPrompts state supplies queued answers and file
 * choices and records what was asked and told. The RecentFiles tests at the end use the list on
 * its own: a parameterised table of add orders, and a round trip through a QSettings file.
 */
#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/CellTextBox.h"
#include "app/RecentFiles.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmFind.h"
#include "macro/ui/TfrmDelay.h"
#include "macro/ui/TfrmOptions.h"
#include "script/ui/ScriptEditor.h"
#include "script/ui/ScriptTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::ScriptedPrompts;

class MainWindowTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder and a fresh, shown window started with no file.
    // processEvents lets the startup work settle before widget states are read.
    void SetUp() override {
        folder = test::MakeTempFolder(u"window"_s);
        state = std::make_shared<ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    // Clearing modified keeps the window's destruction from raising the save prompt over the
    // test's edits.
    void TearDown() override {
        if (window) {
            window->Load().modified = false;
        }
    }

    SheetModel& Main() { return window->Load().main(); }
    TEditGrid* MainGrid() { return window->Sheet(LoadDocument::Main); }
    // Joins a name to the test folder as given; no extension is added.
    QString File(const QString& name) const { return folder + u'/' + name; }
    // Types like a user would: every key goes to whatever widget holds focus, and Return commits
    // the edit. toLatin1 limits the text to Latin-1 characters.
    void TypeInto(TEditGrid* grid, int col, int row, const QString& text) {
        grid->setFocus();
        grid->FocusCell(col, row);
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(),
                            c.toLatin1()); // the editor after the first
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QString folder;
    std::shared_ptr<ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
};

// Checks the starting state. Only the main sheet is visible, Save is disabled, the caption carries
// no file name, and the status panels describe an empty load. Cell (0, 0) holds the main sheet's
// corner title.
TEST_F(MainWindowTest, PlainStartIsAnEmptyMacroLoadWithoutHeaderFooterOrSave) {
    EXPECT_FALSE(window->Sheet(LoadDocument::Header)->isVisible());
    EXPECT_FALSE(window->Sheet(LoadDocument::Footer)->isVisible());
    EXPECT_TRUE(MainGrid()->isVisible());
    EXPECT_FALSE(test::Child<QAction>(window.get(), u"mnuSave"_s)->isEnabled());
    EXPECT_EQ(window->windowTitle(), u"Quorvane"_s);
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus0"_s)->text(),
              u" Data size: 0 Cols, 0 Rows"_s);
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus1"_s)->text(), u" Row 1, Col 1"_s);
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus2"_s)->text(), u" Invalid Cells: 0"_s);
    EXPECT_TRUE(
        test::Child<QLabel>(window.get(), u"pnlStatus3"_s)->text().startsWith(u" Time: "_s));
    EXPECT_EQ(Main().GetCells(0, 0), u"Main Load"_s);
}

// Typing 'abc' into column 2, row 3 makes the data size read 2 columns by 3 rows. The size
// therefore counts up to the last used column and row, not the filled cells.
TEST_F(MainWindowTest, TypingMarksTheLoadChangedAndShowsTheCell) {
    TypeInto(MainGrid(), 2, 3, u"abc"_s);
    EXPECT_EQ(Main().GetCells(2, 3), u"abc"_s);
    EXPECT_TRUE(window->Modified());
    EXPECT_TRUE(test::Child<QAction>(window.get(), u"mnuSave"_s)->isEnabled());
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus0"_s)->text(),
              u" Data size: 2 Cols, 3 Rows"_s);
    MainGrid()->FocusCell(2, 3);
    EXPECT_EQ(test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->text(), u"abc"_s);
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus1"_s)->text(), u" Row 3, Col 2"_s);
}

TEST_F(MainWindowTest, SavePromptAnswers) {
    // Cancel: the window stays and the sheets are kept.
    TypeInto(MainGrid(), 1, 1, u"keep"_s);
    // Cancel makes close() return false and keeps both the window and its data.
    state->answers = {QMessageBox::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(Main().GetCells(1, 1), u"keep"_s);
    EXPECT_EQ(state->asked,
              QStringList{u"Quorvane: Do you want to save the current spreadsheet?"_s});

    // Yes with a save that fails asks again; No then discards.
    state->asked.clear();
    // Two answers are queued: Yes for the first question, and No for the question asked again
    // after the save fails.
    state->answers = {QMessageBox::Yes, QMessageBox::No};
    // A path inside a folder that does not exist makes the save fail with the error message.
    state->files = {UserPrompts::FileChoice{File(u"missing-folder/x.qvn"_s), 1}};
    EXPECT_TRUE(window->NewLoad());
    EXPECT_EQ(state->asked.size(), 2);
    EXPECT_EQ(state->told, QStringList{u"Quorvane Error: Failed to save the file."_s});
    // Answering No discards the edits, and the new load starts empty and unmodified.
    EXPECT_TRUE(Main().IsCellEmpty(1, 1));
    EXPECT_FALSE(window->Modified());

    // Yes saves, then the new load starts.
    TypeInto(MainGrid(), 1, 1, u"saved"_s);
    state->answers = {QMessageBox::Yes};
    // The name has no extension, and the save appends .qvn.
    state->files = {UserPrompts::FileChoice{File(u"report"_s), 1}};
    EXPECT_TRUE(window->NewLoad());
    EXPECT_TRUE(QFile::exists(File(u"report.qvn"_s)));
    EXPECT_TRUE(Main().IsCellEmpty(1, 1));
    // The saved file becomes the first recent entry.
    EXPECT_EQ(window->Recent().At(0), File(u"report.qvn"_s));
}

TEST_F(MainWindowTest, SaveReopenFromTheRecentListAndCaption) {
    TypeInto(MainGrid(), 1, 1, u"one"_s);
    TypeInto(MainGrid(), 2, 2, u"two & three"_s);
    // The chosen name ends in .qvnx, but the filter index decides the kind written.
    state->files = {UserPrompts::FileChoice{File(u"load.qvnx"_s), 1}};
    ASSERT_TRUE(window->SaveLoadFile(true));
    // The plain filter was chosen: the name follows the kind written.
    EXPECT_EQ(window->Load().currentFile, File(u"load.qvn"_s));
    EXPECT_EQ(window->windowTitle(), u"Quorvane "_s + File(u"load.qvn"_s));
    // Both filters, plain and encrypted, are offered when nothing is forbidden.
    EXPECT_EQ(state->saveFilters.size(), 2);
    // Save is disabled again once the load is stored.
    EXPECT_FALSE(test::Child<QAction>(window.get(), u"mnuSave"_s)->isEnabled());

    ASSERT_TRUE(window->NewLoad());
    EXPECT_TRUE(Main().IsCellEmpty(1, 1));
    // mnuFile1 is the first recent-file item. Triggering it reopens the saved load, including the
    // ampersand in 'two & three', without marking it changed.
    ASSERT_TRUE(test::Child<QAction>(window.get(), u"mnuFile1"_s)->isVisible());
    test::Child<QAction>(window.get(), u"mnuFile1"_s)->trigger();
    EXPECT_EQ(Main().GetCells(1, 1), u"one"_s);
    EXPECT_EQ(Main().GetCells(2, 2), u"two & three"_s);
    EXPECT_FALSE(window->Modified());
    EXPECT_TRUE(state->told.isEmpty());
}

TEST_F(MainWindowTest, DelaysDialogEditsTheLoadAndTravelsThroughSaveAndReopen) {
    // Searches all menu actions by caption; the last match wins.
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->text() == u"D&elays && Timeouts..."_s) {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    // The delays dialog is a single, persistent child of the window, so one pointer serves for
    // both the toolbar button and the menu item.
    TfrmDelay* dialog = test::Child<TfrmDelay>(window.get(), u"frmDelay"_s);
    // The toolbar's Delays button shows it as well, without blocking the window.
    auto* toolbar = window->findChild<QToolBar*>(u"ToolBar"_s);
    ASSERT_NE(toolbar, nullptr);
    for (QAction* action : toolbar->actions()) {
        if (action->text() == u"Delays"_s) {
            action->trigger();
        }
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    dialog->hide();
    item->trigger();
    ASSERT_TRUE(dialog->isVisible());
    auto* cellDelay = dialog->findChild<QLineEdit*>(u"txtCellDelay"_s);
    cellDelay->selectAll();
    // WriteDecimal formats 1.5 in the load's locale, so the typed text matches what the dialog
    // expects whatever the decimal separator.
    QTest::keyClicks(cellDelay, WriteDecimal(1.5, window->Load().locale()));
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->Load().delays.cellDelay, 1.5);

    state->files = {UserPrompts::FileChoice{File(u"delays.qvn"_s), 1}};
    ASSERT_TRUE(window->SaveLoadFile(true));
    ASSERT_TRUE(window->NewLoad());
    // A new load starts from the defaults.
    EXPECT_EQ(cellDelay->text(), WriteDecimal(0.2, window->Load().locale()));
    // Reopening brings back both the stored value and the dialog's displayed text.
    window->OpenLoadFile(File(u"delays.qvn"_s));
    EXPECT_EQ(window->Load().delays.cellDelay, 1.5);
    EXPECT_EQ(cellDelay->text(), WriteDecimal(1.5, window->Load().locale()));
}

// A missing file is reported, and the current load is kept, still modified.
TEST_F(MainWindowTest, OpeningAMissingFileChangesNothing) {
    TypeInto(MainGrid(), 1, 1, u"x"_s);
    window->OpenLoadFile(File(u"nowhere.qvn"_s));
    EXPECT_EQ(state->told, QStringList{u"Quorvane: The requested file does not exist."_s});
    EXPECT_EQ(Main().GetCells(1, 1), u"x"_s);
    EXPECT_TRUE(window->Modified());
}

// Content that is not a load is rejected with a single message. The window is left with a fresh,
// unmodified, empty load.
TEST_F(MainWindowTest, DamagedFileLeavesANewLoadAndTheMessage) {
    QFile file(File(u"bad.qvn"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a load\r\n");
    file.close();
    window->OpenLoadFile(file.fileName());
    ASSERT_EQ(state->told.size(), 1);
    EXPECT_TRUE(state->told.front().startsWith(u"Quorvane"_s)) << state->told.front().toStdString();
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(Main().LastRow(), 0);
}

TEST_F(MainWindowTest, CopyAndPasteBetweenSheetsThroughTheClipboard) {
    TypeInto(MainGrid(), 1, 1, u"a"_s);
    TypeInto(MainGrid(), 2, 1, u"b"_s);
    Main().SetComment(2, 1, u"note"_s);
    MainGrid()->setFocus();
    MainGrid()->FocusCell(1, 1);
    // The true argument extends the selection from (1, 1) to (2, 1) instead of moving it.
    MainGrid()->FocusCell(2, 1, true);
    window->CopyCommand();
    // Two cells in one row are copied as tab-separated text ending in CRLF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb\r\n"_s);

    window->ShowSheet(LoadDocument::Footer, true);
    TEditGrid* footer = window->Sheet(LoadDocument::Footer);
    footer->setFocus();
    footer->FocusCell(3, 2);
    // Pasting at (3, 2) on the footer places the two cells in columns 3 and 4 and carries the
    // comment across with the text.
    window->PasteCommand();
    EXPECT_EQ(window->Load().footer().GetCells(3, 2), u"a"_s);
    EXPECT_EQ(window->Load().footer().GetCells(4, 2), u"b"_s);
    EXPECT_EQ(window->Load().footer().GetComment(4, 2), u"note"_s);

    // Cut empties the copied cells.
    MainGrid()->setFocus();
    window->CutCommand();
    EXPECT_TRUE(Main().IsCellEmpty(1, 1));
    EXPECT_TRUE(Main().IsCellEmpty(2, 1));
}

// Ctrl+D copies the top row of the selection into each row below it. The selection (1, 1) to (2,
// 3) fills rows 2 and 3 with 'top' and 't2', and mid(1, 3) reads rows 1 to 3.
TEST_F(MainWindowTest, CtrlDFillsDownTheSelection) {
    TypeInto(MainGrid(), 1, 1, u"top"_s);
    TypeInto(MainGrid(), 2, 1, u"t2"_s);
    MainGrid()->setFocus();
    MainGrid()->FocusCell(1, 1);
    MainGrid()->FocusCell(2, 3, true);
    QTest::keyClick(MainGrid(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Main().GetCols(1).mid(1, 3), (QStringList{u"top"_s, u"top"_s, u"top"_s}));
    EXPECT_EQ(Main().GetCols(2).mid(1, 3), (QStringList{u"t2"_s, u"t2"_s, u"t2"_s}));
    EXPECT_TRUE(state->told.isEmpty());
}

TEST_F(MainWindowTest, CommentsAreAddedThroughTheBoxAndDeleted) {
    MainGrid()->setFocus();
    MainGrid()->FocusCell(2, 2);
    // Opens the comment box for the current cell (2, 2).
    window->AddComment();
    ASSERT_TRUE(test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s)->isVisible());
    QTest::keyClicks(test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s), u"remember"_s);
    MainGrid()->setFocus(); // leaving the box stores its text
    EXPECT_FALSE(test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s)->isVisible());
    EXPECT_EQ(Main().GetComment(2, 2), u"remember"_s);
    EXPECT_TRUE(window->Modified());

    // Deleting removes the comment text, but the cell's info record stays.
    window->DeleteComment();
    EXPECT_FALSE(Main().HasComment(2, 2));
    ASSERT_NE(Main().GetCellInfo(2, 2), nullptr); // the record stays
}

TEST_F(MainWindowTest, FindAndReplaceOnTheMainSheetWithTheirMessages) {
    TypeInto(MainGrid(), 1, 1, u"apple"_s);
    TypeInto(MainGrid(), 2, 2, u"Apple pie"_s);
    TypeInto(MainGrid(), 1, 3, u"pear"_s);
    MainGrid()->FocusCell(1, 1);

    window->ShowFindDialog(false);
    TfrmFind* find = test::Child<TfrmFind>(window.get(), u"frmFind"_s);
    ASSERT_NE(find, nullptr);
    // Find is case-insensitive by default. From (1, 1), 'APPLE' moves to 'Apple pie' at (2, 2).
    find->FindBox()->setText(u"APPLE"_s);
    emit find->FindNext();
    EXPECT_EQ(Main().Current(), (CellPos{2, 2}));
    find->MatchCaseBox()->setChecked(true);
    // With Match case on, 'APPLE' matches nothing, so the message appears and the current cell
    // stays.
    emit find->FindNext();
    EXPECT_EQ(state->told,
              QStringList{u"Quorvane: Quorvane cannot find the data you're searching for."_s});
    EXPECT_EQ(Main().Current(), (CellPos{2, 2}));

    state->told.clear();
    window->ShowFindDialog(true);
    TfrmFind* replace = test::Child<TfrmFind>(window.get(), u"frmReplace"_s);
    replace->FindBox()->setText(u"apple"_s);
    replace->ReplaceBox()->setText(u"plum"_s);
    MainGrid()->FocusCell(1, 3);
    emit replace->Replace(); // "pear" does not match
    EXPECT_EQ(state->told, QStringList{u"Quorvane: Quorvane cannot find a match."_s});
    // ReplaceAll does not depend on the current cell. The case-insensitive 'apple' hits both cells
    // and replaces only the matched text, so 'Apple pie' becomes 'plum pie'.
    emit replace->ReplaceAll();
    EXPECT_EQ(Main().GetCells(1, 1), u"plum"_s);
    EXPECT_EQ(Main().GetCells(2, 2), u"plum pie"_s);
    EXPECT_EQ(Main().GetCells(1, 3), u"pear"_s);
}

TEST_F(MainWindowTest, InTheScriptTabFindSearchesTheScriptAndTheStatusBarShowsTheCaret) {
    TypeInto(MainGrid(), 1, 1, u"apple"_s);
    TypeInto(MainGrid(), 2, 2, u"pear"_s);
    MainGrid()->FocusCell(2, 2);
    ScriptTab* tab = window->scriptTab();
    tab->ReplaceScript(u"<?php\necho 'Apple';\n"_s);
    window->SetModified(false);
    window->findChild<QTabWidget*>()->setCurrentWidget(tab);
    ScriptEditor* editor = tab->memPHPScript();
    QLabel* status = test::Child<QLabel>(window.get(), u"pnlStatus1"_s);
    // Down then End puts the caret after the 13 characters of "echo 'Apple';". The status bar
    // shows column 14 because it counts from 1.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_End);
    EXPECT_EQ(status->text(), u" Line 2, Col 14"_s);

    window->ShowFindDialog(false);
    TfrmFind* find = test::Child<TfrmFind>(window.get(), u"frmFind"_s);
    find->FindBox()->setText(u"apple"_s);
    // In the script tab, Find selects the match in the editor and leaves the sheet's current cell
    // alone.
    emit find->FindNext();
    EXPECT_EQ(editor->selectedText(), u"Apple"_s);
    EXPECT_EQ(Main().Current(), (CellPos{2, 2}));

    window->ShowFindDialog(true);
    TfrmFind* replace = test::Child<TfrmFind>(window.get(), u"frmReplace"_s);
    replace->FindBox()->setText(u"apple"_s);
    replace->ReplaceBox()->setText(u"pear"_s);
    // ReplaceAll on the script writes back into the load's script and marks the load changed,
    // while the sheet's 'apple' is untouched.
    emit replace->ReplaceAll();
    EXPECT_EQ(tab->Script(), u"<?php\necho 'pear';\n"_s);
    EXPECT_EQ(window->Load().script, tab->Script());
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(Main().GetCells(1, 1), u"apple"_s);
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();

    // The Edit menu's cut and paste work on the script where it has the focus.
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->setSelection(1, 5, 1, 11);
    window->CutCommand();
    EXPECT_EQ(QApplication::clipboard()->text(), u"'pear'"_s);
    EXPECT_EQ(tab->Script(), u"<?php\necho ;\n"_s);
    window->PasteCommand();
    EXPECT_EQ(tab->Script(), u"<?php\necho 'pear';\n"_s);

    // Back on the Data tab the dialogs search the sheet again.
    window->findChild<QTabWidget*>()->setCurrentIndex(0);
    // The same find dialog is reused. On the Data tab it searches the sheet again and lands on the
    // only match, at (1, 1).
    emit find->FindNext();
    EXPECT_EQ(Main().Current(), (CellPos{1, 1}));
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
}

// Import fills the active sheet from row 1, whatever cell is current, and leaves (1, 1) current.
// With ';' as the delimiter, a quoted field keeps its ';' and %CR% stays as written. Row 1 reads
// the row number in column 0, then the three fields.
TEST_F(MainWindowTest, ImportDataFillsTheActiveSheetFromRowOne) {
    QFile file(File(u"data.csv"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("name;\"a;b\";%CR%\r\nx;y\r\n");
    file.close();
    MainGrid()->setFocus();
    MainGrid()->FocusCell(4, 9);
    state->files = {UserPrompts::FileChoice{file.fileName(), 1}};
    state->delimiter = u";"_s;
    window->ImportData();
    EXPECT_EQ(Main().GetRows(1).mid(0, 4), (QStringList{u"1"_s, u"name"_s, u"a;b"_s, u"%CR%"_s}));
    EXPECT_EQ(Main().GetCells(2, 2), u"y"_s);
    EXPECT_EQ(Main().Current(), (CellPos{1, 1}));
    EXPECT_TRUE(window->Modified());
}

TEST_F(MainWindowTest, CommentedCellsCarryARedCornerMark) {
    Main().SetComment(2, 2, u"note"_s);
    MainGrid()->FocusCell(4, 4);
    const QImage image = MainGrid()->viewport()->grab().toImage();
    const QRect commented = MainGrid()->CellRect(2, 2);
    const QRect plain = MainGrid()->CellRect(3, 2);
    // The mark is checked 2 pixels in from the top-right corner; the plain neighbouring cell must
    // not have it.
    EXPECT_EQ(image.pixelColor(commented.topRight() + QPoint(-2, 2)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(plain.topRight() + QPoint(-2, 2)), QColor(Qt::red));
}

// With focus in the cell text box, Copy and Clear act on its selected text rather than on the
// grid. Selecting 'ell' in 'hello' copies it, and Clear leaves 'ho', which is written back to the
// cell, with the cursor at position 1.
TEST_F(MainWindowTest, CopyAndClearInTheCellTextBoxWorkOnItsSelection) {
    TypeInto(MainGrid(), 1, 1, u"hello"_s);
    MainGrid()->FocusCell(1, 1);
    CellTextBox* box = test::Child<CellTextBox>(window.get(), u"txtCellText"_s);
    box->setFocus();
    box->setSelection(1, 3); // "ell"
    window->CopyCommand();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ell"_s);
    window->ClearCommand();
    EXPECT_EQ(box->text(), u"ho"_s);
    EXPECT_EQ(Main().GetCells(1, 1), u"ho"_s);
    EXPECT_EQ(box->cursorPosition(), 1);
}

// Alt+PageDown steps through the visible sheets only: from main to the shown footer, then past the
// hidden header back to main.
TEST_F(MainWindowTest, AltPageDownVisitsTheVisibleSheets) {
    window->ShowSheet(LoadDocument::Footer, true);
    MainGrid()->setFocus();
    QTest::keyClick(MainGrid(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->Sheet(LoadDocument::Footer));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), MainGrid()); // the header is hidden
}

struct RecentCase {
    const char* name;
    QStringList start; // oldest last
    QString added;
    QStringList expected;
};

class RecentFilesTest : public ::testing::TestWithParam<RecentCase> {};

// Adds start from its last entry to its first, so the list ends in the given order. It then adds
// one more entry and reads every slot; unused slots read as empty strings.
TEST_P(RecentFilesTest, Order) {
    const RecentCase& c = GetParam();
    RecentFiles recent;
    for (auto it = c.start.rbegin(); it != c.start.rend(); ++it) {
        recent.Add(*it);
    }
    recent.Add(c.added);
    QStringList got;
    for (int i = 0; i < RecentFiles::kCount; ++i) {
        got << recent.At(i);
    }
    EXPECT_EQ(got, c.expected) << c.name;
}

// Re-adding an entry moves it to the top without a duplicate. A new entry on a full list of five
// drops the oldest, and paths differing only in case count as different entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentFilesTest,
    ::testing::Values(RecentCase{"third goes to the top",
                                 {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                                 u"c"_s,
                                 {u"c"_s, u"a"_s, u"b"_s, u"d"_s, u"e"_s}},
                      RecentCase{"a sixth drops the oldest",
                                 {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                                 u"f"_s,
                                 {u"f"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
                      RecentCase{"letter case makes a new entry",
                                 {u"/x/A.qvn"_s},
                                 u"/x/a.qvn"_s,
                                 {u"/x/a.qvn"_s, u"/x/A.qvn"_s, QString(), QString(), QString()}},
                      RecentCase{"the top stays",
                                 {u"a"_s, u"b"_s},
                                 u"a"_s,
                                 {u"a"_s, u"b"_s, QString(), QString(), QString()}},
                      RecentCase{"the last goes to the top",
                                 {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                                 u"e"_s,
                                 {u"e"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}}));

// Read takes File2 from the settings into slot 1, and also writes back the keys that were missing,
// such as File5. After Add, the old entry moves down one slot and is written as File3.
TEST(RecentFilesSettingsTest, MissingValuesAreCreatedAndEmptyOnesKeepWhatIsStored) {
    QSettings settings(test::MakeTempFolder(u"recent"_s) + u"/recent.ini"_s, QSettings::IniFormat);
    settings.setValue(u"RecentFiles/File2"_s, u"/old/two.qvn"_s);
    RecentFiles recent;
    recent.Read(settings);
    EXPECT_EQ(recent.At(1), u"/old/two.qvn"_s);
    EXPECT_TRUE(settings.contains(u"RecentFiles/File5"_s));
    recent.Add(u"/new.qvn"_s);
    recent.Write(settings);
    EXPECT_EQ(settings.value(u"RecentFiles/File1"_s).toString(), u"/new.qvn"_s);
    EXPECT_EQ(settings.value(u"RecentFiles/File3"_s).toString(), u"/old/two.qvn"_s);
}

// The Options dialog opens from both the Tools menu and the toolbar. Cancel closes it with the
// load unchanged. OK applies the hourglass setting and the font size to the sheets and the cell
// text box, and marks the load changed.
TEST_F(MainWindowTest, OptionsFromToolsMenuAndToolbarEditTheLoad) {
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->text() == u"&Options..."_s) {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    TfrmOptions* dialog = test::Child<TfrmOptions>(window.get(), u"frmOptions"_s);
    item->trigger();
    ASSERT_TRUE(dialog->isVisible());
    dialog->cancelButton()->click();
    ASSERT_FALSE(dialog->isVisible());

    auto* toolbar = window->findChild<QToolBar*>(u"ToolBar"_s);
    ASSERT_NE(toolbar, nullptr);
    for (QAction* action : toolbar->actions()) {
        if (action->text() == u"Options"_s) {
            action->trigger();
        }
    }
    ASSERT_TRUE(dialog->isVisible());
    QCheckBox* hourGlass = nullptr;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == u"Wait if Hourglass Cursor"_s) {
            hourGlass = box;
        }
    }
    ASSERT_NE(hourGlass, nullptr);
    EXPECT_FALSE(window->Modified());
    hourGlass->setChecked(true);
    dialog->findChild<QSpinBox*>(u"txtFontSize"_s)->setValue(17);
    dialog->okButton()->click();
    EXPECT_TRUE(window->Load().options.hourGlass);
    EXPECT_EQ(window->Sheet(1)->font().pointSize(), 17);
    EXPECT_EQ(test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->font().pointSize(), 17);
    EXPECT_TRUE(window->Modified());
}

} // namespace
} // namespace qv
