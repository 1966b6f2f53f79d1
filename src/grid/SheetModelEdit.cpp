// Clearing, inserting, deleting and sorting rows and columns of a sheet.
#include "grid/BusyScope.h"
#include "grid/SheetModel.h"
#include "grid/UniqueIndex.h"

#include <algorithm>
#include <numeric>

namespace qv {

void SheetModel::ClearCells(CellRect rect) {
    BusyScope busy(busy_);
    const int oldLastRow = lastRow_;
    const int oldLastCol = lastCol_;
    const int left = std::max(rect.Left, kFixedCols);
    const int right = std::min(rect.Right, lastCol_);
    const int top = std::max(rect.Top, kFixedRows);
    const int bottom = std::min(rect.Bottom, lastRow_);
    const bool validating = !rules_.empty();
    if (left <= right && top <= bottom) {
        for (int row = top; row <= bottom; ++row) {
            for (int col = left; col <= right; ++col) {
                if (IsCellEmpty(col, row)) {
                    continue;
                }
                if (validating) {
                    BackupCellData(col, row);
                }
                Store(col, row, QStringView());
            }
        }
        if (lastCol_ >= left && lastCol_ <= right) {
            ScanLastCol();
        }
        if (lastRow_ >= top && lastRow_ <= bottom) {
            ScanLastRow();
        }
        if (validating) {
            ValidateCell(left, right, top, bottom);
            if (lastCol_ < oldLastCol) {
                ResetValidationFailures(lastCol_ + 1, oldLastCol, kFixedRows, oldLastRow);
            }
            if (lastRow_ < oldLastRow) {
                ResetValidationFailures(kFixedCols, lastCol_, lastRow_ + 1, oldLastRow);
            }
        }
    }
    Change();
}

void SheetModel::ClearGrid() {
    BusyScope busy(busy_);
    const int invalidBefore = invalidCells_;
    TrimRowsTo(rowCount_);
    for (int row = 0; row < rowCount_; ++row) {
        DropObjectsOfRow(row, kFixedCols, kMaxColCount);
        auto& cells = rows_[size_t(row)].Cells;
        if (cells.size() > size_t(kFixedCols)) {
            cells.resize(kFixedCols);
        }
        while (!cells.empty() && cells.back().IsEmpty()) {
            cells.pop_back();
        }
        rows_[size_t(row)].Height = kDefaultRowHeight;
    }
    std::fill(colWidths_.begin(), colWidths_.end(), kDefaultColWidth);
    SetLastCol(0);
    SetLastRow(0);
    // The rules stay, but nothing is left for their indexes to hold.
    for (auto& [col, rule] : rules_) {
        if (rule.UniqueValues) {
            rule.UniqueValues->Clear();
        }
    }
    if (invalidCells_ != invalidBefore) {
        ValidationChange();
    }
    emit GridSizeChanged(); // every width and height went back to its default
}

// Puts the row numbers of rows lo..hi back in place after their rows moved.
void SheetModel::MoveColumnZeroBack(int lo, int hi, const std::vector<CellText>& numbers) {
    for (int row = lo; row <= hi; ++row) {
        const CellText& number = numbers[size_t(row - lo)];
        number.Visit([&](QStringView text) { Store(0, row, text); });
    }
}

void SheetModel::InsertRows(int row, int count) {
    row = std::max(row, kFixedRows);
    if (count <= 0 || (autoRow_ && row > lastRow_)) {
        return;
    }
    BusyScope busy(busy_);
    count = std::min(count, kMaxRowCount - 1 - std::max(rowCount_, lastRow_ + blankRows_ + 1));
    if (count <= 0) {
        return;
    }
    if (!autoRow_) {
        SetRowCount(rowCount_ + count);
    }
    const int oldLastRow = lastRow_;
    const bool validating = !rules_.empty();
    if (validating) {
        UpdateDataIndexRowNumbers(row, count);
    }
    if (oldLastRow >= row) {
        SetLastRow(oldLastRow + count);
        const int end = oldLastRow + count; // last row touched
        EnsureRow(end);
        std::vector<CellText> numbers;
        numbers.reserve(size_t(end - row + 1));
        for (int r = row; r <= end; ++r) {
            numbers.push_back(CellAt(0, r) ? *CellAt(0, r) : CellText());
        }
        // The rows just below the extent become the new rows; whatever they held is dropped.
        for (int r = oldLastRow + 1; r <= end; ++r) {
            DropObjectsOfRow(r, 0, kMaxColCount);
        }
        std::rotate(rows_.begin() + row, rows_.begin() + oldLastRow + 1, rows_.begin() + end + 1);
        for (int r = row; r < row + count; ++r) {
            rows_[size_t(r)].Cells.clear();
            rows_[size_t(r)].Height = kDefaultRowHeight;
        }
        MoveColumnZeroBack(row, end, numbers);
    } else {
        for (int r = row; r < row + count && r < rowCount_; ++r) {
            DropObjectsOfRow(r, kFixedCols, kMaxColCount);
            auto& cells = EnsureRow(r).Cells;
            if (cells.size() > size_t(kFixedCols)) {
                cells.resize(kFixedCols);
            }
            rows_[size_t(r)].Height = kDefaultRowHeight;
        }
    }
    if (validating) {
        ValidateCell(kFixedCols, lastCol_, row, row + count - 1);
    }
    Change();
}

void SheetModel::DeleteRows(int fromRow, int toRow) {
    fromRow = std::max(fromRow, kFixedRows);
    if (toRow < fromRow || (autoRow_ && fromRow > lastRow_)) {
        return;
    }
    BusyScope busy(busy_);
    const qint64 asked = qint64(toRow) - fromRow + 1;
    toRow = std::min(toRow, lastRow_);
    const int n = toRow - fromRow + 1;
    if (n > 0) {
        const bool validating = !rules_.empty();
        if (validating) {
            ResetValidationFailures(kFixedCols, lastCol_, fromRow, toRow);
            for (auto& [col, rule] : rules_) {
                if (!rule.UniqueValues) {
                    continue;
                }
                for (int r = fromRow; r <= toRow; ++r) {
                    if (!IsCellEmpty(col, r)) {
                        RemoveUniqueValue(GetCells(col, r), col, r);
                    }
                }
            }
        }
        for (int r = fromRow; r <= toRow; ++r) {
            DropObjectsOfRow(r, 0, kMaxColCount);
        }
        if (validating) {
            UpdateDataIndexRowNumbers(toRow + 1, -n);
        }
        const int oldLastRow = lastRow_;
        std::vector<CellText> numbers;
        numbers.reserve(size_t(oldLastRow - fromRow + 1));
        for (int r = fromRow; r <= oldLastRow; ++r) {
            numbers.push_back(CellAt(0, r) ? *CellAt(0, r) : CellText());
        }
        std::rotate(rows_.begin() + fromRow, rows_.begin() + toRow + 1,
                    rows_.begin() + oldLastRow + 1);
        for (int r = oldLastRow - n + 1; r <= oldLastRow; ++r) {
            rows_[size_t(r)].Cells.clear();
            rows_[size_t(r)].Height = kDefaultRowHeight;
        }
        MoveColumnZeroBack(fromRow, oldLastRow, numbers);
        if (toRow < lastRow_) {
            SetLastRow(lastRow_ - n);
        } else {
            ScanLastRow(lastRow_ - n);
        }
    }
    if (!autoRow_) {
        SetRowCount(int(std::max<qint64>(rowCount_ - asked, kFixedRows + 1)));
    }
    Change();
}

void SheetModel::InsertCols(int col, int count) {
    col = std::max(col, kFixedCols);
    if (count <= 0 || (autoCol_ && col > lastCol_)) {
        return;
    }
    BusyScope busy(busy_);
    count = std::min(count, kMaxColCount - 1 - std::max(colCount_, lastCol_ + blankCols_ + 1));
    if (count <= 0) {
        return;
    }
    if (!autoCol_) {
        SetColCount(colCount_ + count);
    }
    const int oldLastCol = lastCol_;
    if (oldLastCol >= col) {
        SetLastCol(oldLastCol + count);
    }
    for (Row& r : rows_) {
        if (r.Cells.size() > size_t(col)) {
            r.Cells.reserve(r.Cells.size() + size_t(count));
            r.Cells.insert(r.Cells.begin() + col, size_t(count), CellText());
        }
        if (r.Objects) {
            for (ObjectSlot& slot : *r.Objects) {
                if (slot.Col >= col) {
                    slot.Col += count;
                }
            }
        }
    }
    if (oldLastCol >= col) {
        for (int c = oldLastCol; c >= col; --c) {
            colWidths_[size_t(c + count)] = colWidths_[size_t(c)];
        }
        for (int c = col; c < col + count; ++c) {
            colWidths_[size_t(c)] = kDefaultColWidth;
        }
    }
    std::map<int, DataRule> moved;
    for (auto& [key, rule] : rules_) {
        moved.emplace(key >= col ? key + count : key, std::move(rule));
    }
    rules_ = std::move(moved);
    Change();
}

void SheetModel::DeleteCols(int fromCol, int toCol) {
    fromCol = std::max(fromCol, kFixedCols);
    if (toCol < fromCol || (autoCol_ && fromCol > lastCol_)) {
        return;
    }
    BusyScope busy(busy_);
    const qint64 asked = qint64(toCol) - fromCol + 1;
    toCol = std::min(toCol, lastCol_);
    const int n = toCol - fromCol + 1;
    if (n > 0) {
        const int oldLastCol = lastCol_;
        for (int c = fromCol; c <= toCol; ++c) {
            DeleteValidationRule(c);
            for (int r = 0; r < int(rows_.size()); ++r) {
                DropObject(c, r);
            }
        }
        for (Row& r : rows_) {
            if (r.Cells.size() > size_t(fromCol)) {
                const size_t end = std::min(r.Cells.size(), size_t(toCol) + 1);
                r.Cells.erase(r.Cells.begin() + fromCol, r.Cells.begin() + qsizetype(end));
                while (!r.Cells.empty() && r.Cells.back().IsEmpty()) {
                    r.Cells.pop_back();
                }
            }
            if (r.Objects) {
                for (ObjectSlot& slot : *r.Objects) {
                    if (slot.Col > toCol) {
                        slot.Col -= n;
                    }
                }
            }
        }
        for (int c = toCol + 1; c <= oldLastCol; ++c) {
            colWidths_[size_t(c - n)] = colWidths_[size_t(c)];
        }
        for (int c = oldLastCol - n + 1; c <= oldLastCol; ++c) {
            colWidths_[size_t(c)] = kDefaultColWidth;
        }
        std::map<int, DataRule> moved;
        for (auto& [key, rule] : rules_) {
            moved.emplace(key > toCol ? key - n : key, std::move(rule));
        }
        rules_ = std::move(moved);
        if (toCol < lastCol_) {
            SetLastCol(lastCol_ - n);
        } else {
            ScanLastCol(lastCol_ - n);
        }
    }
    if (!autoCol_) {
        SetColCount(int(std::max<qint64>(colCount_ - asked, kFixedCols + 1)));
    }
    Change();
}

// Rows lo..hi take the order given (order[i] = the old offset of the row now at lo + i). Row
// heights stay with their positions; the unique indexes follow the rows.
void SheetModel::ApplyPermutation(int lo, int hi, const std::vector<int>& order) {
    const size_t n = size_t(hi - lo + 1);
    std::vector<Row> moved(n);
    std::vector<int> heights(n);
    for (size_t i = 0; i < n; ++i) {
        heights[i] = rows_[size_t(lo) + i].Height;
        moved[i] = std::move(rows_[size_t(lo + order[i])]);
    }
    std::vector<int> newRowOf(n);
    for (size_t i = 0; i < n; ++i) {
        rows_[size_t(lo) + i] = std::move(moved[i]);
        rows_[size_t(lo) + i].Height = heights[i];
        newRowOf[size_t(order[i])] = lo + int(i);
    }
    for (auto& [col, rule] : rules_) {
        if (rule.UniqueValues) {
            rule.UniqueValues->PermuteRows(lo, hi, newRowOf);
        }
    }
}

void SheetModel::Swap(int rowA, int rowB) {
    const int limit = int(rows_.size()) - 1;
    if (rowA < kFixedRows || rowB < kFixedRows || rowA > limit || rowB > limit || rowA == rowB) {
        return;
    }
    const int lo = std::min(rowA, rowB);
    const int hi = std::max(rowA, rowB);
    std::vector<int> order(size_t(hi - lo + 1));
    std::iota(order.begin(), order.end(), 0);
    std::swap(order.front(), order.back());
    ApplyPermutation(lo, hi, order);
}

void SheetModel::QSort(int fromRow, int toRow, int col1, bool asc1, int col2, bool asc2, int col3,
                       bool asc3) {
    fromRow = std::max(fromRow, kFixedRows);
    toRow = std::min(toRow, lastRow_);
    if (fromRow >= toRow || col1 < 0) {
        return;
    }
    // The third key counts only together with the second.
    std::vector<int> cols{col1};
    std::vector<bool> ascending{asc1};
    if (col2 >= 0) {
        cols.push_back(col2);
        ascending.push_back(asc2);
        if (col3 >= 0) {
            cols.push_back(col3);
            ascending.push_back(asc3);
        }
    }
    const size_t n = size_t(toRow - fromRow + 1);
    const size_t keys = cols.size();
    // Collation keys once per row and key column; empty texts sort first.
    std::vector<std::optional<QCollatorSortKey>> sortKeys(n * keys);
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < keys; ++k) {
            const CellText* cell = CellAt(cols[k], fromRow + int(i));
            if (cell && !cell->IsEmpty()) {
                sortKeys[i * keys + k].emplace(locale_->SortKey(cell->ToString()));
            }
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys; ++k) {
            const auto& ka = sortKeys[size_t(a) * keys + k];
            const auto& kb = sortKeys[size_t(b) * keys + k];
            int cmp;
            if (!ka || !kb) {
                cmp = int(bool(ka)) - int(bool(kb));
            } else {
                cmp = ka->compare(*kb);
            }
            if (cmp != 0) {
                return ascending[k] ? cmp < 0 : cmp > 0;
            }
        }
        return false;
    });
    ApplyPermutation(fromRow, toRow, order);
}

void SheetModel::Sort(int fromRow, int toRow, int col1, bool asc1, int col2, bool asc2, int col3,
                      bool asc3) {
    BusyScope busy(busy_);
    QSort(fromRow, toRow, col1, asc1, col2, asc2, col3, asc3);
    for (int row = kFixedRows; row <= lastRow_; ++row) {
        SetCells(0, row, QString::number(row));
    }
    Change();
}

} // namespace qv
