#pragma once

#include "app/ProtectionControls.h"
#include "app/RecentFiles.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"
#include "ui/UserPrompts.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;

namespace qv {

class TEditGrid;
class TfrmDelay;
class TfrmOptions;
class SecretStore;
class TfrmFind;
class TfrmCommands;
class TfrmSelection;
class LoadScopeAsker;
class TfrmProtect;
class TfrmProgress;
class FormsPlaybackView;
class StartLoadCommand;
struct LoadDesktopRec;
struct LoadReport;

// The main window: the three sheets, the boxes above them, menus, toolbar and status bar, and the
// life cycle of a load (new, open, save, the save prompt, the recent files, closing).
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
    TEditGrid* CurrentSheet() const { return current_; }
    const RecentFiles& Recent() const { return recent_; }
    QAction* SaveAction() const { return mnuSave_; }
    QAction* RecentAction(int index) const { return mnuFile_.at(size_t(index)); }
    QLineEdit* CellTextBox() const { return txtCellText_; }
    QLabel* StatusPanel(int index) const { return status_.at(size_t(index)); }

    // Resets the window for a new, empty load; false when the user kept the old one.
    bool NewLoad(LoadMode mode = LoadMode::Macro);
    // Whether the current sheets may be discarded (asks to save when they changed).
    bool ConfirmSaveChanges();
    void AddRecentFile(const QString& path);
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
    TfrmFind* FindDialog() const { return find_; }
    TfrmDelay* DelayDialog() const { return delay_; }
    TfrmOptions* OptionsDialog() const { return options_; }
    // The commands dialog (Tools > Commands) and the Run Load dialog; the latter confirms the
    // scope of every Start Load and of a script's GETSCOPE until the next new load.
    TfrmCommands* CommandsDialog() const { return commands_; }
    TfrmSelection* SelectionDialog() const { return selection_; }
    LoadScopeAsker& selectionDialog();
    void ShowCommandsDialog();
    // The progress window of loads and the script console, for the life of the program.
    TfrmProgress* progressWindow() const { return progress_.get(); }
    QAction* ProgressAction() const { return mnuProgress_; }
    // Puts the font options into the sheets and the text boxes; false when the size is not a
    // whole number.
    bool ApplyFontOptions();
    TfrmFind* ReplaceDialog() const { return replace_; }
    void AddComment();
    void DeleteComment();
    // Shows the comment box beside the cell's top-right corner, remembering the cell.
    void ShowCommentBox(TEditGrid* grid, int col, int row);
    QPlainTextEdit* CommentBox() const { return commentBox_; }
    // The forms playback side: drop lists, the Source tab, the value list dialog.
    FormsPlaybackView* FormsView() const { return forms_; }
    // Enables the commands and tabs that belong to the load's mode.
    void EnableByMode();

    // Applies the load's protection to the menus, buttons, boxes and the save dialog, then the
    // active sheet's permissions to that sheet (called after a new load, an open and the
    // permission dialog).
    void ApplyProtection();
    const ProtectionDecisions& Protection() const { return decisions_; }
    // The controls the protection governs; commands added later file theirs here.
    ProtectionControls& ProtectionGuards() { return guards_; }
    TfrmProtect* ProtectDialog() const { return protect_; }
    QAction* ProtectAction() const { return mnuProtect_; }
    QStringList SaveFilters() const { return saveFilters_; }
    // Tools > Protect Load.
    void ProtectLoadCommand();
    // The column setup of a sheet, shown modally; nothing when the protection forbids it.
    void ShowColumnSetup(TEditGrid* grid);
    // Whether a load may go on: asks when a sheet has invalid cells, unless the run is automatic.
    bool ConfirmBrokenRules(bool automaticRun = false);

    // Tools > Start Load (F5, the toolbar's Send Data) and what loads type into.
    QAction* StartLoadAction() const { return mnuSendData_; }
    LoadReport mnuSendDataClick();
    void SetLoadDesktop(LoadDesktopRec desktop);
    StartLoadCommand& StartLoader() { return *startLoad_; }

    // Start-up: open the file named on the command line, or start an empty load.
    void StartUp(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateSheets();
    void CreateMenus();
    void CreateBoxes();
    void RefreshAfterLoad();
    void RefreshRecentMenu();
    void UpdateCaption();
    void ShowDataSize(TEditGrid* grid);
    void ShowInvalidCells(TEditGrid* grid);
    void ShowCurrentCell();
    void SheetEntered(TEditGrid* grid);
    void SwitchSheet(TEditGrid* from, int direction);
    void DrawMarks(TEditGrid* grid, QPainter& painter, int col, int row, const QRect& rect);
    void Tell(const FileMessage& message);

    std::unique_ptr<LoadDocument> load_;
    std::unique_ptr<UserPrompts> prompts_;
    RecentFiles recent_;
    std::array<TEditGrid*, 3> grids_{};
    TEditGrid* current_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* txtCellText_ = nullptr;
    QLabel* lblRow_ = nullptr;
    QLabel* lblCol_ = nullptr;
    QComboBox* cmbWindow_ = nullptr;
    QComboBox* cmbGroup_ = nullptr;
    QPlainTextEdit* txtDescription_ = nullptr;
    std::array<QLabel*, 4> status_{};
    QAction* mnuSave_ = nullptr;
    QAction* mnuCut_ = nullptr;
    QAction* mnuCopy_ = nullptr;
    QAction* mnuPaste_ = nullptr;
    QAction* mnuSelectAll_ = nullptr;
    std::array<QAction*, RecentFiles::kCount> mnuFile_{};
    std::array<QAction*, 4> showHide_{}; // show header, hide header, show footer, hide footer
    QTimer* clock_ = nullptr;
    void CreateProtection(QMenu* edit, QMenu* tools, QMenu* dataMenu, QMenu* grids);
    const ProtectionDecisions::Sheet& SheetProtection(const TEditGrid* grid) const;
    void ApplySheetProtection(TEditGrid* grid);
    // A new or opened load: the permission dialog's "Tick / untick all" ticked again, the
    // load's protection applied.
    void ApplyProtectionAfterLoad();
    TfrmProtect* protect_ = nullptr;
    QAction* mnuProtect_ = nullptr;
    ProtectionControls guards_;
    ProtectionDecisions decisions_;
    QStringList saveFilters_;
    QMenu* popup_ = nullptr;
    TfrmFind* find_ = nullptr;
    TfrmDelay* delay_ = nullptr;
    std::unique_ptr<SecretStore> sessionSecrets_;
    SecretStore* secrets_ = nullptr;
    TfrmOptions* options_ = nullptr;
    void CreateMacroCommands(QMenu* edit, QToolBar* toolbar);
    void ResetMacroDialogs();
    void RefillGroupBox();
    void RunPrefixCommand(const std::function<bool(SheetModel&, const CellRect&)>& command);
    TfrmCommands* commands_ = nullptr;
    TfrmSelection* selection_ = nullptr;
    std::unique_ptr<TfrmProgress> progress_;
    QAction* mnuProgress_ = nullptr;
    TfrmFind* replace_ = nullptr;
    void FindNext(TfrmFind* dialog);
    QPlainTextEdit* commentBox_ = nullptr;
    TEditGrid* commentGrid_ = nullptr;
    int commentCol_ = 0;
    int commentRow_ = 0;
    bool commentEdited_ = false;
    QAction* mnuAddComment_ = nullptr;
    QAction* mnuDeleteComment_ = nullptr;
    void CommentTick();
    void CommentBoxLeft();
    bool eventFilter(QObject* watched, QEvent* event) override;
    int saveFilterIndex_ = 1;
    FormsPlaybackView* forms_ = nullptr;
    QAction* icnShowHideGrids_ = nullptr;
    bool resetting_ = false;
    // Colours by cell kind, automatic titles and command insertion on the sheets.
    void WireCellKinds();
    void RefreshTitlesFromFirstRow(TEditGrid* grid);
    std::unique_ptr<StartLoadCommand> startLoad_;
    QAction* mnuSendData_ = nullptr;
};

} // namespace qv
