#include "app/TfrmQuorvane.h"

#include "app/CellTextBox.h"
#include "app/CellTextSizer.h"
#include "app/ClipboardCommands.h"
#include "app/CommentBox.h"
#include "app/FindReplaceCommands.h"
#include "app/FormsPlaybackView.h"
#include "app/MessagePanel.h"
#include "app/ProgressBarCommand.h"
#include "app/StartLoadCommand.h"
#include "app/WindowScriptSurface.h"
#include "browser/BrowserDriver.h"
#include "core/AppPaths.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "db/ui/TfrmDatabases.h"
#include "grid/EditCommands.h"
#include "grid/FillCells.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmSort.h"
#include "import/ui/ExcelImportCommand.h"
#include "loadfile/LoadFile.h"
#include "loadfile/ui/TfrmProtect.h"
#include "macro/MouseCapture.h"
#include "macro/ui/TfrmCommands.h"
#include "macro/ui/TfrmDelay.h"
#include "macro/ui/TfrmOptions.h"
#include "macro/ui/TfrmProgress.h"
#include "macro/ui/TfrmSelection.h"
#include "script/ScriptHost.h"
#include "script/ui/ScriptCommands.h"
#include "script/ui/ScriptTab.h"
#include "ui/DialogPrompts.h"
#include "ui/ToolbarIcons.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

using Glyph = ToolbarIcons::Glyph;

const QString kTitle = QStringLiteral("Quorvane");
const QString kErrorBoxCaption = QStringLiteral("Quorvane Error");
// The user guide on the web.
constexpr const char* kOnlineGuide = "https://quorvane.org/guide/";
// The least height of the header and footer sheets, in pixels.
constexpr int kMinimumSheetHeight = 72;

} // namespace

TfrmQuorvane::TfrmQuorvane(LoadDefaults defaults, std::unique_ptr<UserPrompts> prompts,
                           QWidget* parent, SecretStore* secrets)
    : QMainWindow(parent), load_(std::make_unique<LoadDocument>(std::move(defaults))),
      prompts_(prompts ? std::move(prompts) : std::make_unique<DialogPrompts>()),
      commandsError_(load_->defaults().commandsError) {
    if (secrets == nullptr) {
        sessionSecrets_ = std::make_unique<SessionSecretStore>();
        secrets = sessionSecrets_.get();
    }
    secrets_ = secrets;
    setObjectName(QStringLiteral("frmQuorvane"));
    for (int i = 0; i < 3; ++i) {
        load_->sheet(i).SetCellValidation(true);
    }
    CreateSheets();
    WireCellKinds();
    CreateBoxes();
    CreateDialogs();
    CreateMenus();

    auto settings = OpenSettings(SettingsScope::User);
    recent_.Read(*settings);
    RefreshRecentMenu();

    for (int i = 0; i < 4; ++i) {
        status_[size_t(i)] = new QLabel(this);
        status_[size_t(i)]->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        statusBar()->addWidget(status_[size_t(i)], 1);
    }
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, [this] { ClockTick(); });
    clock_->start(1000);
    ClockTick();
    current_ = grids_[LoadDocument::Main];
    ShowDataSize(current_);
    status_[1]->setText(QStringLiteral(" Row 1, Col 1"));
    ShowInvalidCells(current_);
    ShowSheet(LoadDocument::Header, false);
    ShowSheet(LoadDocument::Footer, false);
    ApplyProtection();
    UpdateCaption();
    SetModified(false);
    resize(1000, 700);
}

TfrmQuorvane::~TfrmQuorvane() {
    // The script's last reports have nobody to show them to.
    if (script_) {
        script_->disconnect();
        script_.reset();
    }
}

// --- Construction ---------------------------------------------------------------------------

void TfrmQuorvane::CreateSheets() {
    tabs_ = new QTabWidget(this);
    auto* dataPage = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(dataPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* cellLine = new QHBoxLayout;
    lblRow_ = new QLabel(QStringLiteral("R1"), dataPage);
    lblCol_ = new QLabel(QStringLiteral("C1"), dataPage);
    txtCellText_ = new CellTextBox(dataPage);
    txtCellText_->setObjectName(QStringLiteral("txtCellText"));
    cellLine->addWidget(lblRow_);
    cellLine->addWidget(lblCol_);
    cellLine->addWidget(txtCellText_, 1);
    cellLine->addWidget(new CellTextSizer(txtCellText_, dataPage), 0, Qt::AlignBottom);
    layout->addLayout(cellLine);
    splitter_ = new QSplitter(Qt::Vertical, dataPage);
    const std::array<const char*, 3> names{"grdHeader", "grdQuorvane", "grdFooter"};
    QStringList corners; // "Header Load", "Main Load", "Footer Load"
    for (int i = 0; i < 3; ++i) {
        corners << load_->sheet(i).GetCells(0, 0);
    }
    for (int i = 0; i < 3; ++i) {
        auto* grid = new TEditGrid(&load_->sheet(i), splitter_);
        grid->setObjectName(QString::fromLatin1(names[size_t(i)]));
        grid->Model().FixedCellHighlight = true;
        // Every sheet's row numbers fit all three corner titles, so the columns line up.
        grid->SetFixedColTexts(corners);
        grids_[size_t(i)] = grid;
        splitter_->addWidget(grid);
        SheetModel& model = grid->Model();
        connect(&model, &SheetModel::OnChange, this, [this, grid] {
            if (!resetting_) {
                SetModified(true);
            }
            ShowDataSize(grid);
        });
        connect(&model, &SheetModel::OnLastRow, this, [this, grid] { ShowDataSize(grid); });
        connect(&model, &SheetModel::OnLastCol, this, [this, grid] { ShowDataSize(grid); });
        connect(&model, &SheetModel::OnValidationChange, this, [this, grid] {
            current_ = grid;
            ShowInvalidCells(grid);
            grid->viewport()->update();
        });
        connect(grid, &TEditGrid::Entered, this, [this, grid] { SheetEntered(grid); });
        connect(grid, &TEditGrid::Click, this, [this, grid] {
            current_ = grid;
            ShowCurrentCell();
        });
        connect(grid, &TEditGrid::SetEditText, this, [this, grid](int col, int row) {
            const CellPos cur = grid->Model().Current();
            if (grid == current_ && cur.Col == col && cur.Row == row) {
                ShowCurrentCell();
            }
        });
        connect(grid, &TEditGrid::CellsCleared, this, [this] { ShowCurrentCell(); });
        connect(grid, &TEditGrid::EditCommitted, this,
                [this, grid](int col, int row) { MouseCommandCommitted(grid, col, row); });
        connect(grid, &TEditGrid::SheetSwitch, this,
                [this, grid](int direction) { SwitchSheet(grid, direction); });
        connect(grid, &TEditGrid::DblClick, this, [grid] {
            // A whole-column selection shrinks to row 1 of its columns.
            SheetModel& m = grid->Model();
            const CellRect sel = m.Selection();
            if (sel.Top == 1 && sel.Bottom >= std::max(1, m.LastRow()) && sel.Bottom > 1) {
                m.SetSelection({sel.Left, 1}, {sel.Right, 1});
                grid->viewport()->update();
            }
        });
        grid->OnDrawCell = [this, grid](QPainter& painter, int col, int row, const QRect& rect) {
            DrawMarks(grid, painter, col, row, rect);
        };
        grid->OnPaste = [this] {
            PasteCommand();
        };
    }
    // A sheet is hidden only through Show / Hide: the splitter cannot squeeze one to nothing, and
    // the header and footer keep their minimum height.
    splitter_->setChildrenCollapsible(false);
    grids_[LoadDocument::Header]->setMinimumHeight(kMinimumSheetHeight);
    grids_[LoadDocument::Footer]->setMinimumHeight(kMinimumSheetHeight);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    tabs_->addTab(dataPage, QStringLiteral("Data"));
    scriptTab_ = new ScriptTab(tabs_);
    tabs_->addTab(scriptTab_, QStringLiteral("Script"));

    connect(txtCellText_, &CellTextBox::textEdited, this, [this](const QString& text) {
        const CellPos cur = current_->Model().Current();
        current_->Model().SetCells(cur.Col, cur.Row, text);
    });
    connect(txtCellText_, &CellTextBox::returnPressed, this, [this] {
        SheetModel& m = current_->Model();
        const CellPos cur = m.Current();
        if (cur.Row >= m.RowCount() - 1) {
            current_->FocusCell(1, 1);
        } else {
            current_->FocusCell(cur.Col, cur.Row + 1);
        }
        current_->setFocus();
    });
}

void TfrmQuorvane::CreateBoxes() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Window:"), central));
    cmbWindow_ = new QComboBox(central);
    cmbWindow_->setObjectName(QStringLiteral("cmbWindow"));
    cmbWindow_->setEditable(true);
    boxes->addWidget(cmbWindow_, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Command Group:"), central));
    cmbGroup_ = new QComboBox(central);
    cmbGroup_->setObjectName(QStringLiteral("cmbGroup"));
    boxes->addWidget(cmbGroup_, 1);
    layout->addLayout(boxes);
    txtDescription_ = new QPlainTextEdit(central);
    txtDescription_->setObjectName(QStringLiteral("txtDescription"));
    txtDescription_->setPlaceholderText(QStringLiteral("Notes"));
    txtDescription_->setFixedHeight(21 + 6);
    txtDescription_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(txtDescription_);
    layout->addWidget(tabs_, 1);
    setCentralWidget(central);

    connect(cmbWindow_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!resetting_ && load_->targetWindow != text) {
            load_->targetWindow = text;
            SetModified(true);
        }
    });
    connect(cmbGroup_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The chosen group is saved with the load.
        if (!resetting_ && load_->commandGroup != text) {
            load_->commandGroup = text;
            SetModified(true);
        }
    });
    connect(txtDescription_, &QPlainTextEdit::textChanged, this, [this] {
        if (!resetting_) {
            load_->notes = txtDescription_->toPlainText();
            SetModified(true);
        }
    });
}

void TfrmQuorvane::CreateDialogs() {
    // The delays dialog edits the load's delays in place; it lives as long as the window.
    delay_ = new TfrmDelay(load_->delays, load_->commands.commandNames(), this, load_->locale());
    connect(delay_, &TfrmDelay::loadModified, this, [this] { SetModified(true); });
    // The options dialog edits the load's options in place; it lives as long as the window.
    options_ = new TfrmOptions(*load_, *secrets_, *prompts_, this);
    connect(options_, &TfrmOptions::optionsApplied, this, [this](bool modified) {
        // "Enable Macro Loads" switches Start Load.
        EnableByMode();
        if (browser_) {
            browser_->ApplySettings(BrowserSettings::Read(*OpenSettings(SettingsScope::User)));
        }
        for (TEditGrid* grid : grids_) {
            grid->viewport()->update();
        }
        if (modified) {
            SetModified(true);
        }
    });
    connect(options_, &TfrmOptions::fontOptionsChanged, this, [this] { ApplyFontOptions(); });
    commands_ = new TfrmCommands(*load_, *prompts_, AppPaths::forRunningProgram(), this);
    connect(commands_, &TfrmCommands::commandsConfirmed, this, [this](bool changed) {
        if (changed) {
            SetModified(true);
            delay_->SyncCommandDelays(load_->commands.commandNames());
        }
        RefillGroupBox();
    });
    connect(commands_, &TfrmCommands::chosenGroupChanged, this, [this] { RefillGroupBox(); });
    selection_ = new TfrmSelection(*load_, *prompts_, this);
    connect(selection_, &TfrmSelection::loadChanged, this, [this] {
        {
            const QScopedValueRollback guard(resetting_, true);
            cmbWindow_->setEditText(load_->targetWindow);
        }
        RefillGroupBox();
        SetModified(true);
        // "Use Browser Control" switches the Browser Control menu.
        ApplyProtection();
    });
    protect_ = new TfrmProtect(load_->protection, *prompts_, this);
    connect(protect_, &TfrmProtect::protectionApplied, this, [this] { ApplyProtection(); });
    // Without the main window as parent: a load minimises the main window, not this one.
    progress_ = std::make_unique<TfrmProgress>(
        [this] { return load_->mode == LoadMode::Macro && load_->options.enableMacro; });
    startLoad_ = std::make_unique<StartLoadCommand>(*this, *prompts_, *progress_, *selection_);
    CreateScripting();

    forms_ = new FormsPlaybackView(*load_, *prompts_, this);
    forms_->Attach(tabs_, grids_, txtCellText_);
    comments_ = new CommentBox(
        this, grids_, [this](const TEditGrid* grid) { return SheetProtection(grid).comments; });
    connect(comments_, &CommentBox::modified, this, [this] { SetModified(true); });
    findReplace_ = new FindReplaceCommands(this, *load_, grids_[LoadDocument::Main],
                                           scriptTab_->memPHPScript(), *prompts_);
    connect(findReplace_, &FindReplaceCommands::modified, this, [this] { SetModified(true); });
    connect(findReplace_, &FindReplaceCommands::currentCellChanged, this,
            [this] { ShowCurrentCell(); });
    clipboard_ = new ClipboardCommands(this, grids_, *prompts_);
    connect(clipboard_, &ClipboardCommands::pasted, this, [this](TEditGrid* sheet, int top) {
        if (top == 1) {
            RefreshTitlesFromFirstRow(sheet);
        }
    });
    connect(clipboard_, &ClipboardCommands::pasteFinished, this,
            [this](TEditGrid* sheet) { forms_->AfterPaste(sheet); });
    connect(clipboard_, &ClipboardCommands::currentCellChanged, this,
            [this] { ShowCurrentCell(); });
    connect(clipboard_, &ClipboardCommands::modified, this, [this] { SetModified(true); });
}

void TfrmQuorvane::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    QAction* mnuNew = file->addAction(QStringLiteral("&New"), this, [this] { NewLoad(); });
    mnuNew->setShortcut(QKeySequence::New);
    QAction* mnuOpen =
        file->addAction(QStringLiteral("&Open..."), this, [this] { OpenLoadFile(); });
    mnuOpen->setShortcut(QKeySequence::Open);
    mnuSave_ = file->addAction(QStringLiteral("&Save"), this, [this] { SaveLoadFile(false); });
    mnuSave_->setShortcut(QKeySequence::Save);
    mnuSave_->setObjectName(QStringLiteral("mnuSave"));
    file->addAction(QStringLiteral("Save &As..."), this, [this] { SaveLoadFile(true); });
    guards_.Add(ProtectionControls::Guard::ImportData,
                file->addAction(QStringLiteral("&Import Data"), this, [this] { ImportData(); }));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    file->addSeparator();
    for (int i = 0; i < RecentFiles::kCount; ++i) {
        QAction* item = file->addAction(QString());
        item->setObjectName(QStringLiteral("mnuFile%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, item] { OpenLoadFile(item->text()); });
        mnuFile_[size_t(i)] = item;
    }
    mnuNew->setIcon(ToolbarIcons::Icon(QStringLiteral("document-new"), Glyph::NewFile));
    mnuOpen->setIcon(ToolbarIcons::Icon(QStringLiteral("document-open"), Glyph::OpenFile));
    mnuSave_->setIcon(ToolbarIcons::Icon(QStringLiteral("document-save"), Glyph::SaveFile));
    toolbar->addAction(mnuNew);
    toolbar->addAction(mnuOpen);
    toolbar->addAction(mnuSave_);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuCut_ = edit->addAction(QStringLiteral("Cu&t"), this, [this] { CutCommand(); });
    mnuCopy_ = edit->addAction(QStringLiteral("&Copy"), this, [this] { CopyCommand(); });
    mnuPaste_ = edit->addAction(QStringLiteral("&Paste"), this, [this] { PasteCommand(); });
    edit->addAction(QStringLiteral("C&lear"), this, [this] { ClearCommand(); });
    mnuCut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    edit->addSeparator();
    const auto onSheet = [this](void (*command)(SheetModel&)) {
        return [this, command] {
            command(current_->Model());
            current_->viewport()->update();
        };
    };
    QMenu* column = edit->addMenu(QStringLiteral("Col&umn"));
    column->addAction(QStringLiteral("&Autofit"), this, onSheet(&AutofitSelectedCols));
    guards_.Add(ProtectionControls::Guard::InsertColumns,
                column->addAction(QStringLiteral("&Insert"), this, onSheet(&InsertSelectedCols)));
    guards_.Add(ProtectionControls::Guard::DeleteColumns,
                column->addAction(QStringLiteral("&Delete"), this, onSheet(&DeleteSelectedCols)));
    column->addAction(QStringLiteral("&Select"), this, [this] {
        current_->Model().Select(2);
        current_->viewport()->update();
    });
    QMenu* row = edit->addMenu(QStringLiteral("&Row"));
    row->addAction(QStringLiteral("&Autofit"), this, onSheet(&AutofitSelectedRows));
    guards_.Add(ProtectionControls::Guard::InsertRows,
                row->addAction(QStringLiteral("&Insert"), this, onSheet(&InsertSelectedRows)));
    guards_.Add(ProtectionControls::Guard::DeleteRows,
                row->addAction(QStringLiteral("&Delete"), this, onSheet(&DeleteSelectedRows)));
    row->addAction(QStringLiteral("&Select"), this, [this] {
        current_->Model().Select(1);
        current_->viewport()->update();
    });
    QMenu* fill = edit->addMenu(QStringLiteral("&Fill"));
    const auto fillAction = [this, fill](const QString& caption, const QString& direction,
                                         const QKeySequence& keys) {
        QAction* action = fill->addAction(caption, this, [this, direction] {
            const FillResult result = FillCells(current_->Model(), direction);
            current_->viewport()->update();
            ShowCurrentCell();
            if (!result.Message.isEmpty()) {
                prompts_->Tell(this, result.Message, kErrorBoxCaption, QMessageBox::Critical);
            }
            forms_->AfterFill(current_, direction);
        });
        action->setShortcut(keys);
    };
    fillAction(QStringLiteral("&Down"), QStringLiteral("DOWN"), QKeySequence(Qt::CTRL | Qt::Key_D));
    fillAction(QStringLiteral("&Right"), QStringLiteral("RIGHT"),
               QKeySequence(Qt::CTRL | Qt::Key_R));
    fillAction(QStringLiteral("&Up"), QStringLiteral("UP"), QKeySequence());
    fillAction(QStringLiteral("&Left"), QStringLiteral("LEFT"), QKeySequence());
    QAction* mnuFind =
        edit->addAction(QStringLiteral("&Find..."), this, [this] { ShowFindDialog(false); });
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* mnuReplace =
        edit->addAction(QStringLiteral("R&eplace..."), this, [this] { ShowFindDialog(true); });
    mnuReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    edit->addSeparator();
    mnuAddComment_ =
        edit->addAction(QStringLiteral("Add Co&mment"), this, [this] { AddComment(); });
    mnuDeleteComment_ =
        edit->addAction(QStringLiteral("Delete Comme&nt"), this, [this] { DeleteComment(); });
    mnuAddComment_->setObjectName(QStringLiteral("mnuAddComment"));
    mnuDeleteComment_->setObjectName(QStringLiteral("mnuDeleteComment"));
    // The sheets' pop-up menu shares the Edit menu's commands.
    popup_ = new QMenu(this);
    popup_->addAction(mnuCut_);
    popup_->addAction(mnuCopy_);
    popup_->addAction(mnuPaste_);
    popup_->addAction(QStringLiteral("C&lear"), this, [this] { ClearCommand(); });
    popup_->addSeparator();
    popup_->addMenu(column);
    popup_->addMenu(row);
    popup_->addSeparator();
    popup_->addAction(mnuAddComment_);
    popup_->addAction(mnuDeleteComment_);
    popup_->addAction(QStringLiteral("Select &All"), this, [this] {
        current_->Model().Select(3);
        current_->viewport()->update();
    });
    for (QMenu* menu : {edit, popup_}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            const bool has = comments_->HasComment(current_);
            mnuAddComment_->setVisible(!has);
            mnuDeleteComment_->setVisible(has);
        });
    }
    for (TEditGrid* grid : grids_) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](QPoint pos) {
            current_ = grid;
            popup_->popup(grid->mapToGlobal(pos));
        });
    }
    edit->addSeparator();
    mnuSelectAll_ =
        edit->addAction(QStringLiteral("Select &All"), this, [this] { SelectAllCommand(); });
    mnuSelectAll_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction* action : {mnuCut_, mnuCopy_, mnuPaste_, mnuSelectAll_}) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    mnuCut_->setIcon(ToolbarIcons::Icon(QStringLiteral("edit-cut"), Glyph::Cut));
    mnuCopy_->setIcon(ToolbarIcons::Icon(QStringLiteral("edit-copy"), Glyph::Copy));
    mnuPaste_->setIcon(ToolbarIcons::Icon(QStringLiteral("edit-paste"), Glyph::Paste));
    toolbar->addAction(mnuCut_);
    toolbar->addAction(mnuCopy_);
    toolbar->addAction(mnuPaste_);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    QAction* mnuDelays = tools->addAction(QStringLiteral("D&elays && Timeouts..."), this, [this] {
        delay_->show();
        delay_->raise();
        delay_->activateWindow();
    });
    QAction* icnDelays = toolbar->addAction(
        ToolbarIcons::Icon(QStringLiteral("preferences-system-time"), Glyph::Delays),
        QStringLiteral("Delays"));
    connect(icnDelays, &QAction::triggered, mnuDelays, &QAction::trigger);
    mnuDelays->setIcon(icnDelays->icon());
    guards_.Add(ProtectionControls::Guard::Delays, mnuDelays);
    guards_.Add(ProtectionControls::Guard::Delays, icnDelays);
    QAction* mnuOptions =
        tools->addAction(QStringLiteral("&Options..."), this, [this] { options_->open(); });
    QAction* icnOptions =
        toolbar->addAction(ToolbarIcons::Icon(QStringLiteral("preferences-system"), Glyph::Options),
                           QStringLiteral("Options"));
    connect(icnOptions, &QAction::triggered, mnuOptions, &QAction::trigger);
    mnuOptions->setIcon(icnOptions->icon());
    CreateMacroCommands(edit, toolbar);
    guards_.Add(ProtectionControls::Guard::Options, mnuOptions);
    guards_.Add(ProtectionControls::Guard::Options, icnOptions);
    mnuProgress_ = tools->addAction(QStringLiteral("&Progress Bar"), this, [this] {
        ShowProgressBarCommand(this, *prompts_, load_->options, *options_, *progress_);
    });
    mnuProgress_->setObjectName(QStringLiteral("mnuProgress"));
    mnuSendData_ =
        tools->addAction(QStringLiteral("&Start Load"), this, [this] { mnuSendDataClick(); });
    mnuSendData_->setObjectName(QStringLiteral("mnuSendData"));
    mnuSendData_->setShortcut(Qt::Key_F5);
    excelImport_ = std::make_unique<ExcelImportCommand>(*prompts_, this);
    QAction* mnuXLImport =
        tools->addAction(QStringLiteral("&Excel Import"), this, [this] { mnuXLImportClick(); });
    mnuXLImport->setObjectName(QStringLiteral("mnuXLImport"));
    guards_.Add(ProtectionControls::Guard::ExcelImport, mnuXLImport);
    QAction* icnSendData = toolbar->addAction(
        ToolbarIcons::Icon(QStringLiteral("media-playback-start"), Glyph::StartLoad),
        QStringLiteral("Send Data"));
    icnSendData->setObjectName(QStringLiteral("icnSendData"));
    connect(icnSendData, &QAction::triggered, mnuSendData_, &QAction::trigger);
    mnuSendData_->setIcon(icnSendData->icon());
    connect(mnuSendData_, &QAction::enabledChanged, icnSendData, &QAction::setEnabled);
    QAction* icnXLImport = toolbar->addAction(
        ToolbarIcons::Icon(QStringLiteral("x-office-spreadsheet"), Glyph::SpreadsheetImport),
        QStringLiteral("Excel Import"));
    icnXLImport->setObjectName(QStringLiteral("icnXLImport"));
    connect(icnXLImport, &QAction::triggered, mnuXLImport, &QAction::trigger);
    mnuXLImport->setIcon(icnXLImport->icon());
    guards_.Add(ProtectionControls::Guard::ExcelImport, icnXLImport);
    QMenu* dataMenu = tools->addMenu(QStringLiteral("&Data"));
    QAction* mnuSort = dataMenu->addAction(QStringLiteral("&Sort..."), this, [this] {
        RunSortDialog(current_->Model(), this);
        current_->viewport()->update();
        ShowCurrentCell();
    });

    guards_.Add(ProtectionControls::Guard::Sort, mnuSort);
    QMenu* browserMenu = tools->addMenu(QStringLiteral("&Browser Control"));
    browserMenu->menuAction()->setObjectName(QStringLiteral("mnuBrowserControl"));
    QAction* mnuSetupColumns = browserMenu->addAction(QStringLiteral("&Setup Columns"), this,
                                                      [this] { ShowColumnSetup(current_); });
    mnuSetupColumns->setObjectName(QStringLiteral("mnuSetupColumns"));
    QAction* mnuOpenBrowser = browserMenu->addAction(QStringLiteral("&Open Browser"), this,
                                                     [this] { OpenBrowserCommand(); });
    mnuOpenBrowser->setObjectName(QStringLiteral("mnuOpenBrowser"));
    guards_.Add(ProtectionControls::Guard::BrowserControlMenu, browserMenu->menuAction());
    CreateRecorderCommands(tools, toolbar);
    QAction* mnuDatabases = tools->addAction(QStringLiteral("Setup Data&bases..."), this,
                                             [this] { DatabaseConnectionDialog(); });
    mnuDatabases->setObjectName(QStringLiteral("mnuSetupDatabases"));
    guards_.Add(ProtectionControls::Guard::SetupDatabases, mnuDatabases);

    menuBar()->addMenu(scriptCommands_->mnuScript());
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* guide = help->addAction(QStringLiteral("&User Guide"), this, [] {
        const QString index =
            AppPaths::forRunningProgram().programFolder() + QStringLiteral("help/index.htm");
        QDesktopServices::openUrl(QUrl::fromLocalFile(index));
    });
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    guide->setObjectName(QStringLiteral("mnuUserGuide"));
    QAction* onlineGuide = help->addAction(QStringLiteral("User Guide (&Online)"), this, [] {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kOnlineGuide)));
    });
    onlineGuide->setObjectName(QStringLiteral("mnuUserGuideOnline"));
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("&About Quorvane"), this, [this] {
        prompts_->Tell(
            this,
            QStringLiteral(
                "Quorvane %1\n\nLoads tabular data into other applications through their user "
                "interface.\n\nQuorvane is free software: you can redistribute it and/or modify "
                "it under the terms of the GNU General Public License, version 3 or (at your "
                "option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO "
                "WARRANTY.\n\nIt uses Qt (LGPL-3.0), QScintilla (GPL-3.0), QtKeychain "
                "(BSD-2-Clause) and the X libraries xcb, Xcursor and xkbcommon (MIT-style "
                "licences). The user guide's Licence section has the details.")
                .arg(QCoreApplication::applicationVersion()),
            QStringLiteral("About Quorvane"));
    });
    about->setObjectName(QStringLiteral("mnuAbout"));
    QAction* icnHelp = toolbar->addAction(
        ToolbarIcons::Icon(QStringLiteral("help-contents"), Glyph::Help), QStringLiteral("Help"));
    icnHelp->setObjectName(QStringLiteral("icnHelp"));
    connect(icnHelp, &QAction::triggered, guide, &QAction::trigger);
    guide->setIcon(icnHelp->icon());

    QMenu* grids = new QMenu(QStringLiteral("Show / Hide Grids"), this);
    showHide_[0] = grids->addAction(QStringLiteral("Show Header Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Header, true); });
    showHide_[1] = grids->addAction(QStringLiteral("Hide Header Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Header, false); });
    showHide_[2] = grids->addAction(QStringLiteral("Show Footer Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Footer, true); });
    showHide_[3] = grids->addAction(QStringLiteral("Hide Footer Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Footer, false); });
    icnShowHideGrids_ =
        toolbar->addAction(ToolbarIcons::Icon(QStringLiteral("view-grid"), Glyph::Grids),
                           QStringLiteral("Show / Hide Grids"));
    icnShowHideGrids_->setObjectName(QStringLiteral("icnShowHideGrids"));
    icnShowHideGrids_->setMenu(grids);
    // A click opens the drop-down: the button has no action of its own.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(icnShowHideGrids_))) {
        button->setPopupMode(QToolButton::InstantPopup);
    }
    edit->addMenu(grids);
    if (QLabel* panel =
            CreateMessagePanel(AppPaths::forRunningProgram().programFolder(), toolbar)) {
        toolbar->addSeparator();
        toolbar->addWidget(panel);
    }
    CreateProtection(edit, tools, dataMenu, grids);
}

// --- Status and caption ------------------------------------------------------------------------

void TfrmQuorvane::UpdateCaption() {
    setWindowTitle(load_->currentFile.isEmpty() ? kTitle : kTitle + u' ' + load_->currentFile);
}

void TfrmQuorvane::SetModified(bool modified) {
    load_->modified = modified;
    mnuSave_->setEnabled(modified);
}

void TfrmQuorvane::ShowDataSize(TEditGrid* grid) {
    const SheetModel& m = grid->Model();
    status_[0]->setText(
        QStringLiteral(" Data size: %1 Cols, %2 Rows").arg(m.LastCol()).arg(m.LastRow()));
}

void TfrmQuorvane::ShowInvalidCells(TEditGrid* grid) {
    status_[2]->setText(QStringLiteral(" Invalid Cells: %1").arg(grid->Model().InvalidCells()));
}

void TfrmQuorvane::ShowCurrentCell() {
    const SheetModel& m = current_->Model();
    const CellPos cur = m.Current();
    if (!txtCellText_->hasFocus()) {
        txtCellText_->setText(m.GetCells(cur.Col, cur.Row));
    }
    lblRow_->setText(QStringLiteral("R%1").arg(cur.Row));
    lblCol_->setText(QStringLiteral("C%1").arg(cur.Col));
    status_[1]->setText(QStringLiteral(" Row %1, Col %2").arg(cur.Row).arg(cur.Col));
}

void TfrmQuorvane::SheetEntered(TEditGrid* grid) {
    current_ = grid;
    ApplySheetProtection(grid);
    ShowDataSize(grid);
    ShowInvalidCells(grid);
    ShowCurrentCell();
}

void TfrmQuorvane::SwitchSheet(TEditGrid* from, int direction) {
    // Alt+Page Down goes header, main, footer; Alt+Page Up main, header, footer; both wrap.
    const std::array<int, 3> down{LoadDocument::Header, LoadDocument::Main, LoadDocument::Footer};
    const std::array<int, 3> up{LoadDocument::Main, LoadDocument::Header, LoadDocument::Footer};
    const std::array<int, 3>& order = direction > 0 ? down : up;
    const auto at = std::find_if(order.begin(), order.end(),
                                 [&](int index) { return grids_[size_t(index)] == from; });
    const int start = int(at - order.begin());
    for (int step = 1; step <= 3; ++step) {
        TEditGrid* next = grids_[size_t(order[size_t((start + step) % 3)])];
        if (next->isVisible()) {
            next->setFocus();
            return;
        }
    }
}

void TfrmQuorvane::DrawMarks(TEditGrid* grid, QPainter& painter, int col, int row,
                             const QRect& rect) {
    const SheetModel& m = grid->Model();
    const bool mark = row == 0 ? (col >= 1 && m.GetTitleObject(col) != nullptr)
                               : (col >= 1 && m.HasComment(col, row));
    if (mark) {
        painter.fillRect(QRect(rect.right() - 4, rect.top(), 5, 5), Qt::red);
    }
}

void TfrmQuorvane::ShowSheet(int index, bool show) {
    grids_[size_t(index)]->setVisible(show);
    const size_t base = index == LoadDocument::Header ? 0 : 2;
    showHide_[base]->setVisible(!show);
    showHide_[base + 1]->setVisible(show);
}

void TfrmQuorvane::RefreshRecentMenu() {
    for (int i = 0; i < RecentFiles::kCount; ++i) {
        mnuFile_[size_t(i)]->setText(recent_.At(i));
        mnuFile_[size_t(i)]->setVisible(!recent_.At(i).isEmpty());
    }
}

void TfrmQuorvane::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The four panels share the bar equally.
    for (QLabel* panel : status_) {
        if (panel) {
            panel->setMinimumWidth(std::max(0, width() / 4 - 8));
        }
    }
}

void TfrmQuorvane::Tell(const FileMessage& message) {
    prompts_->Tell(this, message.text, message.caption,
                   message.caption == kErrorBoxCaption ? QMessageBox::Critical
                                                       : QMessageBox::Information);
}

bool TfrmQuorvane::ApplyFontOptions() {
    bool ok = false;
    const int size = load_->options.fontSize.toInt(&ok);
    if (!ok || size <= 0) {
        return false;
    }
    const auto apply = [this, size](QWidget* widget) {
        QFont font = widget->font();
        if (!load_->options.fontName.isEmpty()) {
            font.setFamily(load_->options.fontName);
        }
        font.setPointSize(size);
        widget->setFont(font);
    };
    for (TEditGrid* grid : grids_) {
        apply(grid);
        grid->viewport()->update();
    }
    for (QWidget* box : std::initializer_list<QWidget*>{
             txtCellText_, txtDescription_, cmbWindow_, comments_->Box(), forms_->SourceBox(),
             forms_->DropListBox(), commands_ ? commands_->Grid() : nullptr}) {
        if (box != nullptr) {
            apply(box);
        }
    }
    return true;
}

// --- The life cycle of a load -------------------------------------------------------------------

void TfrmQuorvane::CommitPendingEdits() {
    for (TEditGrid* grid : grids_) {
        grid->ToggleEditMode(false);
    }
    comments_->Commit();
}

bool TfrmQuorvane::ConfirmSaveChanges() {
    CommitPendingEdits();
    while (load_->modified) {
        const auto answer =
            prompts_->Ask(this, QStringLiteral("Do you want to save the current spreadsheet?"),
                          kTitle, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No) {
            SetModified(false);
            return true;
        }
        if (answer != QMessageBox::Yes) {
            return false;
        }
        if (SaveLoadFile(false)) {
            return true;
        }
    }
    return true;
}

void TfrmQuorvane::RefreshAfterLoad() {
    resetting_ = true;
    delay_->SyncCommandDelays(load_->commands.commandNames());
    delay_->ShowStoredValues();
    ResetMacroDialogs();
    for (TEditGrid* grid : grids_) {
        grid->ToggleEditMode(false);
        grid->Model().MoveCurrent(1, 1);
        grid->SetTopRow(1);
        grid->SetLeftCol(1);
        grid->viewport()->update();
    }
    cmbWindow_->setEditText(load_->targetWindow);
    RefillGroupBox();
    txtDescription_->setPlainText(load_->notes);
    txtCellText_->setText(QString());
    scriptCommands_->ShowLoadScript(load_->script);
    resetting_ = false;
    current_ = grids_[LoadDocument::Main];
    ShowDataSize(current_);
    ShowInvalidCells(current_);
    ShowCurrentCell();
    tabs_->setCurrentIndex(0);
    UpdateCaption();
}

bool TfrmQuorvane::NewLoad(LoadMode mode) {
    // The script hears of the close even when the user then keeps the load.
    CallScriptEvent(ScriptEventText::OnCloseFile);
    if (!ConfirmSaveChanges()) {
        return false;
    }
    script_->Stop();
    resetting_ = true;
    load_->NewLoad(mode);
    resetting_ = false;
    if (mode == LoadMode::FormsPlayback) {
        forms_->ReadDropLists();
    }
    RefreshAfterLoad();
    EnableByMode();
    ApplyFontOptions();
    ApplyProtectionAfterLoad();
    ShowSheet(LoadDocument::Header, false);
    ShowSheet(LoadDocument::Footer, false);
    ShrinkHeaderAndFooter();
    SetModified(false);
    FocusMainSheet();
    TellCommandsError();
    return true;
}

void TfrmQuorvane::TellCommandsError() {
    // Every new load starts from the default command table; a missing or broken file says so.
    if (!commandsError_.isEmpty()) {
        prompts_->Tell(this, commandsError_, kErrorBoxCaption, QMessageBox::Critical);
    }
}

void TfrmQuorvane::ShrinkHeaderAndFooter() {
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() != 3) {
        return;
    }
    const int total = sizes[0] + sizes[1] + sizes[2];
    splitter_->setSizes({kMinimumSheetHeight,
                         std::max(kMinimumSheetHeight, total - 2 * kMinimumSheetHeight),
                         kMinimumSheetHeight});
}

void TfrmQuorvane::FocusMainSheet() {
    current_ = grids_[LoadDocument::Main];
    current_->setFocus();
}

void TfrmQuorvane::AddRecentFile(const QString& path) {
    recent_.Add(path);
    RefreshRecentMenu();
}

void TfrmQuorvane::OpenLoadFile(const QString& given) {
    QString path = given;
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        prompts_->Tell(this, QStringLiteral("The requested file does not exist."), kTitle,
                       QMessageBox::Warning);
        return;
    }
    if (!ConfirmSaveChanges()) {
        return;
    }
    if (path.isEmpty()) {
        const QStringList filters{QStringLiteral("All Quorvane Files (*.qvn *.qvnx *.frp)"),
                                  QStringLiteral("Quorvane Files (*.qvn)"),
                                  QStringLiteral("Encrypted Quorvane Files (*.qvnx)"),
                                  QStringLiteral("Forms Playback Files (*.frp)")};
        int index = 1;
        if (!load_->currentFile.isEmpty()) {
            index = load_->mode == LoadMode::FormsPlayback ? 4 : load_->enciphered ? 3 : 2;
        }
        const auto choice = prompts_->OpenFileName(this, load_->currentFile, filters, index);
        if (!choice) {
            return;
        }
        path = choice->path;
    }
    // The open load is discarded now: its script closes with it.
    CallScriptEvent(ScriptEventText::OnCloseFile);
    script_->Stop();
    OpenOutcome outcome;
    {
        const WaitCursor wait;
        resetting_ = true;
        outcome = qv::OpenLoadFile(*load_, path, forms_->Reader());
        resetting_ = false;
    }
    RefreshAfterLoad();
    EnableByMode();
    ApplyFontOptions();
    ApplyProtectionAfterLoad();
    ShowSheet(LoadDocument::Header, load_->header().LastCol() > 0);
    ShowSheet(LoadDocument::Footer, load_->footer().LastCol() > 0);
    SetModified(false);
    FocusMainSheet();
    if (outcome.message) {
        Tell(*outcome.message);
    }
    if (outcome.opened) {
        AddRecentFile(load_->currentFile);
        StartOpenedFileScript();
    }
}

bool TfrmQuorvane::SaveLoadFile(bool saveAs) {
    CommitPendingEdits();
    // First, so that what the script changes now is saved; sent even if the save is cancelled.
    CallScriptEvent(ScriptEventText::OnSaveFile);
    if (load_->mode == LoadMode::FormsPlayback && !forms_->ConfirmBrokenRules()) {
        return false;
    }
    QString path = load_->currentFile;
    if (saveAs || path.isEmpty()) {
        const QStringList filters = SaveFilters();
        const int index = load_->mode == LoadMode::Macro && load_->enciphered ? 2 : 1;
        const auto choice = prompts_->SaveFileName(this, load_->currentFile, filters,
                                                   std::min<int>(index, int(filters.size())));
        if (!choice) {
            return false;
        }
        path = choice->path;
        // The index of the filter list with both kinds; a list with one kind enciphers anyway.
        saveFilterIndex_ = filters.size() == 2 ? choice->filterIndex : 1;
    }
    SaveOutcome outcome;
    {
        const WaitCursor wait;
        outcome = load_->mode == LoadMode::FormsPlayback
                      ? forms_->Save(path)
                      : qv::SaveLoadFile(*load_, path, saveFilterIndex_ == 2);
    }
    if (!outcome.saved) {
        if (outcome.message) {
            Tell(*outcome.message);
        }
        return false;
    }
    load_->currentFile = outcome.path;
    UpdateCaption();
    SetModified(false);
    AddRecentFile(outcome.path);
    return true;
}

LoadReport TfrmQuorvane::mnuSendDataClick() {
    CommitPendingEdits();
    return startLoad_->Run();
}

void TfrmQuorvane::SetLoadDesktop(LoadDesktopRec desktop) {
    startLoad_->SetDesktop(std::move(desktop));
    script_->SetDesktop(startLoad_->desktop());
    if (InputHooks* hooks = startLoad_->hooks()) {
        connect(hooks, &InputHooks::mouseEvent, this,
                [this](MouseMessage message) { CaptureMouse(static_cast<int>(message)); });
    }
    selection_->SetWindowLister([this] { return startLoad_->ListWindows(windowTitle()); });
}

void TfrmQuorvane::SetBrowserDriver(std::unique_ptr<BrowserDriver> driver) {
    browser_ = std::move(driver);
    script_->SetBrowser(browser_.get(), &browserState_);
    selection_->SetNamedBrowserFinder([this](const QString& title) {
        return browser_ != nullptr && browser_->NamedPage(title).has_value();
    });
}

void TfrmQuorvane::WriteDebugLog(const QString& line) {
    startLoad_->WriteDebugLog(line);
}

void TfrmQuorvane::mnuXLImportClick() {
    CommitPendingEdits();
    TEditGrid* sheet = current_;
    ExcelImportRec rec;
    rec.desktop = startLoad_->desktop(); // none: the message, no paste
    rec.clipboard = startLoad_->clipboard();
    rec.clock = startLoad_->clock();
    rec.dataSource = load_->options.dataSource;
    rec.importLoad = load_->options.importLoad;
    rec.macroMode = load_->mode == LoadMode::Macro;
    rec.sheet = &sheet->Model();
    rec.paste = [this, sheet] {
        activateWindow();
        sheet->setFocus();
        return !clipboard_->PasteInto(sheet).Refused;
    };
    rec.startLoad = [this] {
        mnuSendDataClick();
    };
    excelImport_->Run(rec);
}

bool TfrmQuorvane::DatabaseConnectionDialog(QStringList* record) {
    QStringList fields;
    const bool ok = AskDatabaseConnection(*prompts_, *secrets_, AppPaths::forRunningProgram(),
                                          decisions_.setupDatabases, this, fields);
    if (record != nullptr) {
        *record = fields;
    }
    return ok;
}

void TfrmQuorvane::OpenBrowserCommand() {
    QString problem;
    if (!browser_) {
        problem = QStringLiteral("Browser control is not available.");
    } else if (browser_->OpenBrowser(problem)) {
        return;
    }
    if (problem.isEmpty()) {
        problem = QStringLiteral("The browser could not be opened.");
    }
    prompts_->Tell(this, problem, kErrorBoxCaption, QMessageBox::Critical);
}

void TfrmQuorvane::EnableByMode() {
    icnShowHideGrids_->setEnabled(load_->mode == LoadMode::Macro);
    // A running script may take Start Load over in any load (its "OnStartLoad" event).
    mnuSendData_->setEnabled(
        ((load_->mode == LoadMode::Macro && load_->options.enableMacro) || script_->IsRunning()) &&
        !startLoad_->running());
    mnuProgress_->setEnabled(load_->mode == LoadMode::Macro);
    forms_->EnableByMode();
}

void TfrmQuorvane::StartUp(const QString& file) {
    SetModified(false);
    if (!file.isEmpty()) {
        TellCommandsError();
        OpenLoadFile(file);
    } else {
        NewLoad(LoadMode::Macro);
    }
}

void TfrmQuorvane::closeEvent(QCloseEvent* event) {
    if (!ConfirmSaveChanges()) {
        event->ignore();
        return;
    }
    scriptCommands_->CloseForExit();
    auto settings = OpenSettings(SettingsScope::User);
    recent_.Write(*settings);
    event->accept();
}

void TfrmQuorvane::ImportData() {
    const auto choice =
        prompts_->OpenFileName(this, QString(), {QStringLiteral("Delimited Text Files (*)")}, 1);
    if (!choice) {
        return;
    }
    QString error;
    const std::optional<QStringList> lines = ReadTextFileLines(choice->path, &error);
    if (!lines) {
        prompts_->Tell(this, error, kErrorBoxCaption, QMessageBox::Critical);
        return;
    }
    TEditGrid* grid = current_;
    grid->FocusCell(1, 1);
    grid->SetTopRow(1);
    grid->SetLeftCol(1);
    const QString delimiter = prompts_->Delimiter(this);
    {
        const WaitCursor wait;
        grid->Model().ImportDelimitedFile(*lines, delimiter, 1, false);
        RefreshTitlesFromFirstRow(grid);
    }
    grid->Model().Change();
    grid->viewport()->update();
    ShowCurrentCell();
}

// --- Edit commands ----------------------------------------------------------------------------

void TfrmQuorvane::ShowFindDialog(bool replace) {
    findReplace_->Show(replace);
}

void TfrmQuorvane::ShowCommentBox(TEditGrid* grid, int col, int row) {
    comments_->Show(grid, col, row);
}

void TfrmQuorvane::AddComment() {
    comments_->Add(current_);
}

void TfrmQuorvane::DeleteComment() {
    comments_->Delete(current_);
}

void TfrmQuorvane::ClockTick() {
    // The comment under a resting pointer pops up; the clock shows hours and minutes.
    if (tabs_->currentIndex() == 0) {
        comments_->PopUpUnderPointer();
    }
    status_[3]->setText(QStringLiteral(" Time: ") +
                        QTime::currentTime().toString(QStringLiteral("H:mm")));
}

void TfrmQuorvane::CopyCommand() {
    clipboard_->Copy();
}

void TfrmQuorvane::CutCommand() {
    clipboard_->Cut();
}

void TfrmQuorvane::PasteCommand() {
    clipboard_->Paste();
}

void TfrmQuorvane::ClearCommand() {
    clipboard_->Clear();
}

void TfrmQuorvane::SelectAllCommand() {
    clipboard_->SelectAll();
}

} // namespace qv
