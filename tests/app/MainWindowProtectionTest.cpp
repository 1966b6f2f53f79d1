/*
 * Drives the main window through its protection record and reads back which controls are usable.
 * Each test resets or narrows the allowed flags on the load's ProtectionRec, then has them
 * applied: through ApplyProtection directly or via Forbid, by entering a sheet, by reopening a
 * file or through the Protect Load dialog. The fixture builds a shown, active window whose prompts
 * come from a ScriptedPrompts state the test keeps. Tests queue file choices and answers in that
 * state before an action, then check the asked and told messages after it. Dialogs are answered by
 * WhenShown callbacks registered before the action that opens them.
 */
#include "Child.h"
#include "MenuItems.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "WhenShown.h"
#include "app/TfrmQuorvane.h"
#include "db/ui/TfrmDatabases.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmTitle.h"
#include "loadfile/ui/TfrmPassword.h"
#include "loadfile/ui/TfrmProtect.h"
#include "script/ui/ScriptEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WhenShown;

using QueuedPrompts = test::ScriptedPrompts;

// Fixture with one window per test. The prompt state is held by a shared_ptr because both the test
// and the prompts object owned by the window use it: the test queues replies and the prompts
// record questions.
class MainWindowProtectionTest : public ::testing::Test {
protected:
    // The window must be active before StartUp, because later steps set focus on grids and check
    // which sheet is current. The ASSERT ends the test if activation never happens. StartUp gets
    // an empty path, the same start the plain-start window test shows to give an empty load.
    void SetUp() override {
        folder = test::MakeTempFolder(u"protection"_s);
        state = std::make_shared<QueuedPrompts::State>();
        window =
            std::make_unique<TfrmQuorvane>(LoadDefaults{}, std::make_unique<QueuedPrompts>(state));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->StartUp(QString());
    }
    // A modified load asks to save on close, as the save-prompt test shows. Clearing the flag
    // keeps the window's destruction from asking about the edits each test leaves behind.
    void TearDown() override { window->Load().modified = false; }

    // A menu item by its path of captions from the menu bar.
    QAction* MenuItem(const QStringList& path) const {
        return test::MenuItem(window->menuBar(), path);
    }
    // Matches the visible text of the ToolBar's actions and returns the first hit. When none
    // matches it records a non-fatal failure and returns null.
    QAction* ToolButton(const QString& caption) const {
        for (QAction* action : window->findChild<QToolBar*>(u"ToolBar"_s)->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        ADD_FAILURE() << "no toolbar button " << caption.toStdString();
        return nullptr;
    }
    TEditGrid* Grid(int sheet) const { return window->Sheet(sheet); }
    // Shows the sheet, gives its grid focus and flushes pending events, so the window's focus
    // handling has run and applied that sheet's own permissions before anything is checked. The
    // ASSERT confirms the window now reports this grid as its current sheet.
    void Enter(int sheet) {
        window->ShowSheet(sheet, true);
        Grid(sheet)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(window->CurrentSheet(), Grid(sheet));
    }
    // Clears each flag on top of the current record rather than a fresh one, so successive calls
    // add up. The column-setup test relies on this when it forbids ColumnSetup after insert
    // columns. ApplyProtection runs once, after all flags are set.
    void Forbid(std::initializer_list<int> flags) {
        for (const int flag : flags) {
            window->Load().protection.setAllowed(flag, false);
        }
        window->ApplyProtection();
    }
    // The controls the protection governs and whether each is usable now.
    std::map<std::string, bool> Controls() const {
        // Looks the tab up by its caption and reports whether it is visible. It returns false when
        // no tab has that caption, so a missing tab and a hidden one read the same.
        const auto tabShown = [this](const QString& text) {
            auto* tabs = window->findChild<QTabWidget*>();
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == text) {
                    return tabs->isTabVisible(i);
                }
            }
            return false;
        };
        // For the text editors the value is the inverse of read-only, so true always means usable.
        // The keys are the names the test cases use in their disabled sets.
        return {
            {"Window box", window->findChild<QComboBox*>(u"cmbWindow"_s)->isEnabled()},
            {"Group box", window->findChild<QComboBox*>(u"cmbGroup"_s)->isEnabled()},
            {"Notes", !window->findChild<QPlainTextEdit*>(u"txtDescription"_s)->isReadOnly()},
            {"Script tab", tabShown(u"Script"_s)},
            {"Script editor", !window->findChild<ScriptEditor*>(u"memPHPScript"_s)->isReadOnly()},
            {"Options", MenuItem({u"&Tools"_s, u"&Options..."_s})->isEnabled()},
            {"Options button", ToolButton(u"Options"_s)->isEnabled()},
            {"Delays", MenuItem({u"&Tools"_s, u"D&elays && Timeouts..."_s})->isEnabled()},
            {"Delays button", ToolButton(u"Delays"_s)->isEnabled()},
            {"Edit titles",
             MenuItem({u"&Edit"_s, u"Column &Titles && Setup"_s, u"&Edit"_s})->isEnabled()},
            {"Validation", MenuItem({u"&Tools"_s, u"&Data"_s, u"&Validation"_s})->isEnabled()},
            {"Insert col", MenuItem({u"&Edit"_s, u"Col&umn"_s, u"&Insert"_s})->isEnabled()},
            {"Delete col", MenuItem({u"&Edit"_s, u"Col&umn"_s, u"&Delete"_s})->isEnabled()},
            {"Insert row", MenuItem({u"&Edit"_s, u"&Row"_s, u"&Insert"_s})->isEnabled()},
            {"Delete row", MenuItem({u"&Edit"_s, u"&Row"_s, u"&Delete"_s})->isEnabled()},
            {"Add comment", MenuItem({u"&Edit"_s, u"Add Co&mment"_s})->isEnabled()},
            {"Sort", MenuItem({u"&Tools"_s, u"&Data"_s, u"&Sort..."_s})->isEnabled()},
            {"Import", MenuItem({u"&File"_s, u"&Import Data"_s})->isEnabled()},
            {"Show header",
             MenuItem({u"&Edit"_s, u"Show / Hide Grids"_s, u"Show Header Grid"_s})->isEnabled()},
            {"Show footer",
             MenuItem({u"&Edit"_s, u"Show / Hide Grids"_s, u"Show Footer Grid"_s})->isEnabled()},
            {"Protect Load", MenuItem({u"&Tools"_s, u"&Protect Load..."_s})->isEnabled()},
            {"Macro Recorder", MenuItem({u"&Tools"_s, u"&Macro Recorder"_s})->isEnabled()},
            {"Recorder button", ToolButton(u"Macro Recorder"_s)->isEnabled()},
            {"Setup Databases", MenuItem({u"&Tools"_s, u"Setup Data&bases..."_s})->isEnabled()},
        };
    }

    // Temporary folder for the files the tests save and reopen.
    QString folder;
    std::shared_ptr<QueuedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
};

// Each case starts from a default ProtectionRec, so no case leaks flags into the next. It then
// forbids its flags and requires every control to be disabled exactly when the case names it. The
// everything-allowed case therefore checks that a default record leaves every control usable.
TEST_F(MainWindowProtectionTest, EachPermissionDisablesExactlyItsControls) {
    using P = ProtectionRec;
    // Sheet permissions are offsets from a per-sheet first flag, and the same offset means the
    // same command on each sheet. For example, main + 0 and + 1 turn off column insert and delete,
    // main + 6, + 7 and + 8 turn off Add comment, Sort and Import, and + 10 on the header or
    // footer turns off showing that grid.
    const int main = P::kMainSheetFirst;
    const int header = P::kHeaderSheetFirst;
    const struct {
        const char* name;
        std::vector<int> flags;
        std::set<std::string> disabled;
    } cases[] = {
        {"everything allowed", {}, {}},
        {"window list", {P::WindowList}, {"Window box"}},
        {"command group list", {P::CommandGroupList}, {"Group box"}},
        {"script", {P::ScriptCode}, {"Script tab", "Script editor"}},
        {"options", {P::Options}, {"Options", "Options button"}},
        {"column setup", {P::ColumnSetup}, {"Edit titles", "Validation"}},
        {"delays", {P::MacroDelays}, {"Delays", "Delays button"}},
        {"notes", {P::Notes}, {"Notes"}},
        {"unencrypted files", {P::UnencryptedFiles}, {}},
        {"macro recorder", {P::MacroRecorder}, {"Macro Recorder", "Recorder button"}},
        {"database setup", {P::SetupDatabases}, {"Setup Databases"}},
        {"main sheet Excel import", {main + 9}, {"Excel Import", "Excel Import button"}},
        {"main sheet columns", {main, main + 1}, {"Insert col", "Delete col"}},
        {"main sheet rows", {main + 3, main + 4}, {"Insert row", "Delete row"}},
        {"main sheet comments, sort, import",
         {main + 6, main + 7, main + 8},
         {"Add comment", "Sort", "Import"}},
        // Another sheet's permissions leave the main sheet's commands alone.
        {"header sheet edits", {header, header + 3, header + 7}, {}},
        {"header hiding", {header + 10}, {"Show header"}},
        {"footer hiding", {P::kFooterSheetFirst + 10}, {"Show footer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->Load().protection = ProtectionRec{};
        for (const int flag : c.flags) {
            window->Load().protection.setAllowed(flag, false);
        }
        window->ApplyProtection();
        // Iterating over Controls() rather than c.disabled also catches a control that was
        // switched off without the case naming it.
        for (const auto& [control, enabled] : Controls()) {
            EXPECT_EQ(enabled, !c.disabled.contains(control)) << control;
        }
    }
}

// Runs the connection dialog once with the setup permission and once without it. IsSetupShown is
// read from inside the dialog before it is rejected, and the reject makes DatabaseConnectionDialog
// return false in both runs.
TEST_F(MainWindowProtectionTest, TheConnectionDialogShowsItsSetupOnlyWithThePermission) {
    // A script's GETDBCONN opens the dialog also while the menu item is disabled.
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "forbidden");
        window->Load().protection = ProtectionRec{};
        window->Load().protection.setAllowed(ProtectionRec::SetupDatabases, allowed);
        window->ApplyProtection();
        // Stays empty if the dialog never appears, so the comparison also fails when nothing
        // opens.
        std::optional<bool> setupShown;
        test::WhenShown(u"frmDatabases"_s, [&](QWidget* dialog) {
            setupShown = static_cast<TfrmDatabases*>(dialog)->IsSetupShown();
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_FALSE(window->DatabaseConnectionDialog());
        EXPECT_EQ(setupShown, std::optional<bool>(allowed));
    }
}

// With UnencryptedFiles forbidden, the save filters drop the plain format and a save writes only
// the encrypted form. Reopening that file restores the permissions stored in it.
TEST_F(MainWindowProtectionTest, SaveFilterFollowsTheUnencryptedPermission) {
    EXPECT_EQ(window->SaveFilters(), (QStringList{u"Quorvane File (*.qvn *.QVN)"_s,
                                                  u"Encrypted Quorvane File (*.qvnx *.QVNX)"_s}));
    // Options is forbidden as well, so that its state after the reopen shows the permissions
    // travelled inside the file.
    Forbid({ProtectionRec::UnencryptedFiles, ProtectionRec::Options});
    EXPECT_EQ(window->SaveFilters(), QStringList{u"Encrypted Quorvane File (*.qvnx *.QVNX)"_s});

    // Saved under a plain name, the load is enciphered under the .qvnx name; opened again it
    // keeps its permissions.
    window->Load().main().SetCells(1, 1, u"data"_s);
    // The queued choice gives a plain .qvn name. The checks below show the window writes
    // locked.qvnx instead and creates no locked.qvn.
    state->files = {UserPrompts::FileChoice{folder + u"/locked.qvn"_s, 1}};
    ASSERT_TRUE(window->SaveLoadFile(true));
    // The save dialog was offered exactly the narrowed, encrypted-only filter list.
    EXPECT_EQ(state->saveFilters, window->SaveFilters());
    EXPECT_FALSE(QFile::exists(folder + u"/locked.qvn"_s));
    QFile saved(folder + u"/locked.qvnx"_s);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The readable marker 'begindelays' is absent from the written bytes, so the delays section
    // was not stored as plain text.
    EXPECT_FALSE(saved.readAll().contains("begindelays"));
    // A new load resets the protection, so Options is usable again before the reopen.
    ASSERT_TRUE(window->NewLoad());
    EXPECT_TRUE(Controls().at("Options"));
    window->OpenLoadFile(folder + u"/locked.qvnx"_s);
    // Opening reports no message; the join prints any that did appear.
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
    EXPECT_EQ(window->Load().main().GetCells(1, 1), u"data"_s);
    EXPECT_FALSE(Controls().at("Options"));
    EXPECT_FALSE(Controls().at("Options button"));
    EXPECT_EQ(window->SaveFilters(), QStringList{u"Encrypted Quorvane File (*.qvnx *.QVNX)"_s});
}

// A sheet's permissions apply only while that sheet has focus. Here dynamic rows are forbidden on
// main and column insertion on the header. Each change shows only while its own sheet is entered,
// and entering main again restores Insert col.
TEST_F(MainWindowProtectionTest, EnteringASheetAppliesItsOwnPermissions) {
    using P = ProtectionRec;
    Forbid({P::kMainSheetFirst + 5 /* dynamic rows */, P::kHeaderSheetFirst /* insert columns */});
    Enter(LoadDocument::Main);
    SheetModel& main = window->Load().main();
    EXPECT_FALSE(main.AutoRow());
    EXPECT_TRUE(main.AutoCol());
    EXPECT_TRUE(Controls().at("Insert col"));
    // Without dynamic rows the row count no longer follows the data.
    const int rows = main.RowCount();
    // Writing into the last row would grow the sheet under AutoRow. With it off, RowCount stays at
    // its old value.
    main.SetCells(1, rows - 1, u"last"_s);
    EXPECT_EQ(main.RowCount(), rows);

    Enter(LoadDocument::Header);
    EXPECT_FALSE(Controls().at("Insert col"));
    EXPECT_TRUE(window->Load().header().AutoRow());
    Enter(LoadDocument::Main);
    EXPECT_TRUE(Controls().at("Insert col"));

    // A new load allows everything again.
    window->SetModified(false);
    ASSERT_TRUE(window->NewLoad());
    Enter(LoadDocument::Main);
    EXPECT_TRUE(window->Load().main().AutoRow());
}

// The comment box takes its read-only state when it is shown. That is why the box is shown again
// after the protection is reset, before read-only is checked a second time.
TEST_F(MainWindowProtectionTest, CommentBoxIsReadOnlyWithoutTheCommentPermission) {
    Forbid({ProtectionRec::kMainSheetFirst + 6});
    window->Load().main().SetComment(1, 1, u"note"_s);
    window->ShowCommentBox(Grid(LoadDocument::Main), 1, 1);
    EXPECT_TRUE(test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s)->isReadOnly());
    window->Load().protection = ProtectionRec{};
    window->ApplyProtection();
    window->ShowCommentBox(Grid(LoadDocument::Main), 1, 1);
    EXPECT_FALSE(test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s)->isReadOnly());
}

// Drives the Protect Load dialog with nested WhenShown callbacks: uncheck the delays row, type a
// password, then click OK. The password confirmation box appears during that click, so its handler
// is registered inside the first callback before OK is clicked.
TEST_F(MainWindowProtectionTest, ProtectLoadStoresAndAppliesThePermissions) {
    WhenShown(u"frmProtect"_s, [](QWidget* w) {
        auto* dialog = static_cast<TfrmProtect*>(w);
        dialog->PermissionList()
            ->item(TfrmProtect::RowOfFlag(ProtectionRec::MacroDelays))
            ->setCheckState(Qt::Unchecked);
        dialog->PasswordBox()->setText(u"Pa55"_s);
        WhenShown(u"frmPassword"_s, [](QWidget* box) {
            static_cast<TfrmPassword*>(box)->PasswordBox()->setText(u"Pa55"_s);
            static_cast<TfrmPassword*>(box)->OkButton()->click();
        });
        dialog->OkButton()->click();
    });
    MenuItem({u"&Tools"_s, u"&Protect Load..."_s})->trigger();
    EXPECT_EQ(window->Load().protection.password, u"Pa55"_s);
    EXPECT_FALSE(Controls().at("Delays"));
    EXPECT_FALSE(Controls().at("Delays button"));
    // Storing a protection marks the load changed.
    EXPECT_TRUE(window->Modified());

    // Now the password is asked first; a wrong one changes nothing.
    window->SetModified(false);
    // The answer differs from the stored password only in letter case and is rejected, so the
    // comparison is case-sensitive.
    WhenShown(u"frmPassword"_s, [](QWidget* box) {
        static_cast<TfrmPassword*>(box)->PasswordBox()->setText(u"pa55"_s);
        static_cast<TfrmPassword*>(box)->OkButton()->click();
    });
    // With a password set, the command asks for it before anything else. Only a password handler
    // is registered this time.
    window->ProtectLoadCommand();
    EXPECT_EQ(state->told, QStringList{u"Quorvane: Incorrect password."_s});
    // A wrong password leaves both the modified flag and the delays permission as they were.
    EXPECT_FALSE(window->Modified());
    EXPECT_FALSE(Controls().at("Delays"));
}

// Double-clicking a column title opens the column setup on that column. Insert columns is
// forbidden, so the dialog's insert action is off while delete stays on, and the title typed in
// the dialog comes back into row 0 of the sheet.
TEST_F(MainWindowProtectionTest, TitleDoubleClickOpensTheColumnSetupUnlessForbidden) {
    SheetModel& main = window->Load().main();
    main.SetCells(1, 1, u"x"_s);
    Forbid({ProtectionRec::kMainSheetFirst /* insert columns */});
    TEditGrid* grid = Grid(LoadDocument::Main);
    // CellRect(2, 0) is the title cell of column 2. A single click precedes the double click, as
    // with a real mouse.
    const QPoint title = grid->CellRect(2, 0).center();
    bool shown = false;
    WhenShown(u"frmTitle"_s, [&shown](QWidget* w) {
        shown = true;
        auto* dialog = static_cast<TfrmTitle*>(w);
        EXPECT_EQ(dialog->windowTitle(), u"Quorvane Column Setup - Main Sheet"_s);
        EXPECT_EQ(dialog->CurrentColumn(), 2);
        EXPECT_FALSE(dialog->InsertColAction()->isEnabled());
        EXPECT_TRUE(dialog->DeleteColAction()->isEnabled());
        // Title grid column 1 corresponds to the dialog's current column 2, and its text is
        // written back to main.GetCells(2, 0).
        dialog->TitleGrid()->setItem(0, 1, new QTableWidgetItem(u"Amount"_s));
        dialog->btnOKClick();
    });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, title);
    EXPECT_TRUE(shown);
    EXPECT_EQ(main.GetCells(2, 0), u"Amount"_s);
    EXPECT_TRUE(window->Modified());

    // Without the column setup permission the double click opens nothing.
    Forbid({ProtectionRec::ColumnSetup});
    // The watcher fails the test if the dialog opens anyway. It is deleted after the wait so it
    // cannot fire during a later test; the QPointer is null if the timer is already gone, which
    // makes the delete a no-op.
    QPointer<QTimer> unexpected = WhenShown(u"frmTitle"_s, [](QWidget* w) {
        ADD_FAILURE() << "the column setup opened";
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, title);
    // Gives the event loop 20 ms to show any dialog the double click might open.
    QTest::qWait(20);
    delete unexpected;
}

// With titleSize on, the column setup widens columns to fit their titles but never below
// kDefaultColWidth. The data type and not-null settings made in the dialog survive a save, a new
// load and a reopen.
TEST_F(MainWindowProtectionTest, ColumnSetupFitsTitlesAndTravelsThroughSaveAndReopen) {
    window->Load().options.titleSize = true;
    SheetModel& main = window->Load().main();
    main.SetCells(1, 1, u"abc"_s);
    main.SetCells(2, 1, u"x"_s);
    WhenShown(u"frmTitle"_s, [](QWidget* w) {
        auto* dialog = static_cast<TfrmTitle*>(w);
        dialog->TitleGrid()->setItem(0, 0, new QTableWidgetItem(u"A rather long column title"_s));
        dialog->TitleGrid()->setItem(0, 1, new QTableWidgetItem(u"B"_s));
        // TypeRow and NotNullRow are the data grid rows for a column's type and not-null setting.
        // Numeric on column 1 makes the existing 'abc' invalid.
        dialog->DataGrid()->setItem(TfrmTitle::TypeRow, 0, new QTableWidgetItem(u"Numeric"_s));
        dialog->DataGrid()->setItem(TfrmTitle::NotNullRow, 1, new QTableWidgetItem(u"Yes"_s));
        dialog->OkButton()->click();
    });
    MenuItem({u"&Edit"_s, u"Column &Titles && Setup"_s, u"&Edit"_s})->trigger();
    EXPECT_GT(main.ColWidths(1), kDefaultColWidth) << "fitted to its title";
    EXPECT_EQ(main.ColWidths(2), kDefaultColWidth) << "never narrower than the default";
    EXPECT_EQ(main.InvalidCells(), 1); // abc is not a number
    // The status bar shows the same invalid count right after the dialog closes.
    EXPECT_EQ(test::Child<QLabel>(window.get(), u"pnlStatus2"_s)->text(), u" Invalid Cells: 1"_s);

    state->files = {UserPrompts::FileChoice{folder + u"/columns.qvn"_s, 1}};
    ASSERT_TRUE(window->SaveLoadFile(true));
    ASSERT_TRUE(window->NewLoad());
    // The new load has no rule on column 1, so whatever holds after the reopen came from the file.
    EXPECT_FALSE(window->Load().main().GetValidationRule(1).IsSet());
    window->OpenLoadFile(folder + u"/columns.qvn"_s);
    EXPECT_EQ(window->Load().main().GetCells(1, 0), u"A rather long column title"_s);
    EXPECT_EQ(window->Load().main().GetDataType(1), DataTypeCode::Numeric);
    EXPECT_TRUE(window->Load().main().GetNotNull(2));
    EXPECT_EQ(window->Load().main().InvalidCells(), 1);
}

// ConfirmBrokenRules returns true without asking when no cell is invalid or when the run is
// automatic. Otherwise it asks once and returns whether the answer was Yes. The footer case shows
// sheets other than main are checked.
TEST_F(MainWindowProtectionTest, ConfirmBrokenRulesAsksOnlyWhenCellsAreInvalid) {
    const struct {
        const char* name;
        int sheet; // -1: no invalid cells
        bool automatic;
        std::optional<QMessageBox::StandardButton> answer;
        bool expected;
    } cases[] = {
        {"no broken rules", -1, false, std::nullopt, true},
        {"main, Yes", LoadDocument::Main, false, QMessageBox::Yes, true},
        {"main, No", LoadDocument::Main, false, QMessageBox::No, false},
        {"footer, No", LoadDocument::Footer, false, QMessageBox::No, false},
        {"header, automatic run", LoadDocument::Header, true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->NewLoad());
        // A sheet of -1 skips the setup and leaves a fresh load with no rules.
        if (c.sheet >= 0) {
            SheetModel& sheet = window->Load().sheet(c.sheet);
            ValidationRule alpha;
            alpha.DataType = DataTypeCode::Alpha;
            sheet.SetValidationRule(1, alpha);
            // '123' breaks the Alpha rule, giving exactly one invalid cell.
            sheet.SetCells(1, 1, u"123"_s);
            ASSERT_EQ(sheet.InvalidCells(), 1);
            // Clearing modified lets the next case's NewLoad run without a save prompt.
            window->Load().modified = false;
        }
        state->asked.clear();
        if (c.answer) {
            // An answer is queued only for the cases expected to ask. The asked list must then
            // hold exactly that one question, and stay empty otherwise.
            state->answers = {*c.answer};
        }
        EXPECT_EQ(window->ConfirmBrokenRules(c.automatic), c.expected);
        EXPECT_EQ(state->asked,
                  c.answer ? QStringList{u"Quorvane Warning: Some data validation rules are "
                                         u"broken. Do you wish to continue?"_s}
                           : QStringList{});
    }
}

} // namespace
} // namespace qv
