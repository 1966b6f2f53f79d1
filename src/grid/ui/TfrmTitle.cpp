/*
 * Shows the column setup of a sheet: a one-row titles grid above a tab control whose first tab is
 * the validation grid, plus any pages added later with their own grids. FormShow refills every
 * grid from the sheet on each show. Edits stay in the grids until Save & Close writes changed
 * rules and titles back, while Insert Col and Delete Col change the sheet at once. KeepInStep ties
 * the horizontal scroll and current column of all grids together, and the title header's widths
 * are copied to the rest. The validation grid is never typed into directly: a double click opens
 * an editor chosen by row.
 */
#include "grid/ui/TfrmTitle.h"

#include "grid/SheetModel.h"
#include "grid/ui/ColumnSetupPage.h"
#include "grid/ui/TfrmDatePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// A flag cell holds this text when ticked and is empty otherwise.
const QString kYes = u"Yes"_s;

QStringList TypeChoices() {
    // The empty entry comes first, so a cell with no type text selects index 0 when the drop list
    // opens.
    return {QString(),
            DataTypeText(DataTypeCode::Any),
            DataTypeText(DataTypeCode::Alpha),
            DataTypeText(DataTypeCode::Numeric),
            DataTypeText(DataTypeCode::Alphanumeric),
            DataTypeText(DataTypeCode::Date)};
}

// The check box over a flag cell: a click anywhere on it toggles, not only on its box.
class FlagCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // hitButton decides which points count as a click on the button; here the whole widget counts,
    // and it covers the cell.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QTableWidget* MakeGrid(QWidget* parent, const QString& name, const QStringList& rowTitles) {
    // One row per row title and no columns; FormShow sets the column count.
    auto* grid = new QTableWidget(int(rowTitles.size()), 0, parent);
    grid->setObjectName(name);
    grid->setVerticalHeaderLabels(rowTitles);
    grid->setShowGrid(true);
    // Per-item scrolling makes a horizontal scroll bar value a column index. FormShow relies on
    // this when it scrolls to current - 1, and KeepInStep when it copies values between grids.
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(true);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a custom policy the grid emits customContextMenuRequested, which KeepInStep wires to
    // the pop-up menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

} // namespace

TfrmTitle::TfrmTitle(SheetModel& target, const QString& sheetName, QWidget* parent)
    : QDialog(parent), target_(target), sheetName_(sheetName) {
    setObjectName(u"frmTitle"_s);
    setModal(true);
    resize(640, 330);

    // The titles, with the column numbers in the header that sizes the columns of every grid.
    grdTitles_ = MakeGrid(this, u"grdTitles"_s, {u"Titles"_s});
    // Widths dragged in this header are copied to every other grid by the sectionResized handler
    // below.
    grdTitles_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The height is the header, the single row, both frame edges and the scroll bar, so the titles
    // row shows without vertical scrolling.
    grdTitles_->setFixedHeight(grdTitles_->horizontalHeader()->sizeHint().height() +
                               grdTitles_->rowHeight(0) + 2 * grdTitles_->frameWidth() +
                               grdTitles_->horizontalScrollBar()->sizeHint().height());
    grdData_ = MakeGrid(this, u"grdData"_s,
                        {u"Not NULL?"_s, u"Unique?"_s, u"Data Type"_s, u"Format"_s, u"Min Value"_s,
                         u"Max Value"_s});
    // The titles grid's header above shows the column numbers for both grids.
    grdData_->horizontalHeader()->hide();
    // Typing does not open the editor; the double click chooses the editor by row.
    grdData_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(u"PageControl"_s);
    pages_->addTab(grdData_, u"Data Validation"_s);

    // The editors are children of the viewport, so the rectangles from visualRect place them
    // straight over cells.
    chkData_ = new FlagCheckBox(grdData_->viewport());
    chkData_->setObjectName(u"chkData"_s);
    chkData_->setAutoFillBackground(true);
    chkData_->hide();
    // clicked, unlike toggled, is not raised by setChecked in ShowCheckPanel, so only a user click
    // writes Yes or empty into the cell.
    connect(chkData_, &QCheckBox::clicked, this, [this](bool ticked) {
        SetText(grdData_, editRow_, editColumn_, ticked ? kYes : QString());
        HideEditors();
        grdData_->setFocus();
    });
    cmbData_ = new QComboBox(grdData_->viewport());
    cmbData_->setObjectName(u"cmbData"_s);
    cmbData_->hide();
    // activated comes only from a user choice, even of the item already current; the programmatic
    // fill in ShowDropList is blocked besides.
    connect(cmbData_, &QComboBox::activated, this, &TfrmTitle::DropListChosen);

    connect(grdData_, &QTableWidget::cellDoubleClicked, this, &TfrmTitle::DataDblClick);
    // A single click on a cell closes an open overlay without storing its value.
    connect(grdData_, &QTableWidget::cellClicked, this, [this] { HideEditors(); });
    connect(grdData_, &QTableWidget::currentCellChanged, this, [this] {
        // Selecting a cell makes the grid read-only again.
        grdData_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        HideEditors();
    });
    for (QScrollBar* bar : {grdData_->horizontalScrollBar(), grdData_->verticalScrollBar()}) {
        // Scrolling moves the cells from under the overlays, so they are closed instead of being
        // left at stale positions.
        connect(bar, &QScrollBar::valueChanged, this, [this] { HideEditors(); });
    }
    connect(grdTitles_, &QTableWidget::itemChanged, this, [this] {
        // filling_ is set while this class changes titles itself, so only user edits of a title
        // report a modified load here.
        if (!filling_) {
            emit loadModified();
        }
    });
    connect(grdTitles_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                for (QTableWidget* grid : Grids()) {
                    // The titles grid already has the new width in its own header.
                    if (grid != grdTitles_) {
                        grid->setColumnWidth(column, width);
                    }
                }
            });

    popup_ = new QMenu(this);
    QMenu* clear = popup_->addMenu(u"Clear Col"_s);
    clear->addAction(u"Title"_s, this, [this] { ClearCol(ClearWhat::Title); });
    clear->addAction(u"Validation"_s, this, [this] { ClearCol(ClearWhat::Validation); });
    pckClearPages_ =
        clear->addAction(u"Browser Control"_s, this, [this] { ClearCol(ClearWhat::Pages); });
    // Stays disabled until AddPage adds a page that could be cleared.
    pckClearPages_->setEnabled(false);
    clear->addAction(u"All"_s, this, [this] { ClearCol(ClearWhat::All); });
    pckInsertCol_ = popup_->addAction(u"Insert Col"_s, this, [this] { InsertCol(); });
    pckDeleteCol_ = popup_->addAction(u"Delete Col"_s, this, [this] { DeleteCol(); });

    btnOK_ = new QPushButton(u"Save && Close"_s, this);
    btnOK_->setObjectName(u"btnOK"_s);
    btnCancel_ = new QPushButton(u"Cancel"_s, this);
    btnCancel_->setObjectName(u"btnCancel"_s);
    // Enter ends the typing in a grid cell; it must not close the dialog before the cell keeps
    // its text.
    for (QPushButton* button : {btnOK_, btnCancel_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnOK_, &QPushButton::clicked, this, &TfrmTitle::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTitles_);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // The grids of pages are tied in as AddPage adds them.
    KeepInStep(grdTitles_);
    KeepInStep(grdData_);
}

TfrmTitle::~TfrmTitle() = default;

std::vector<QTableWidget*> TfrmTitle::Grids() const {
    // The titles and data grids come first; a page without a grid adds nothing.
    std::vector<QTableWidget*> grids{grdTitles_, grdData_};
    for (const ColumnSetupPage* page : extraPages_) {
        if (QTableWidget* grid = page->Grid()) {
            grids.push_back(grid);
        }
    }
    return grids;
}

void TfrmTitle::KeepInStep(QTableWidget* source) {
    // The grids always show the same first column and, after a click, the same current column.
    connect(source->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this, source](int value) {
                // syncing_ stops the echo: each setValue raises valueChanged in another grid,
                // whose handler returns at once while the flag is set.
                if (syncing_) {
                    return;
                }
                syncing_ = true;
                for (QTableWidget* grid : Grids()) {
                    if (grid != source) {
                        grid->horizontalScrollBar()->setValue(value);
                    }
                }
                syncing_ = false;
            });
    connect(source, &QTableWidget::currentCellChanged, this, [this, source](int, int column) {
        // A column below 0 means the grid has no current cell, and nothing is copied.
        if (syncing_ || column < 0) {
            return;
        }
        syncing_ = true;
        for (QTableWidget* grid : Grids()) {
            if (grid != source && grid->currentColumn() != column) {
                // Each grid keeps its own row; a grid with no current row (-1) moves to row 0.
                grid->setCurrentCell(std::max(0, grid->currentRow()), column);
            }
        }
        syncing_ = false;
    });
    connect(source, &QWidget::customContextMenuRequested, this,
            [this, source](QPoint pos) { popup_->popup(source->viewport()->mapToGlobal(pos)); });
}

void TfrmTitle::SetColumnEditsAllowed(bool insert, bool remove) {
    pckInsertCol_->setEnabled(insert);
    pckDeleteCol_->setEnabled(remove);
}

void TfrmTitle::AddPage(ColumnSetupPage* page) {
    extraPages_.push_back(page);
    // addTab reparents the page into the tab control, so the page is deleted along with the
    // dialog.
    pages_->addTab(page, page->Title());
    pckClearPages_->setEnabled(true);
    if (QTableWidget* grid = page->Grid()) {
        KeepInStep(grid);
    }
}

void TfrmTitle::SetGridFont(const QFont& font) {
    for (QTableWidget* grid : Grids()) {
        grid->setFont(font);
    }
    cmbData_->setFont(font);
}

void TfrmTitle::showEvent(QShowEvent* event) {
    // FormShow runs on every show, before the base class's handler, so unsaved edits from an
    // earlier showing are replaced by the sheet's current contents.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmTitle::FormShow() {
    setWindowTitle(u"Quorvane Column Setup - "_s + sheetName_ + u" Sheet"_s);
    // At least one column: a sheet whose column count minus the fixed columns is 11 and whose last
    // used column is 14 gets 14; an empty sheet still gets 1.
    const int columns =
        std::max({target_.ColCount() - SheetModel::kFixedCols, target_.LastCol(), 1});
    {
        const QScopedValueRollback filling(filling_, true);
        for (QTableWidget* grid : {grdTitles_, grdData_}) {
            // clearContents drops the items but keeps the columns; setColumnCount then trims or
            // extends them to the new count.
            grid->clearContents();
            grid->setColumnCount(columns);
        }
        for (ColumnSetupPage* page : extraPages_) {
            page->ShowColumns(target_, columns);
        }
        // Sheet column col shows in grid column col - 1, and its row 0 holds the title.
        for (int col = 1; col <= target_.LastCol(); ++col) {
            SetText(grdTitles_, 0, col - 1, target_.GetCells(col, 0));
        }
        for (const auto& [col, rule] : target_.DataRules()) {
            // Rules for columns outside the grid are not shown.
            if (col >= 1 && col <= columns) {
                SetRuleTexts(col, TextsFromRule(rule.Rule));
            }
        }
    }
    // The row titles line up when every grid gives them the same width.
    int headerWidth = 0;
    for (QTableWidget* grid : Grids()) {
        headerWidth = std::max(headerWidth, grid->verticalHeader()->sizeHint().width());
    }
    for (QTableWidget* grid : Grids()) {
        grid->verticalHeader()->setFixedWidth(headerWidth);
    }
    // The sheet's current column is clamped into the grid: 0 gives 1, and 20 with 14 columns gives
    // 14.
    const int current = std::clamp(target_.Current().Col, 1, columns);
    SetCurrentColumn(current);
    int total = 0;
    for (int column = 0; column < columns; ++column) {
        total += grdTitles_->columnWidth(column);
    }
    const bool allFit = total <= grdTitles_->viewport()->width();
    // When every column fits, the grid scrolls to the start; otherwise the value current - 1 puts
    // the current column first, and KeepInStep copies that value to the other grids.
    grdTitles_->horizontalScrollBar()->setValue(allFit ? 0 : current - 1);
}

int TfrmTitle::ColumnCount() const {
    return grdTitles_->columnCount();
}

int TfrmTitle::CurrentColumn() const {
    // Turns Qt's zero-based column into a 1-based one; no current cell (-1) reads as 0, which the
    // menu commands reject.
    return grdTitles_->currentColumn() + 1;
}

void TfrmTitle::SetCurrentColumn(int col) {
    grdTitles_->setCurrentCell(0, col - 1);
    for (QTableWidget* grid : Grids()) {
        if (grid->currentColumn() != col - 1) {
            grid->setCurrentCell(std::max(0, grid->currentRow()), col - 1);
        }
    }
}

QString TfrmTitle::Text(const QTableWidget* grid, int row, int column) const {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void TfrmTitle::SetText(QTableWidget* grid, int row, int column, const QString& text) {
    // Negative positions and columns past the last one are ignored.
    if (row < 0 || column < 0 || column >= grid->columnCount()) {
        return;
    }
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
    } else if (!text.isEmpty()) {
        grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

ColumnRuleTexts TfrmTitle::RuleTexts(int col) const {
    const int c = col - 1;
    // The texts are read row by row in DataRow order; a cell without an item reads as empty.
    return ColumnRuleTexts{Text(grdData_, NotNullRow, c), Text(grdData_, UniqueRow, c),
                           Text(grdData_, TypeRow, c),    Text(grdData_, FormatRow, c),
                           Text(grdData_, MinRow, c),     Text(grdData_, MaxRow, c)};
}

void TfrmTitle::SetRuleTexts(int col, const ColumnRuleTexts& texts) {
    const int c = col - 1;
    SetText(grdData_, NotNullRow, c, texts.NotNull);
    SetText(grdData_, UniqueRow, c, texts.Unique);
    SetText(grdData_, TypeRow, c, texts.Type);
    SetText(grdData_, FormatRow, c, texts.Format);
    SetText(grdData_, MinRow, c, texts.Min);
    SetText(grdData_, MaxRow, c, texts.Max);
}

QString TfrmTitle::TitleText(int col) const {
    return Text(grdTitles_, 0, col - 1);
}

// --- The data grid's editors ------------------------------------------------------------------

void TfrmTitle::DataDblClick(int row, int column) {
    // Any open overlay is closed first, without storing its value.
    HideEditors();
    switch (row) {
    case NotNullRow:
    case UniqueRow:
        ShowCheckPanel(row, column);
        return;
    case TypeRow:
        ShowDropList(row, column, TypeChoices());
        return;
    case FormatRow: {
        // Formats depend on the column's type text; a type that offers none opens no list.
        const QStringList formats = FormatChoices(Text(grdData_, TypeRow, column));
        if (!formats.isEmpty()) {
            ShowDropList(row, column, formats);
        }
        return;
    }
    case MinRow:
    case MaxRow:
        // A date bound comes from the calendar; Cancel leaves the cell as it was.
        if (DataTypeFromText(Text(grdData_, TypeRow, column)) == DataTypeCode::Date) {
            if (const auto date =
                    PickDate(Text(grdData_, row, column), target_.LocaleContext(), this)) {
                SetText(grdData_, row, column, *date);
            }
            return;
        }
        // Bounds of other types are typed into the cell.
        if (!grdData_->item(row, column)) {
            // editItem needs an item, so an empty cell gets one first.
            grdData_->setItem(row, column, new QTableWidgetItem);
        }
        grdData_->setCurrentCell(row, column); // selecting makes it read-only again: undo
        // Typing stays allowed until the current cell changes, which turns it off again.
        grdData_->setEditTriggers(QAbstractItemView::AllEditTriggers);
        grdData_->editItem(grdData_->item(row, column));
        return;
    default:
        return;
    }
}

void TfrmTitle::ShowCheckPanel(int row, int column) {
    editRow_ = row;
    editColumn_ = column;
    const QRect cell = grdData_->visualRect(grdData_->model()->index(row, column));
    // Five pixels wider than the cell, like the drop list.
    chkData_->setGeometry(cell.adjusted(0, 0, 5, 0));
    // Only the exact text Yes shows as ticked.
    chkData_->setChecked(Text(grdData_, row, column) == kYes);
    chkData_->show();
    chkData_->raise();
    chkData_->setFocus();
}

void TfrmTitle::ShowDropList(int row, int column, const QStringList& items) {
    editRow_ = row;
    editColumn_ = column;
    const QRect cell = grdData_->visualRect(grdData_->model()->index(row, column));
    {
        const QSignalBlocker block(cmbData_);
        cmbData_->clear();
        cmbData_->addItems(items);
        cmbData_->setCurrentIndex(
            std::max<int>(0, int(items.indexOf(Text(grdData_, row, column)))));
    }
    cmbData_->setGeometry(cell.x(), cell.y(), cell.width() + 5,
                          std::max(cell.height(), cmbData_->sizeHint().height()));
    cmbData_->show();
    cmbData_->raise();
    cmbData_->setFocus();
}

void TfrmTitle::DropListChosen(int index) {
    // editRow_ is -1 once HideEditors has run, so an activation after the editor closed stores
    // nothing.
    if (editRow_ < 0 || index < 0) {
        return;
    }
    const QString text = cmbData_->itemText(index);
    if (editRow_ == TypeRow) {
        // A type choice hands the column's whole set of texts to ChooseType, which may change any
        // of them; other rows store the chosen text alone.
        ColumnRuleTexts texts = RuleTexts(editColumn_ + 1);
        ChooseType(texts, text);
        SetRuleTexts(editColumn_ + 1, texts);
    } else {
        SetText(grdData_, editRow_, editColumn_, text);
    }
    HideEditors();
    grdData_->setFocus();
}

void TfrmTitle::HideEditors() {
    chkData_->hide();
    cmbData_->hide();
    // -1 marks that no overlay editor is open.
    editRow_ = -1;
    editColumn_ = -1;
}

// --- The pop-up menu --------------------------------------------------------------------------

void TfrmTitle::ClearCol(ClearWhat what) {
    const int col = CurrentColumn();
    // 0 means no cell is current.
    if (col < 1) {
        return;
    }
    if (what == ClearWhat::Title || what == ClearWhat::All) {
        SetText(grdTitles_, 0, col - 1, QString());
    }
    if (what == ClearWhat::Validation || what == ClearWhat::All) {
        SetRuleTexts(col, ColumnRuleTexts{});
    }
    if (what == ClearWhat::Pages || what == ClearWhat::All) {
        for (ColumnSetupPage* page : extraPages_) {
            page->ClearColumn(col);
        }
    }
}

void TfrmTitle::InsertCol() {
    const int col = CurrentColumn();
    // The menu action's enabled state is checked here too, because the method is public and can be
    // called without the menu.
    if (col < 1 || !pckInsertCol_->isEnabled()) {
        return;
    }
    HideEditors();
    {
        // filling_ keeps the titles grid's itemChanged handler quiet while columns move; a single
        // loadModified follows at the end.
        const QScopedValueRollback filling(filling_, true);
        grdTitles_->insertColumn(col - 1);
        grdData_->insertColumn(col - 1);
        for (ColumnSetupPage* page : extraPages_) {
            page->InsertColumn(col);
        }
    }
    // The sheet changes at once, at the same 1-based position, and Cancel does not undo it.
    target_.InsertCols(col, 1);
    SetCurrentColumn(col);
    emit loadModified();
}

void TfrmTitle::DeleteCol() {
    const int col = CurrentColumn();
    if (col < 1 || !pckDeleteCol_->isEnabled()) {
        return;
    }
    HideEditors();
    {
        const QScopedValueRollback filling(filling_, true);
        grdTitles_->removeColumn(col - 1);
        grdData_->removeColumn(col - 1);
        for (ColumnSetupPage* page : extraPages_) {
            page->DeleteColumn(col);
        }
    }
    // DeleteCols takes a first and last column, so (col, col) removes exactly one.
    target_.DeleteCols(col, col);
    if (ColumnCount() > 0) {
        // Stays at the same position, or on the new last column if the last one was deleted:
        // deleting column 5 of 5 makes column 4 current.
        SetCurrentColumn(std::min(col, ColumnCount()));
    }
    emit loadModified();
}

// --- Save & Close ------------------------------------------------------------------------------

void TfrmTitle::btnOKClick() {
    HideEditors();
    // Each grid column is stored into the same sheet column: pages first, then the rule, then the
    // title.
    for (int col = 1; col <= ColumnCount(); ++col) {
        for (ColumnSetupPage* page : extraPages_) {
            page->StoreColumn(target_, col);
        }
        const ValidationRule rule = RuleFromTexts(RuleTexts(col));
        // Rules and titles are written only where they differ from the sheet, so unchanged columns
        // are left untouched.
        if (!(rule == target_.GetValidationRule(col))) {
            target_.SetValidationRule(col, rule);
        }
        const QString title = TitleText(col);
        if (title != target_.GetCells(col, 0)) {
            target_.SetCells(col, 0, title);
        }
    }
    // loadModified is emitted on every save, even when nothing differed.
    emit loadModified();
    accept();
}

} // namespace qv
