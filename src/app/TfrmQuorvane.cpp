#include "app/TfrmQuorvane.h"

#include "app/FormsPlaybackView.h"
#include "app/MessagePanel.h"
#include "app/ProgressBarCommand.h"
#include "app/StartLoadCommand.h"
#include "core/AppPaths.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "grid/EditCommands.h"
#include "grid/FillCells.h"
#include "grid/SearchCells.h"
#include "grid/ui/GridClipboard.h"
#include "grid/ui/TEditGrid.h"
#include "grid/ui/TfrmFind.h"
#include "grid/ui/TfrmSort.h"
#include "loadfile/LoadFile.h"
#include "macro/ui/TfrmCommands.h"
#include "macro/ui/TfrmDelay.h"
#include "macro/ui/TfrmOptions.h"
#include "macro/ui/TfrmProgress.h"
#include "macro/ui/TfrmSelection.h"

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
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kTitle = QStringLiteral("Quorvane");
const QString kErrorBoxCaption = QStringLiteral("Quorvane Error");

// The hourglass for the length of a file operation, restored on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TfrmQuorvane::TfrmQuorvane(LoadDefaults defaults, std::unique_ptr<UserPrompts> prompts,
                           QWidget* parent, SecretStore* secrets)
    : QMainWindow(parent), load_(std::make_unique<LoadDocument>(std::move(defaults))),
      prompts_(prompts ? std::move(prompts) : std::make_unique<DialogPrompts>()) {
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
    forms_ = new FormsPlaybackView(*load_, *prompts_, this);
    forms_->Attach(tabs_, grids_, txtCellText_);
    CreateBoxes();
    CreateMenus();

    auto settings = OpenSettings(SettingsScope::User);
    recent_.Read(*settings);
    RefreshRecentMenu();

    for (int i = 0; i < 4; ++i) {
        status_[size_t(i)] = new QLabel(this);
        statusBar()->addWidget(status_[size_t(i)], 1);
    }
    commentBox_ = new QPlainTextEdit(this);
    commentBox_->setObjectName(QStringLiteral("CommentBox"));
    commentBox_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 185);"));
    commentBox_->resize(233, 137);
    commentBox_->hide();
    commentBox_->installEventFilter(this);
    connect(commentBox_, &QPlainTextEdit::textChanged, this, [this] {
        if (commentBox_->isVisible() && !resetting_) {
            commentEdited_ = true;
            SetModified(true);
        }
    });
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, [this] { CommentTick(); });
    clock_->start(1000);
    CommentTick();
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

TfrmQuorvane::~TfrmQuorvane() = default;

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
    txtCellText_ = new QLineEdit(dataPage);
    txtCellText_->setObjectName(QStringLiteral("txtCellText"));
    cellLine->addWidget(lblRow_);
    cellLine->addWidget(lblCol_);
    cellLine->addWidget(txtCellText_, 1);
    layout->addLayout(cellLine);
    splitter_ = new QSplitter(Qt::Vertical, dataPage);
    const std::array<const char*, 3> names{"grdHeader", "grdQuorvane", "grdFooter"};
    for (int i = 0; i < 3; ++i) {
        auto* grid = new TEditGrid(&load_->sheet(i), splitter_);
        grid->setObjectName(QString::fromLatin1(names[size_t(i)]));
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
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    tabs_->addTab(dataPage, QStringLiteral("Data"));
    tabs_->addTab(new QWidget(tabs_), QStringLiteral("Script"));

    connect(txtCellText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const CellPos cur = current_->Model().Current();
        current_->Model().SetCells(cur.Col, cur.Row, text);
    });
    connect(txtCellText_, &QLineEdit::returnPressed, this, [this] {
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
            const CellPos cur = current_->Model().Current();
            const bool has = current_->Model().HasComment(cur.Col, cur.Row);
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
    toolbar->addAction(mnuCut_);
    toolbar->addAction(mnuCopy_);
    toolbar->addAction(mnuPaste_);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    // The delays dialog edits the load's delays in place; it lives as long as the window.
    delay_ = new TfrmDelay(load_->delays, load_->commands.commandNames(), this, load_->locale());
    connect(delay_, &TfrmDelay::loadModified, this, [this] { SetModified(true); });
    QAction* mnuDelays = tools->addAction(QStringLiteral("D&elays && Timeouts..."), this, [this] {
        delay_->show();
        delay_->raise();
        delay_->activateWindow();
    });
    QAction* icnDelays = toolbar->addAction(QStringLiteral("Delays"));
    connect(icnDelays, &QAction::triggered, mnuDelays, &QAction::trigger);
    guards_.Add(ProtectionControls::Guard::Delays, mnuDelays);
    guards_.Add(ProtectionControls::Guard::Delays, icnDelays);
    // The options dialog edits the load's options in place; it lives as long as the window.
    options_ = new TfrmOptions(*load_, *secrets_, *prompts_, this);
    connect(options_, &TfrmOptions::optionsApplied, this, [this](bool modified) {
        // "Enable Macro Loads" switches Start Load.
        EnableByMode();
        for (TEditGrid* grid : grids_) {
            grid->viewport()->update();
        }
        if (modified) {
            SetModified(true);
        }
    });
    connect(options_, &TfrmOptions::fontOptionsChanged, this, [this] { ApplyFontOptions(); });
    QAction* mnuOptions =
        tools->addAction(QStringLiteral("&Options..."), this, [this] { options_->open(); });
    QAction* icnOptions = toolbar->addAction(QStringLiteral("Options"));
    connect(icnOptions, &QAction::triggered, mnuOptions, &QAction::trigger);
    CreateMacroCommands(edit, toolbar);
    guards_.Add(ProtectionControls::Guard::Options, mnuOptions);
    guards_.Add(ProtectionControls::Guard::Options, icnOptions);
    // Without the main window as parent: a load minimises the main window, not this one.
    progress_ = std::make_unique<TfrmProgress>(
        [this] { return load_->mode == LoadMode::Macro && load_->options.enableMacro; });
    mnuProgress_ = tools->addAction(QStringLiteral("&Progress Bar"), this, [this] {
        ShowProgressBarCommand(this, *prompts_, load_->options, *options_, *progress_);
    });
    mnuProgress_->setObjectName(QStringLiteral("mnuProgress"));
    startLoad_ = std::make_unique<StartLoadCommand>(*this, *prompts_);
    mnuSendData_ =
        tools->addAction(QStringLiteral("&Start Load"), this, [this] { mnuSendDataClick(); });
    mnuSendData_->setObjectName(QStringLiteral("mnuSendData"));
    mnuSendData_->setShortcut(Qt::Key_F5);
    QAction* icnSendData = toolbar->addAction(QStringLiteral("Send Data"));
    icnSendData->setObjectName(QStringLiteral("icnSendData"));
    connect(icnSendData, &QAction::triggered, mnuSendData_, &QAction::trigger);
    connect(mnuSendData_, &QAction::enabledChanged, icnSendData, &QAction::setEnabled);
    QMenu* dataMenu = tools->addMenu(QStringLiteral("&Data"));
    QAction* mnuSort = dataMenu->addAction(QStringLiteral("&Sort..."), this, [this] {
        RunSortDialog(current_->Model(), this);
        current_->viewport()->update();
        ShowCurrentCell();
    });

    guards_.Add(ProtectionControls::Guard::Sort, mnuSort);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* guide = help->addAction(QStringLiteral("&User Guide"), this, [] {
        const QString index =
            AppPaths::forRunningProgram().programFolder() + QStringLiteral("help/index.htm");
        QDesktopServices::openUrl(QUrl::fromLocalFile(index));
    });
    guide->setShortcut(QKeySequence(Qt::Key_F1));

    QMenu* grids = new QMenu(QStringLiteral("Show / Hide Grids"), this);
    showHide_[0] = grids->addAction(QStringLiteral("Show Header Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Header, true); });
    showHide_[1] = grids->addAction(QStringLiteral("Hide Header Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Header, false); });
    showHide_[2] = grids->addAction(QStringLiteral("Show Footer Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Footer, true); });
    showHide_[3] = grids->addAction(QStringLiteral("Hide Footer Grid"), this,
                                    [this] { ShowSheet(LoadDocument::Footer, false); });
    icnShowHideGrids_ = toolbar->addAction(QStringLiteral("Show / Hide Grids"));
    icnShowHideGrids_->setMenu(grids);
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
             txtCellText_, txtDescription_, cmbWindow_, commentBox_, forms_->SourceBox(),
             forms_->DropListBox(), commands_ ? commands_->Grid() : nullptr}) {
        if (box != nullptr) {
            apply(box);
        }
    }
    return true;
}

// --- The life cycle of a load -------------------------------------------------------------------

bool TfrmQuorvane::ConfirmSaveChanges() {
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
    cmbGroup_->clear();
    cmbGroup_->addItems(load_->commands.groupNames());
    if (!load_->commandGroup.isEmpty()) {
        cmbGroup_->setCurrentText(load_->commandGroup);
    }
    txtDescription_->setPlainText(load_->notes);
    txtCellText_->clear();
    resetting_ = false;
    current_ = grids_[LoadDocument::Main];
    ShowDataSize(current_);
    ShowInvalidCells(current_);
    ShowCurrentCell();
    tabs_->setCurrentIndex(0);
    UpdateCaption();
}

bool TfrmQuorvane::NewLoad(LoadMode mode) {
    if (!ConfirmSaveChanges()) {
        return false;
    }
    resetting_ = true;
    load_->NewLoad(mode);
    resetting_ = false;
    if (mode == LoadMode::FormsPlayback) {
        forms_->ReadDropLists();
    }
    RefreshAfterLoad();
    EnableByMode();
    ApplyProtectionAfterLoad();
    ShowSheet(LoadDocument::Header, false);
    ShowSheet(LoadDocument::Footer, false);
    SetModified(false);
    return true;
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
    if (outcome.message) {
        Tell(*outcome.message);
    }
    if (outcome.opened) {
        AddRecentFile(load_->currentFile);
    }
}

bool TfrmQuorvane::SaveLoadFile(bool saveAs) {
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
    return startLoad_->Run();
}

void TfrmQuorvane::SetLoadDesktop(LoadDesktopRec desktop) {
    startLoad_->SetDesktop(std::move(desktop));
    selection_->SetWindowLister([this] { return startLoad_->ListWindows(windowTitle()); });
}

void TfrmQuorvane::EnableByMode() {
    icnShowHideGrids_->setEnabled(load_->mode == LoadMode::Macro);
    mnuSendData_->setEnabled(load_->mode == LoadMode::Macro && load_->options.enableMacro &&
                             !startLoad_->running());
    mnuProgress_->setEnabled(load_->mode == LoadMode::Macro);
    forms_->EnableByMode();
}

void TfrmQuorvane::StartUp(const QString& file) {
    SetModified(false);
    if (!file.isEmpty()) {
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

// --- Find and replace -------------------------------------------------------------------------

void TfrmQuorvane::ShowFindDialog(bool replace) {
    TfrmFind*& dialog = replace ? replace_ : find_;
    if (!dialog) {
        dialog = new TfrmFind(replace ? TfrmFind::Kind::Replace : TfrmFind::Kind::Find, this);
        TfrmFind* self = dialog;
        connect(dialog, &TfrmFind::FindNext, this, [this, self] { FindNext(self); });
        connect(dialog, &TfrmFind::Closed, this, [this] {
            show();
            activateWindow();
        });
        if (replace) {
            connect(dialog, &TfrmFind::Replace, this, [this, self] {
                SheetModel& m = load_->main();
                const auto outcome = ReplaceCurrentCell(m, self->FindText(), self->ReplaceText(),
                                                        self->WholeWord(), self->MatchCase(), true);
                grids_[LoadDocument::Main]->FocusCell(m.Current().Col, m.Current().Row);
                if (outcome == ReplaceOutcome::NoMatch) {
                    prompts_->Tell(self, QString::fromUtf16(kCannotFindMatchText),
                                   QString::fromUtf16(kSearchCaption));
                }
            });
            connect(dialog, &TfrmFind::ReplaceAll, this, [this, self] {
                const int changed =
                    SearchCells(load_->main(), self->FindText(), self->ReplaceText(),
                                self->WholeWord(), self->MatchCase(), true, SearchMode::ReplaceAll);
                grids_[LoadDocument::Main]->viewport()->update();
                if (changed == 0) {
                    prompts_->Tell(self, QString::fromUtf16(kCannotFindDataText),
                                   QString::fromUtf16(kSearchCaption));
                } else {
                    SetModified(true);
                    ShowCurrentCell();
                }
            });
        }
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TfrmQuorvane::FindNext(TfrmFind* dialog) {
    // The search runs over the main sheet whatever sheet is active.
    SheetModel& m = load_->main();
    const int found = SearchCells(m, dialog->FindText(), QString(), dialog->WholeWord(),
                                  dialog->MatchCase(), dialog->Down(), SearchMode::Find);
    if (found == 0) {
        prompts_->Tell(dialog, QString::fromUtf16(kCannotFindDataText),
                       QString::fromUtf16(kSearchCaption));
        return;
    }
    grids_[LoadDocument::Main]->FocusCell(m.Current().Col, m.Current().Row);
}

// --- Comments -------------------------------------------------------------------------------

void TfrmQuorvane::ShowCommentBox(TEditGrid* grid, int col, int row) {
    const QRect cell = grid->CellRect(col, row);
    const QPoint corner = grid->viewport()->mapTo(this, cell.topRight());
    const int w = commentBox_->width();
    const int h = commentBox_->height();
    int x = corner.x();
    if (x + w > width() && x - w > 0) {
        x -= w;
    }
    int y = corner.y();
    if (y + h > height() && y - h > 0) {
        y -= h;
    }
    commentBox_->move(x, y);
    commentBox_->setReadOnly(!SheetProtection(grid).comments);
    commentBox_->raise();
    commentBox_->show();
    commentGrid_ = grid;
    commentCol_ = col;
    commentRow_ = row;
    commentEdited_ = false;
    commentBox_->setFocus();
}

void TfrmQuorvane::AddComment() {
    SheetModel& m = current_->Model();
    const CellPos cur = m.Current();
    {
        const QScopedValueRollback guard(resetting_, true);
        commentBox_->clear();
    }
    m.EnsureCellInfo(cur.Col, cur.Row);
    ShowCommentBox(current_, cur.Col, cur.Row);
}

void TfrmQuorvane::DeleteComment() {
    SheetModel& m = current_->Model();
    const CellPos cur = m.Current();
    if (CellInfo* info = m.GetCellInfo(cur.Col, cur.Row)) {
        info->Comment.clear();
    }
    commentEdited_ = false;
    commentBox_->hide();
    current_->viewport()->update();
    SetModified(true);
}

void TfrmQuorvane::CommentBoxLeft() {
    if (commentEdited_ && commentGrid_) {
        commentGrid_->Model().SetComment(commentCol_, commentRow_, commentBox_->toPlainText());
        commentGrid_->viewport()->update();
    }
    commentEdited_ = false;
    commentBox_->hide();
}

bool TfrmQuorvane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == commentBox_ && event->type() == QEvent::FocusOut) {
        CommentBoxLeft();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmQuorvane::CommentTick() {
    // The comment under a resting pointer pops up; the clock shows hours and minutes.
    if (!commentBox_->isVisible() && tabs_->currentIndex() == 0) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        for (TEditGrid* grid : grids_) {
            if (under && (under == grid || under == grid->viewport()) && grid->isVisible()) {
                const CellPos cell = grid->CellAt(grid->viewport()->mapFromGlobal(QCursor::pos()));
                if (cell.Col >= 1 && cell.Row >= 1 &&
                    grid->Model().HasComment(cell.Col, cell.Row)) {
                    {
                        const QScopedValueRollback guard(resetting_, true);
                        commentBox_->setPlainText(grid->Model().GetComment(cell.Col, cell.Row));
                    }
                    ShowCommentBox(grid, cell.Col, cell.Row);
                }
            }
        }
    }
    status_[3]->setText(QStringLiteral(" Time: ") +
                        QTime::currentTime().toString(QStringLiteral("H:mm")));
}

// --- Clipboard and selection commands ---------------------------------------------------------

namespace {

// The focused sheet, also while its cell editor has the focus; nullptr otherwise.
TEditGrid* FocusedSheet(const std::array<TEditGrid*, 3>& grids) {
    QWidget* focus = QApplication::focusWidget();
    for (TEditGrid* grid : grids) {
        if (focus == grid || focus == grid->viewport()) {
            return grid;
        }
    }
    return nullptr;
}

} // namespace

void TfrmQuorvane::CopyCommand() {
    TEditGrid* sheet = FocusedSheet(grids_);
    if (sheet && CopyTakesSheetCells(sheet->Model())) {
        if (!CopyToClipboard(sheet->Model())) {
            prompts_->Tell(this,
                           QStringLiteral("An error occured while copying data to the clipboard."),
                           kErrorBoxCaption, QMessageBox::Critical);
        }
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->copy();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->copy();
    }
}

void TfrmQuorvane::CutCommand() {
    CopyCommand();
    ClearCommand();
}

void TfrmQuorvane::PasteCommand() {
    if (TEditGrid* sheet = FocusedSheet(grids_)) {
        const int top = sheet->Model().Selection().Top;
        const PasteResult result = PasteFromClipboard(sheet->Model());
        if (top == 1) {
            RefreshTitlesFromFirstRow(sheet);
        }
        sheet->viewport()->update();
        if (!result.Message.isEmpty()) {
            prompts_->Tell(this, result.Message, kTitle, QMessageBox::Warning);
        }
        forms_->AfterPaste(sheet);
        ShowCurrentCell();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->paste();
        if (line == txtCellText_) {
            const CellPos cur = current_->Model().Current();
            current_->Model().SetCells(cur.Col, cur.Row, line->text());
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->paste();
    }
}

void TfrmQuorvane::ClearCommand() {
    if (TEditGrid* sheet = FocusedSheet(grids_)) {
        sheet->Model().ClearSelectedCells();
        sheet->viewport()->update();
        ShowCurrentCell();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus == txtCellText_ && txtCellText_->hasSelectedText()) {
        const int start = txtCellText_->selectionStart();
        txtCellText_->del();
        const CellPos cur = current_->Model().Current();
        current_->Model().SetCells(cur.Col, cur.Row, txtCellText_->text());
        txtCellText_->setCursorPosition(start);
        SetModified(true);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus);
               text && text->textCursor().hasSelection() && !text->isReadOnly()) {
        text->textCursor().removeSelectedText();
        SetModified(true);
    }
}

void TfrmQuorvane::SelectAllCommand() {
    if (TEditGrid* sheet = FocusedSheet(grids_)) {
        sheet->Model().Select(3);
        sheet->viewport()->update();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->selectAll();
    }
}

} // namespace qv
