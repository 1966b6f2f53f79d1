#pragma once

#include "app/ProtectionControls.h"
#include "app/RecentFiles.h"
#include "browser/BrowserState.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "ui/UserPrompts.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;

namespace qv {

class BrowserDriver;
class CellTextBox;
class ClipboardCommands;
class CommentBox;
class FindReplaceCommands;
class ExcelImportCommand;
class FormsPlaybackView;
class MouseCapture;
class ScriptCommands;
class ScriptHost;
class ScriptTab;
class WindowScriptSurface;
class SecretStore;
class StartLoadCommand;
class TEditGrid;
class TfrmCommands;
class TfrmDelay;
class TfrmOptions;
class TfrmProgress;
class TfrmProtect;
class TfrmSelection;
struct CellRect;
struct LoadDesktopRec;
struct LoadReport;

// The main window: the three sheets, the boxes above them, menus, toolbar and status bar, and the
// life cycle of a load (new, open, save, the save prompt, the recent files, closing). It creates
// the long-lived dialogs and wires the units that carry the commands (clipboard, find and
// replace, comments, forms playback, protection, Start Load) to the sheets.
class TfrmQuorvane : public QMainWindow {
    Q_OBJECT

public:
    // `secrets` keeps the legacy login password of the options; without one it is kept for this
    // run only.
    explicit TfrmQuorvane(LoadDefaults defaults, std::unique_ptr<UserPrompts> prompts = nullptr,
                          QWidget* parent = nullptr, SecretStore* secrets = nullptr);
    ~TfrmQuorvane() override;

    LoadDocument& Load() { return *load_; }
    TEditGrid* Sheet(int index) const { return grids_.at(size_t(index)); }
    // The active sheet: the one that last had the focus.
    TEditGrid* CurrentSheet() const { return current_; }
    const RecentFiles& Recent() const { return recent_; }

    // Start-up: open the file named on the command line, or start an empty load.
    void StartUp(const QString& file);
    // Resets the window for a new, empty load; false when the user kept the old one.
    bool NewLoad(LoadMode mode = LoadMode::Macro);
    // Whether the current sheets may be discarded (asks to save when they changed).
    bool ConfirmSaveChanges();
    // Puts what is being typed (a cell's editor, the comment box) into the load, so that a save,
    // a close, a new or opened load or a load run sees it.
    void CommitPendingEdits();
    // An empty path asks for the file.
    void OpenLoadFile(const QString& path = QString());
    bool SaveLoadFile(bool saveAs);
    void SetModified(bool modified);
    bool Modified() const { return load_->modified; }

    // Edit menu commands on the active sheet.
    void CopyCommand();
    void CutCommand();
    void PasteCommand();
    void ClearCommand();
    void SelectAllCommand();
    void ShowSheet(int index, bool show);
    void ShowFindDialog(bool replace);
    void ImportData();
    void AddComment();
    void DeleteComment();
    // Shows the comment box beside the cell's top-right corner, remembering the cell.
    void ShowCommentBox(TEditGrid* grid, int col, int row);

    // Puts the font options into the sheets and the text boxes; false when the size is not a
    // whole number.
    bool ApplyFontOptions();
    // Enables the commands and tabs that belong to the load's mode.
    void EnableByMode();

    // Applies the load's protection to the menus, buttons, boxes and the save dialog, then the
    // active sheet's permissions to that sheet (called after a new load, an open and the
    // permission dialog).
    void ApplyProtection();
    const ProtectionDecisions& Protection() const { return decisions_; }
    QStringList SaveFilters() const { return saveFilters_; }
    // Tools > Protect Load.
    void ProtectLoadCommand();
    // Whether a load may go on: asks when a sheet has invalid cells, unless the run is automatic.
    bool ConfirmBrokenRules(bool automaticRun = false);

    // Tools > Start Load (F5, the toolbar's Send Data) and what loads type into.
    QAction* StartLoadAction() const { return mnuSendData_; }
    LoadReport mnuSendDataClick();
    void SetLoadDesktop(LoadDesktopRec desktop);
    StartLoadCommand& StartLoader() { return *startLoad_; }
    // The progress window of loads and the script console, for the life of the program; it has
    // no parent (a load minimises the main window, not the progress window).
    TfrmProgress* progressWindow() const { return progress_.get(); }

    // The browser that Browser Control works with; null until one is given.
    void SetBrowserDriver(std::unique_ptr<BrowserDriver> driver);
    BrowserDriver* browserDriver() const { return browser_.get(); }
    // What browser control keeps with the open load.
    BrowserState& browserState() { return browserState_; }
    // A line in the run's debug log.
    void WriteDebugLog(const QString& line);
    // Tools > Browser Control > Open Browser.
    void OpenBrowserCommand();
    // Tools > Macro Recorder: the recorder, shown modally and destroyed when it closes.
    void MacroRecorderCommand();
    // Tools > Excel Import: the running spreadsheet's cells pasted at the current cell.
    void mnuXLImportClick();
    ExcelImportCommand& ExcelImport() { return *excelImport_; }
    // Whether a mouse command waits for the position of the user's next click.
    bool MouseCaptureArmed() const;
    // Tools > Setup Databases, and the script's GETDBCONN: the connection dialog, shown modally;
    // `record` receives what a script is told. Answers whether it was closed with OK.
    bool DatabaseConnectionDialog(QStringList* record = nullptr);

    // The load's PHP script: its host, the Script tab and the Script menu's commands.
    ScriptHost& scriptHost() const { return *script_; }
    ScriptCommands& scriptCommands() const { return *scriptCommands_; }
    ScriptTab* scriptTab() const { return scriptTab_; }
    // Whether opening a file whose script begins with the PHP tag starts that script (after the
    // user agreed for that file); off with --no-script.
    void SetAutomaticScriptStart(bool on) { automaticScriptStart_ = on; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Construction.
    void CreateSheets();
    void CreateBoxes();
    void CreateDialogs();
    void CreateMenus();
    void CreateMacroCommands(QMenu* edit, QToolBar* toolbar);
    void CreateProtection(QMenu* edit, QMenu* tools, QMenu* dataMenu, QMenu* grids);
    // Colours by cell kind, automatic titles and command insertion on the sheets.
    void WireCellKinds();

    // The window's state after a change of the load.
    void RefreshAfterLoad();
    void RefreshRecentMenu();
    void AddRecentFile(const QString& path);
    void UpdateCaption();
    void ShowDataSize(TEditGrid* grid);
    void ShowInvalidCells(TEditGrid* grid);
    void ShowCurrentCell();
    void SheetEntered(TEditGrid* grid);
    void SwitchSheet(TEditGrid* from, int direction);
    void DrawMarks(TEditGrid* grid, QPainter& painter, int col, int row, const QRect& rect);
    void Tell(const FileMessage& message);
    void ClockTick();
    void FocusMainSheet();
    void TellCommandsError();
    // The header and footer sheets back to their least height, the main sheet taking the rest.
    void ShrinkHeaderAndFooter();
    void RefreshTitlesFromFirstRow(TEditGrid* grid);

    // Scripting.
    void CreateScripting();
    // Sends the event to the script when one runs.
    void CallScriptEvent(QStringView event);
    // After a file was opened: its script starts when it begins with the PHP tag and the user
    // agrees (asked once per file and script).
    void StartOpenedFileScript();

    // The macro recorder and the capture of a mouse command's position.
    void CreateRecorderCommands(QMenu* tools, QToolBar* toolbar);
    void MouseCommandCommitted(TEditGrid* grid, int col, int row);
    void CaptureMouse(int message);

    // Macro commands.
    void ShowCommandsDialog();
    void ResetMacroDialogs();
    void RefillGroupBox();
    void RunPrefixCommand(const std::function<bool(SheetModel&, const CellRect&)>& command);

    // Protection and column setup.
    const ProtectionDecisions::Sheet& SheetProtection(const TEditGrid* grid) const;
    void ApplySheetProtection(TEditGrid* grid);
    // A new or opened load: the permission dialog's "Tick / untick all" ticked again, the
    // load's protection applied.
    void ApplyProtectionAfterLoad();
    // The column setup of a sheet, shown modally; nothing when the protection forbids it.
    void ShowColumnSetup(TEditGrid* grid);

    std::unique_ptr<LoadDocument> load_;
    std::unique_ptr<UserPrompts> prompts_;
    std::unique_ptr<SecretStore> sessionSecrets_;
    SecretStore* secrets_ = nullptr;
    RecentFiles recent_;
    // Why the default command table could not be read; shown with every new load.
    QString commandsError_;
    // Set while the window itself fills its boxes and sheets, so that no change is reported.
    bool resetting_ = false;

    // The sheets and the boxes.
    std::array<TEditGrid*, 3> grids_{};
    TEditGrid* current_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CellTextBox* txtCellText_ = nullptr;
    QLabel* lblRow_ = nullptr;
    QLabel* lblCol_ = nullptr;
    QComboBox* cmbWindow_ = nullptr;
    QComboBox* cmbGroup_ = nullptr;
    QPlainTextEdit* txtDescription_ = nullptr;
    std::array<QLabel*, 4> status_{};
    QTimer* clock_ = nullptr;

    // The dialogs and units, for the life of the window.
    TfrmDelay* delay_ = nullptr;
    TfrmOptions* options_ = nullptr;
    TfrmCommands* commands_ = nullptr;
    TfrmSelection* selection_ = nullptr;
    TfrmProtect* protect_ = nullptr;
    std::unique_ptr<TfrmProgress> progress_;
    FormsPlaybackView* forms_ = nullptr;
    CommentBox* comments_ = nullptr;
    FindReplaceCommands* findReplace_ = nullptr;
    ClipboardCommands* clipboard_ = nullptr;
    std::unique_ptr<StartLoadCommand> startLoad_;
    // Declared after startLoad_, so destroyed first: the driver may use the desktop it holds.
    std::unique_ptr<BrowserDriver> browser_;
    BrowserState browserState_;
    // The host is declared after what it uses (the load, the surface, the Run Load dialog's
    // answers, the browser), so it goes first.
    std::unique_ptr<WindowScriptSurface> scriptSurface_;
    std::unique_ptr<ScriptHost> script_;
    ScriptTab* scriptTab_ = nullptr;
    ScriptCommands* scriptCommands_ = nullptr;
    bool automaticScriptStart_ = true;
    std::unique_ptr<MouseCapture> mouseCapture_;
    std::unique_ptr<ExcelImportCommand> excelImport_;
    // The cell a mouse command waits in: Enter has moved the current cell on by the time the
    // user clicks.
    TEditGrid* captureGrid_ = nullptr;
    int captureCol_ = 0;
    int captureRow_ = 0;

    // Menus and toolbar.
    QAction* mnuSave_ = nullptr;
    QAction* mnuCut_ = nullptr;
    QAction* mnuCopy_ = nullptr;
    QAction* mnuPaste_ = nullptr;
    QAction* mnuSelectAll_ = nullptr;
    QAction* mnuAddComment_ = nullptr;
    QAction* mnuDeleteComment_ = nullptr;
    QAction* mnuProtect_ = nullptr;
    QAction* mnuProgress_ = nullptr;
    QAction* mnuSendData_ = nullptr;
    QAction* icnShowHideGrids_ = nullptr;
    std::array<QAction*, RecentFiles::kCount> mnuFile_{};
    std::array<QAction*, 4> showHide_{}; // show header, hide header, show footer, hide footer
    QMenu* popup_ = nullptr;

    // The load's protection as the controls apply it.
    ProtectionControls guards_;
    ProtectionDecisions decisions_;
    QStringList saveFilters_;
    int saveFilterIndex_ = 1;
};

} // namespace qv
