/*
 * Adds the forms-playback parts to the main window: a Source tab showing the playback text the
 * load would produce, and a drop-list combo box laid over the current cell of a drop-list column.
 * Attach must run first; it builds both and wires the grids' clicks, scrolling and column resizing
 * to the box. The box's remembered grid and cell are the shared state: a choice writes into that
 * cell, while scrolling, typing into the cell or a mode change hides it. Cells that are left,
 * pasted or filled are checked against the drop lists, and messages and confirmations go through
 * one forms prompts object.
 */
#include "app/FormsPlaybackView.h"

#include "app/CellTextBox.h"
#include "core/AppPaths.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"
#include "forms/ui/TfrmLOV.h"
#include "grid/ui/TEditGrid.h"
#include "loadfile/LoadDocument.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The box is a little wider than its cell, so that its arrow does not hide the cell's end.
constexpr int kDropListExtraWidth = 5;

// The version text is set only when the application has a version; the locale comes from the load.
PlaybackWriteContext WriteContext(const LoadDocument& load) {
    PlaybackWriteContext context;
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty()) {
        context.versionText = u"V"_s + version;
    }
    context.locale = load.locale();
    return context;
}

} // namespace

FormsPlaybackView::FormsPlaybackView(LoadDocument& load, UserPrompts& prompts, QWidget* window)
    : QObject(window), load_(load), prompts_(prompts), window_(window),
      formsPrompts_(prompts, window),
      dropLists_(DropListFile::forInstallation(AppPaths::forRunningProgram())) {}

void FormsPlaybackView::Attach(QTabWidget* tabs, const std::array<TEditGrid*, 3>& grids,
                               CellTextBox* cellText) {
    tabs_ = tabs;
    grids_ = grids;
    cellText_ = cellText;

    // The Source page starts as a hidden tab; EnableByMode shows it only in forms playback.
    sourcePage_ = new QWidget(tabs);
    auto* layout = new QVBoxLayout(sourcePage_);
    layout->setContentsMargins(0, 0, 0, 0);
    memSource_ = new QPlainTextEdit(sourcePage_);
    memSource_->setObjectName(u"memSource"_s);
    memSource_->setReadOnly(true);
    memSource_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memSource_);
    const int index = tabs->addTab(sourcePage_, u"Source"_s);
    tabs->setTabVisible(index, false);
    // The text is rebuilt each time the tab comes into view, so it reflects the current cells
    // without rewriting on every edit.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int shown) {
        if (tabs_->widget(shown) == sourcePage_) {
            RefreshSource();
        }
    });

    // The box starts as a child of the window and is moved into a grid's viewport when placed, so
    // its geometry is in that viewport's coordinates.
    cmbDropList_ = new QComboBox(window_);
    cmbDropList_->setObjectName(u"cmbDropList"_s);
    cmbDropList_->hide();
    // activated comes only from a user's choice, not from the index set while the box is placed.
    connect(cmbDropList_, &QComboBox::activated, this, &FormsPlaybackView::DropListChosen);

    for (TEditGrid* grid : grids) {
        // Each click checks the cell being left and then moves the box to the new current cell.
        connect(grid, &TEditGrid::Click, this, [this, grid] { CellChanged(grid); });
        // The box belongs to a cell, not to a place on the screen.
        for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
            connect(bar, &QScrollBar::valueChanged, this, [this, grid] {
                if (boxGrid_ == grid) {
                    HideDropListBox();
                }
            });
        }
        // A resized column keeps the box over its cell.
        connect(&grid->Model(), &SheetModel::OnColumnResized, this, [this, grid] {
            if (boxGrid_ == grid) {
                FitDropListBox();
            }
        });
    }
    // Typing into the cell opens its editor, which the box would cover.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && boxGrid_ && now == boxGrid_->CellEditor()) {
            HideDropListBox();
        }
    });
}

bool FormsPlaybackView::FormsMode() const {
    return load_.mode == LoadMode::FormsPlayback;
}

// The grid's position among the three sheets, or -1 for any other grid; it names the column in the
// drop-list rules.
int FormsPlaybackView::SheetIndex(const TEditGrid* grid) const {
    for (int i = 0; i < int(grids_.size()); ++i) {
        if (grids_[size_t(i)] == grid) {
            return i;
        }
    }
    return -1;
}

void FormsPlaybackView::ShowMessage(const FileMessage& message) {
    formsPrompts_.Show(message);
}

FormsReader FormsPlaybackView::Reader() {
    return MakeFormsReader(load_.options.charSet, formsPrompts_, dropLists_);
}

void FormsPlaybackView::ReadDropLists() {
    // LoadDropLists returns a message only on failure, and that message is shown.
    if (auto failure = LoadDropLists(load_.forms, dropLists_)) {
        ShowMessage(*failure);
    }
}

void FormsPlaybackView::EnableByMode() {
    // Every call hides the box, whatever the mode is.
    HideDropListBox();
    if (!tabs_) {
        return;
    }
    const int index = tabs_->indexOf(sourcePage_);
    // Leaving forms mode while the Source tab is current switches to the first tab before the tab
    // is hidden.
    if (!FormsMode() && tabs_->currentIndex() == index) {
        tabs_->setCurrentIndex(0);
    }
    tabs_->setTabVisible(index, FormsMode());
    if (!FormsMode()) {
        memSource_->clear();
    }
}

// --- The drop-list box ------------------------------------------------------------------------

void FormsPlaybackView::CellChanged(TEditGrid* grid) {
    if (!FormsMode()) {
        HideDropListBox();
        return;
    }
    SheetModel& sheet = grid->Model();
    const CellRect selection = sheet.Selection();
    // Checked only for a single-cell selection and not during this method's own refocus: FocusCell
    // below leads back here, and checking_ skips the check on that pass so a cell that still fails
    // cannot loop.
    if (!checking_ && selection.Left == selection.Right && selection.Top == selection.Bottom) {
        // The grid still remembers the cell being left.
        const CellPos left{grid->ClickCol(), grid->ClickRow()};
        // A message means the cell being left breaks its drop list; the user is told and sent back
        // to that cell.
        if (auto message = CheckDropListCell(sheet, SheetIndex(grid), load_.forms, left)) {
            HideDropListBox();
            grid->viewport()->update();
            ShowMessage(*message);
            const QScopedValueRollback guard(checking_, true);
            grid->FocusCell(left.Col, left.Row); // places the box over it again
            return;
        }
    }
    PlaceDropListBox(grid);
}

void FormsPlaybackView::PlaceDropListBox(TEditGrid* grid) {
    const CellPos cell = grid->Model().Current();
    const QString column = DropListColumnName(SheetIndex(grid), cell.Col);
    const QRect rect = grid->CellRect(cell.Col, cell.Row);
    // The box hides for columns without a drop list, for rows below 1 and for a cell whose
    // rectangle is empty.
    if (!IsDropListColumn(load_.forms, column) || cell.Row < 1 || rect.isEmpty()) {
        HideDropListBox();
        return;
    }
    if (cmbDropList_->parentWidget() != grid->viewport()) {
        cmbDropList_->setParent(grid->viewport());
    }
    boxGrid_ = grid;
    boxCell_ = cell;
    {
        // Signals are blocked while the list is refilled, so clearing and selecting send nothing.
        const QSignalBlocker block(cmbDropList_);
        cmbDropList_->clear();
        cmbDropList_->addItems(DropListValues(load_.forms, column));
        // A cell value not in the list gives index -1, which leaves the box with no item selected.
        cmbDropList_->setCurrentIndex(
            cmbDropList_->findText(grid->Model().GetCells(cell.Col, cell.Row)));
    }
    // Example: a cell at (40, 60) that is 100 wide and 20 high gets a box of 105 by 20 at the same
    // corner.
    cmbDropList_->setGeometry(rect.left(), rect.top(), rect.width() + kDropListExtraWidth,
                              rect.height());
    cmbDropList_->raise();
    cmbDropList_->show();
}

void FormsPlaybackView::FitDropListBox() {
    if (!boxGrid_ || !cmbDropList_->isVisible()) {
        return;
    }
    const QRect rect = boxGrid_->CellRect(boxCell_.Col, boxCell_.Row);
    // A cell whose rectangle became empty loses its box rather than showing it in a wrong place.
    if (rect.isEmpty()) {
        HideDropListBox();
        return;
    }
    cmbDropList_->setGeometry(rect.left(), rect.top(), rect.width() + kDropListExtraWidth,
                              rect.height());
}

void FormsPlaybackView::HideDropListBox() {
    if (cmbDropList_) {
        cmbDropList_->hide();
    }
    // A null boxGrid_ means no box: the scroll, resize, focus and choice handlers check it before
    // acting.
    boxGrid_ = nullptr;
}

void FormsPlaybackView::DropListChosen(int index) {
    // A negative index means no item was chosen.
    if (!boxGrid_ || index < 0) {
        return;
    }
    TEditGrid* grid = boxGrid_;
    const QString value = cmbDropList_->itemText(index);
    // The value goes into the remembered cell, and the cell text box shows it too.
    grid->Model().SetCells(boxCell_.Col, boxCell_.Row, value);
    grid->viewport()->update();
    if (cellText_) {
        cellText_->setText(value);
    }
    // Focus returns to the grid so the keyboard keeps working there.
    grid->setFocus();
}

// --- Checks after paste and fill ------------------------------------------------------------

void FormsPlaybackView::AfterPaste(TEditGrid* grid) {
    if (!FormsMode()) {
        return;
    }
    SheetModel& sheet = grid->Model();
    // The clipboard is read again to learn what was pasted, and it is checked against the
    // selection it landed on.
    const QString pasted = QGuiApplication::clipboard()->text();
    if (auto message =
            CheckDropListPaste(sheet, SheetIndex(grid), load_.forms, sheet.Selection(), pasted)) {
        grid->viewport()->update();
        ShowMessage(*message);
    }
    if (boxGrid_ == grid) {
        PlaceDropListBox(grid); // the box shows the cell's new value
    }
}

void FormsPlaybackView::AfterFill(TEditGrid* grid, QStringView direction) {
    // Only fills to the left or right are checked; other directions return at once.
    if (!FormsMode() || (direction != u"LEFT" && direction != u"RIGHT")) {
        return;
    }
    SheetModel& sheet = grid->Model();
    // The selection is the filled area: checked as a paste of one cell over it.
    if (auto message = CheckDropListPaste(sheet, SheetIndex(grid), load_.forms, sheet.Selection(),
                                          QString())) {
        grid->viewport()->update();
        ShowMessage(*message);
    }
    if (boxGrid_ == grid) {
        PlaceDropListBox(grid);
    }
}

// --- Saving and the Source tab ------------------------------------------------------------------

bool FormsPlaybackView::ConfirmBrokenRules() {
    // One sheet with invalid cells is enough to ask; the user's answer decides whether saving goes
    // on.
    for (int i = 0; i < 3; ++i) {
        if (load_.sheet(i).InvalidCells() > 0) {
            return formsPrompts_.Confirm(
                {u"Data is in breach of validation rules. Do you wish to continue?"_s,
                 u"Quorvane Warning"_s});
        }
    }
    return true;
}

SaveOutcome FormsPlaybackView::Save(const QString& path) {
    return SaveFormsFile(load_, path, formsPrompts_, WriteContext(load_));
}

void FormsPlaybackView::RefreshSource() {
    if (!memSource_) {
        return;
    }
    if (!FormsMode()) {
        memSource_->clear();
        return;
    }
    // Built with the same prompts and context that Save passes, so the tab matches what Save is
    // given.
    const PlaybackText text = WriteFormsPlayback(load_, formsPrompts_, WriteContext(load_));
    memSource_->setPlainText(text.lines.join(u'\n'));
}

// --- The value list
// -------------------------------------------------------------------------------

FormsPlaybackView::LovChoice FormsPlaybackView::SelectValue(const QString& caption,
                                                            const QStringList& values) {
    // Modal: exec blocks until the list closes, and a cancel returns false with an empty value.
    TfrmLOV dialog(prompts_, window_);
    if (!caption.isEmpty()) {
        dialog.setWindowTitle(caption);
    }
    dialog.SetValues(values);
    const bool ok = dialog.exec() == QDialog::Accepted;
    return {ok, ok ? dialog.Value() : QString()};
}

} // namespace qv
