/*
 * Keeps the sheet's cells in rows_, where each row holds a dense CellText vector without trailing
 * empty cells and an optional column-sorted vector of owned objects. Store writes raw text only.
 * SetCells adds a backup of the old text, extent tracking through lastRow_ and lastCol_,
 * validation and notifications on top of it, while StoreEditorText leaves those to
 * CommitEditedCell. The extent drives the grid size: with AutoRow or AutoCol the counts follow the
 * extent plus the blank margins. Shrinking a count cuts cells and drops objects, and each drop
 * emits OnDeleteObject first. The selection is an anchor and a current cell, both clamped to the
 * data area.
 */
#include "grid/SheetModel.h"

#include "grid/BusyScope.h"
#include "grid/UniqueIndex.h"

#include <algorithm>

namespace qv {

// A null locale gets a private default SheetLocale. The starting size is the fixed cells plus the
// blank margins, 1 + 100 = 101 rows. Because rowCount_ grows from 0, AddRowNumbers writes 1 to 100
// into column 0.
SheetModel::SheetModel(std::shared_ptr<SheetLocale> locale, QObject* parent)
    : QObject(parent), locale_(locale ? std::move(locale) : std::make_shared<SheetLocale>()) {
    SetRowCount(kFixedRows + blankRows_);
    SetColCount(kFixedCols + blankCols_);
}

SheetModel::~SheetModel() = default;

// --- Storage ----------------------------------------------------------------------------------

const CellText* SheetModel::CellAt(int col, int row) const {
    // Null means nothing is stored there, even inside the grid, and callers such as GetCells and
    // IsCellEmpty treat it as an empty cell.
    if (row < 0 || col < 0 || size_t(row) >= rows_.size()) {
        return nullptr;
    }
    const Row& r = rows_[size_t(row)];
    return size_t(col) < r.Cells.size() ? &r.Cells[size_t(col)] : nullptr;
}

// Grows rows_ so that the row exists. The caller must already have rejected negative rows.
SheetModel::Row& SheetModel::EnsureRow(int row) {
    if (size_t(row) >= rows_.size()) {
        rows_.resize(size_t(row) + 1);
    }
    return rows_[size_t(row)];
}

// Writes text only. Positions outside the maximum sheet are ignored, and no extent, validation or
// signal follows.
void SheetModel::Store(int col, int row, QStringView text) {
    if (col < 0 || row < 0 || col >= kMaxColCount || row >= kMaxRowCount) {
        return;
    }
    // Clearing never allocates. After blanking, trailing empty cells are popped, so a row's vector
    // always ends in a non-empty cell or is empty.
    if (text.isEmpty()) {
        if (size_t(row) >= rows_.size()) {
            return;
        }
        auto& cells = rows_[size_t(row)].Cells;
        if (size_t(col) >= cells.size()) {
            return;
        }
        cells[size_t(col)] = CellText();
        while (!cells.empty() && cells.back().IsEmpty()) {
            cells.pop_back();
        }
        return;
    }
    auto& cells = EnsureRow(row).Cells;
    if (size_t(col) >= cells.size()) {
        // Rows usually fill up to the last column: size them for it at once; beyond it the row
        // grows by doubling.
        if (size_t(col) >= cells.capacity()) {
            // Example: with lastCol_ 10, a first write to column 3 of an empty row reserves 11
            // cells. A later write to column 50 reserves max(51, 11, 22) = 51.
            cells.reserve(std::max({size_t(col) + 1, size_t(lastCol_) + 1, cells.capacity() * 2}));
        }
        cells.resize(size_t(col) + 1);
    }
    cells[size_t(col)] = CellText(text);
}

// Binary search, which relies on each row's objects staying sorted by column.
CellObject* SheetModel::ObjectAt(int col, int row) const {
    if (row < 0 || size_t(row) >= rows_.size() || !rows_[size_t(row)].Objects) {
        return nullptr;
    }
    const auto& held = *rows_[size_t(row)].Objects;
    const auto at = std::lower_bound(held.begin(), held.end(), col,
                                     [](const ObjectSlot& s, int c) { return s.Col < c; });
    return at != held.end() && at->Col == col ? at->Object.get() : nullptr;
}

// Reports the object and drops it; a dropped invalid mark leaves the count.
void SheetModel::DropObject(int col, int row) {
    if (!ObjectAt(col, row)) {
        return;
    }
    // The signal goes out before the erase, and its handler may already have removed the object.
    // The slot is therefore looked up again rather than reused.
    emit OnDeleteObject(col, row);
    auto& held = *rows_[size_t(row)].Objects;
    const auto at = std::lower_bound(held.begin(), held.end(), col,
                                     [](const ObjectSlot& s, int c) { return s.Col < c; });
    if (at == held.end() || at->Col != col) {
        return; // the handler dropped it already
    }
    // Only data rows hold CellInfo; row 0 holds the owner's title objects, so the cast is made
    // only below it.
    if (row >= kFixedRows) {
        if (static_cast<const CellInfo*>(at->Object.get())->Invalid) {
            --invalidCells_;
        }
    }
    held.erase(at);
    // The empty vector is freed to keep the rule that Objects is null when a row has none.
    if (held.empty()) {
        rows_[size_t(row)].Objects.reset();
    }
}

void SheetModel::DropObjectsOfRow(int row, int fromCol, int toCol) {
    if (row < 0 || size_t(row) >= rows_.size()) {
        return;
    }
    // The columns are collected first, because DropObject emits and erases and would invalidate a
    // loop over the vector itself.
    std::vector<int> cols;
    if (const auto& held = rows_[size_t(row)].Objects) {
        for (const ObjectSlot& slot : *held) {
            if (slot.Col >= fromCol && slot.Col <= toCol) {
                cols.push_back(slot.Col);
            }
        }
    }
    for (const int col : cols) {
        DropObject(col, row);
    }
}

void SheetModel::TrimRowsTo(int count) {
    // Objects of the rows being cut are dropped one by one, so OnDeleteObject fires and
    // invalidCells_ stays right before resize destroys them.
    for (int row = int(rows_.size()) - 1; row >= count; --row) {
        DropObjectsOfRow(row, 0, kMaxColCount);
    }
    if (rows_.size() > size_t(count)) {
        rows_.resize(size_t(count));
    }
}

void SheetModel::TrimColsTo(int count) {
    for (size_t row = 0; row < rows_.size(); ++row) {
        // Objects in the cut columns are reported and dropped. The cells are then truncated and
        // trailing empties popped again.
        DropObjectsOfRow(int(row), count, kMaxColCount);
        auto& cells = rows_[row].Cells;
        if (cells.size() > size_t(count)) {
            cells.resize(size_t(count));
            while (!cells.empty() && cells.back().IsEmpty()) {
                cells.pop_back();
            }
        }
    }
}

bool SheetModel::RowHasData(int row) const {
    if (row < 0 || size_t(row) >= rows_.size()) {
        return false;
    }
    const auto& cells = rows_[size_t(row)].Cells;
    // Only data columns up to lastCol_ count, so the row number in column 0 never makes a row look
    // used.
    const size_t end = std::min(cells.size(), size_t(lastCol_) + 1);
    for (size_t col = kFixedCols; col < end; ++col) {
        if (!cells[col].IsEmpty()) {
            return true;
        }
    }
    return false;
}

bool SheetModel::ColHasData(int col) const {
    const size_t end = std::min(rows_.size(), size_t(lastRow_) + 1);
    // The scan starts at row 0, so a column title alone makes the column count as used.
    for (size_t row = 0; row < end; ++row) {
        const auto& cells = rows_[row].Cells;
        if (size_t(col) < cells.size() && !cells[size_t(col)].IsEmpty()) {
            return true;
        }
    }
    return false;
}

// --- Size and extent --------------------------------------------------------------------------

void SheetModel::SetRowCount(int count) {
    // At least one data row is kept. Trimming runs before rowCount_ changes.
    count = std::clamp(count, kFixedRows + 1, kMaxRowCount);
    if (count == rowCount_) {
        return;
    }
    const bool grew = count > rowCount_;
    if (!grew) {
        TrimRowsTo(count);
    }
    rowCount_ = count;
    if (rows_.size() < size_t(count)) {
        rows_.resize(size_t(count));
    }
    if (grew) {
        // A grown grid numbers its new rows. A shrunk grid pulls the current cell and the anchor
        // back inside it.
        AddRowNumbers();
    } else {
        current_.Row = std::min(current_.Row, count - 1);
        anchor_.Row = std::min(anchor_.Row, count - 1);
    }
    emit GridSizeChanged();
}

void SheetModel::SetColCount(int count) {
    count = std::clamp(count, kFixedCols + 1, kMaxColCount);
    if (count == colCount_) {
        return;
    }
    if (count < colCount_) {
        TrimColsTo(count);
    }
    colCount_ = count;
    // New columns get the default width, and the width vector always matches colCount_.
    colWidths_.resize(size_t(count), kDefaultColWidth);
    current_.Col = std::min(current_.Col, count - 1);
    anchor_.Col = std::min(anchor_.Col, count - 1);
    emit GridSizeChanged();
}

void SheetModel::SetLastRow(int value) {
    value = std::clamp(value, 0, kMaxRowCount - 1);
    if (value == lastRow_) {
        return;
    }
    lastRow_ = value;
    // The grid follows the extent when autoRow_ is on, or when the extent has outgrown it.
    // Example: value 250 with 100 blank rows gives 351 rows, and value 0 gives 101. qint64 keeps
    // the sum from overflowing before it is clipped.
    if (autoRow_ || rowCount_ < value + 1) {
        const qint64 wanted = value > 0 ? qint64(value) + 1 + blankRows_ : kFixedRows + blankRows_;
        SetRowCount(int(std::min<qint64>(wanted, kMaxRowCount)));
    }
    emit OnLastRow();
}

void SheetModel::SetLastCol(int value) {
    value = std::clamp(value, 0, kMaxColCount - 1);
    if (value == lastCol_) {
        return;
    }
    lastCol_ = value;
    if (autoCol_ || colCount_ < value + 1) {
        const qint64 wanted = value > 0 ? qint64(value) + 1 + blankCols_ : kFixedCols + blankCols_;
        SetColCount(int(std::min<qint64>(wanted, kMaxColCount)));
    }
    emit OnLastCol();
}

// The margin applies at once only with AutoRow; otherwise it waits for the next SetLastRow.
void SheetModel::SetBlankRows(int count) {
    blankRows_ = std::clamp(count, 0, kMaxRowCount);
    if (autoRow_) {
        SetRowCount(lastRow_ > 0 ? lastRow_ + 1 + blankRows_ : kFixedRows + blankRows_);
    }
}

void SheetModel::SetBlankCols(int count) {
    blankCols_ = std::clamp(count, 0, kMaxColCount);
    if (autoCol_) {
        SetColCount(lastCol_ > 0 ? lastCol_ + 1 + blankCols_ : kFixedCols + blankCols_);
    }
}

void SheetModel::SetAutoRow(bool on) {
    if (on && !autoRow_) {
        // 1 + lastRow_ + blankRows_ equals the SetLastRow size for any extent, including the empty
        // one (lastRow_ 0).
        SetRowCount(kFixedRows + lastRow_ + blankRows_);
    }
    autoRow_ = on;
}

void SheetModel::SetAutoCol(bool on) {
    if (on && !autoCol_) {
        SetColCount(kFixedCols + lastCol_ + blankCols_);
    }
    autoCol_ = on;
}

void SheetModel::ScanLastRow() {
    ScanLastRow(lastRow_);
}

void SheetModel::ScanLastRow(int from) {
    // Scans upward from `from`, at most from the last stored row, and stops at the first data row
    // found. With no data the extent becomes 0, meaning empty.
    from = std::min<int>(from, int(rows_.size()) - 1);
    for (int row = from; row >= kFixedRows; --row) {
        if (RowHasData(row)) {
            SetLastRow(row);
            return;
        }
    }
    SetLastRow(0);
}

void SheetModel::ScanLastCol() {
    ScanLastCol(lastCol_);
}

void SheetModel::ScanLastCol(int from) {
    from = std::min(from, kMaxColCount - 1);
    for (int col = from; col >= kFixedCols; --col) {
        // A column with a validation rule counts as used even when all its cells are empty.
        if (rules_.count(col) || ColHasData(col)) {
            SetLastCol(col);
            return;
        }
    }
    SetLastCol(0);
}

// Walks up from the bottom and stops at the first non-empty cell of column 0, so only the
// unnumbered tail is filled. Growing from 101 to 151 rows writes 150 down to 101.
void SheetModel::AddRowNumbers() {
    for (int row = rowCount_ - 1; row >= kFixedRows; --row) {
        const CellText* cell = CellAt(0, row);
        if (cell && !cell->IsEmpty()) {
            break;
        }
        Store(0, row, QString::number(row));
    }
}

// --- Cells ------------------------------------------------------------------------------------

QString SheetModel::GetCells(int col, int row) const {
    const CellText* cell = CellAt(col, row);
    return cell ? cell->ToString() : QString();
}

bool SheetModel::IsCellEmpty(int col, int row) const {
    const CellText* cell = CellAt(col, row);
    return !cell || cell->IsEmpty();
}

void SheetModel::SetCells(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= kMaxColCount || row >= kMaxRowCount) {
        return;
    }
    // Column 0 beyond the grid is refused, so row numbers are never stored past rowCount_.
    if (col < kFixedCols && row >= rowCount_) {
        return; // a row number outside the grid
    }
    // The old extent lets UpdateAfterStore check rows that came into the extent or reset rows that
    // left it.
    const int oldLastRow = lastRow_;
    const bool validating = !rules_.empty();
    // With rules present, the old text of a non-empty data cell is kept in its CellInfo before
    // being overwritten.
    if (validating && col >= kFixedCols && row >= kFixedRows && !IsCellEmpty(col, row)) {
        BackupCellData(col, row);
    }
    Store(col, row, text);
    UpdateAfterStore(col, row, oldLastRow, validating);
    // An editor open on this very cell is told to show the new text.
    if (editorCell_ && editorCell_->Col == col && editorCell_->Row == row) {
        emit EditorTextReplaced(GetCells(col, row));
    }
    Change();
}

// Limited to the grid rather than the maximum sheet, and no bookkeeping follows until
// CommitEditedCell.
void SheetModel::StoreEditorText(int col, int row, const QString& text) {
    if (col < kFixedCols || row < kFixedRows || col >= colCount_ || row >= rowCount_) {
        return;
    }
    Store(col, row, text);
}

void SheetModel::CommitEditedCell(int col, int row) {
    if (col < kFixedCols || row < kFixedRows || col >= colCount_ || row >= rowCount_) {
        return;
    }
    // StoreEditorText left the extent untouched, so lastRow_ is still the old extent here.
    UpdateAfterStore(col, row, lastRow_, !rules_.empty());
}

// A non-empty cell pushes the extent out. Emptying the last row or column rescans from it
// downward. Example of the checks: with lastRow_ 5, a write to row 8 validates that cell and then
// rows 6 to 8 across all data columns.
void SheetModel::UpdateAfterStore(int col, int row, int oldLastRow, bool validating) {
    const bool empty = IsCellEmpty(col, row);
    if (col >= kFixedCols) {
        if (!empty) {
            if (lastCol_ < col) {
                SetLastCol(col);
            }
            if (lastRow_ < row) {
                SetLastRow(row);
            }
        } else {
            if (col == lastCol_) {
                ScanLastCol();
            }
            if (row == lastRow_) {
                ScanLastRow();
            }
        }
        if (validating) {
            ValidateCell(col, col, row, row);
            if (lastRow_ > oldLastRow) {
                ValidateCell(kFixedCols, lastCol_, oldLastRow + 1, lastRow_);
            } else if (lastRow_ < oldLastRow) {
                ResetValidationFailures(kFixedCols, lastCol_, lastRow_ + 1, oldLastRow);
            }
        }
    }
}

QStringList SheetModel::GetRows(int row) const {
    QStringList texts;
    // The list has colCount_ entries, row number included, and unstored cells give empty strings.
    for (int col = 0; col < colCount_; ++col) {
        texts << GetCells(col, row);
    }
    return texts;
}

QStringList SheetModel::GetCols(int col) const {
    QStringList texts;
    for (int row = 0; row < rowCount_; ++row) {
        texts << GetCells(col, row);
    }
    return texts;
}

void SheetModel::SetRows(int row, const QStringList& texts) {
    if (row < 0 || row >= rowCount_) {
        return;
    }
    // A list longer than the grid is cut. One shorter than the grid leaves the remaining cells as
    // they were.
    const int n = int(std::min<qsizetype>(texts.size(), colCount_));
    for (int col = 0; col < n; ++col) {
        Store(col, row, texts[col]);
    }
}

void SheetModel::SetCols(int col, const QStringList& texts) {
    if (col < 0 || col >= colCount_) {
        return;
    }
    const int n = int(std::min<qsizetype>(texts.size(), rowCount_));
    for (int row = 0; row < n; ++row) {
        Store(col, row, texts[row]);
    }
}

// Does nothing outside the data cells, where EnsureCellInfo gives null.
void SheetModel::BackupCellData(int col, int row) {
    if (CellInfo* info = EnsureCellInfo(col, row)) {
        info->OldData = GetCells(col, row);
    }
}

// --- Objects ----------------------------------------------------------------------------------

const CellInfo* SheetModel::GetCellInfo(int col, int row) const {
    // Fixed cells never give a CellInfo, because row 0 holds title objects of the owner's own
    // types.
    if (row < kFixedRows || col < kFixedCols) {
        return nullptr;
    }
    return static_cast<const CellInfo*>(ObjectAt(col, row));
}

CellInfo* SheetModel::GetCellInfo(int col, int row) {
    if (row < kFixedRows || col < kFixedCols) {
        return nullptr;
    }
    return static_cast<CellInfo*>(ObjectAt(col, row));
}

CellInfo* SheetModel::EnsureCellInfo(int col, int row) {
    if (row < kFixedRows || col < kFixedCols || row >= kMaxRowCount || col >= kMaxColCount) {
        return nullptr;
    }
    if (CellInfo* info = GetCellInfo(col, row)) {
        return info;
    }
    Row& r = EnsureRow(row);
    if (!r.Objects) {
        r.Objects = std::make_unique<std::vector<ObjectSlot>>();
    }
    auto& held = *r.Objects;
    // Inserting at the lower_bound position keeps the columns sorted for ObjectAt.
    const auto at = std::lower_bound(held.begin(), held.end(), col,
                                     [](const ObjectSlot& s, int c) { return s.Col < c; });
    auto info = std::make_unique<CellInfo>();
    CellInfo* raw = info.get();
    held.insert(at, ObjectSlot{col, std::move(info)});
    return raw;
}

QString SheetModel::GetComment(int col, int row) const {
    const CellInfo* info = GetCellInfo(col, row);
    return info ? info->Comment : QString();
}

void SheetModel::SetComment(int col, int row, const QString& comment) {
    // An empty comment never creates a record. An existing record gets its comment cleared but
    // stays.
    CellInfo* info = comment.isEmpty() ? GetCellInfo(col, row) : EnsureCellInfo(col, row);
    if (info) {
        info->Comment = comment;
    }
}

CellObject* SheetModel::GetTitleObject(int col) const {
    return col >= 0 ? ObjectAt(col, 0) : nullptr;
}

void SheetModel::SetTitleObject(int col, std::unique_ptr<CellObject> object) {
    if (col < 0 || col >= kMaxColCount) {
        return;
    }
    // Any old title object is reported and dropped first, so a null object simply removes it.
    DropObject(col, 0);
    if (!object) {
        return;
    }
    Row& r = EnsureRow(0);
    if (!r.Objects) {
        r.Objects = std::make_unique<std::vector<ObjectSlot>>();
    }
    auto& held = *r.Objects;
    const auto at = std::lower_bound(held.begin(), held.end(), col,
                                     [](const ObjectSlot& s, int c) { return s.Col < c; });
    held.insert(at, ObjectSlot{col, std::move(object)});
}

// --- Sizes ------------------------------------------------------------------------------------

int SheetModel::ColWidths(int col) const {
    // Columns outside the width vector report the default width.
    return col >= 0 && size_t(col) < colWidths_.size() ? colWidths_[size_t(col)] : kDefaultColWidth;
}

int SheetModel::RowHeights(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].Height : kDefaultRowHeight;
}

void SheetModel::SetColWidths(int col, int width) {
    if (col >= 0 && col < colCount_) {
        // Negative sizes become 0, and columns outside the grid are ignored.
        colWidths_[size_t(col)] = std::max(0, width);
    }
}

void SheetModel::SetRowHeights(int row, int height) {
    if (row >= 0 && row < rowCount_) {
        rows_[size_t(row)].Height = std::max(0, height);
    }
}

void SheetModel::SetColWidth(int col, int fromRow, int toRow) {
    if (col < 0 || col >= colCount_) {
        return;
    }
    int width = kDefaultColWidth;
    // Without a measure the width falls back to the default. With one, the widest text plus 10
    // wins and never goes below the default: a 120-pixel text gives 130.
    if (measure_) {
        const int last = std::min(toRow, rowCount_ - 1);
        for (int row = std::max(0, fromRow); row <= last; ++row) {
            width = std::max(width, measure_(GetCells(col, row), row == 0).width() + 10);
        }
    }
    colWidths_[size_t(col)] = width;
    Change();
    // Only the column setter raises ColumnResized; SetRowHeight raises Change alone.
    ColumnResized();
}

void SheetModel::SetRowHeight(int row, int fromCol, int toCol) {
    if (row < 0 || row >= rowCount_) {
        return;
    }
    int height = kDefaultRowHeight;
    if (measure_) {
        const int last = std::min(toCol, colCount_ - 1);
        for (int col = std::max(0, fromCol); col <= last; ++col) {
            height = std::max(height, measure_(GetCells(col, row), row == 0).height() + 10);
        }
    }
    rows_[size_t(row)].Height = height;
    Change();
}

// --- Selection --------------------------------------------------------------------------------

CellRect SheetModel::Selection() const {
    // Normalised so that Left and Top are never greater than Right and Bottom, whichever way the
    // user dragged.
    return CellRect{std::min(anchor_.Col, current_.Col), std::min(anchor_.Row, current_.Row),
                    std::max(anchor_.Col, current_.Col), std::max(anchor_.Row, current_.Row)};
}

void SheetModel::MoveCurrent(int col, int row, bool moveAnchor) {
    // The current cell never lands in the fixed row or column.
    current_ = CellPos{std::clamp(col, kFixedCols, colCount_ - 1),
                       std::clamp(row, kFixedRows, rowCount_ - 1)};
    if (moveAnchor) {
        anchor_ = current_;
    }
}

void SheetModel::SetSelection(CellPos anchor, CellPos current) {
    anchor_ = CellPos{std::clamp(anchor.Col, kFixedCols, colCount_ - 1),
                      std::clamp(anchor.Row, kFixedRows, rowCount_ - 1)};
    MoveCurrent(current.Col, current.Row, false);
}

// Kind 1 widens the selected rows to all data columns, 2 stretches the selected columns over all
// data rows, 3 selects all data, and any other kind does nothing. An empty sheet still selects at
// least cell (1, 1).
void SheetModel::Select(int kind) {
    const CellRect sel = Selection();
    const int lastCol = std::max(lastCol_, kFixedCols);
    const int lastRow = std::max(lastRow_, kFixedRows);
    switch (kind) {
    case 1:
        SetSelection({lastCol, sel.Top}, {kFixedCols, sel.Bottom});
        break;
    case 2:
        SetSelection({sel.Left, lastRow}, {sel.Right, kFixedRows});
        break;
    case 3:
        SetSelection({lastCol, lastRow}, {kFixedCols, kFixedRows});
        break;
    default:
        break;
    }
}

// --- Notifications ------------------------------------------------------------------------------

void SheetModel::ValidationChange() {
    emit OnValidationChange();
}

void SheetModel::Change() {
    emit OnChange();
}

void SheetModel::ColumnResized() {
    emit OnColumnResized();
}

} // namespace qv
