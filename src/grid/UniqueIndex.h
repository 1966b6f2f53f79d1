#pragma once

#include "grid/CellText.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

// The rows of one column that hold one value: sorted, without duplicates. A single row (the
// usual case) is kept without a heap block.
class RowSet {
public:
    int Size() const { return many_ ? int(many_->size()) : (one_ > 0 ? 1 : 0); }
    bool Contains(int row) const;
    void Insert(int row);
    void Remove(int row);
    // The rows, ascending.
    std::vector<int> Rows() const;
    int First() const { return many_ ? many_->front() : one_; }

    // Renumbers every row through `map` (old row -> new row).
    template <class Map>
    void Renumber(Map&& map) {
        if (!many_) {
            if (one_ > 0) {
                one_ = map(one_);
            }
            return;
        }
        for (int& row : *many_) {
            row = map(row);
        }
        std::sort(many_->begin(), many_->end());
    }

private:
    int one_ = 0; // 0 = none (row numbers of data rows start at 1)
    std::unique_ptr<std::vector<int>> many_;
};

// The distinct values of a column with a Unique rule, each with the rows that hold it, so that
// uniqueness never scans the column. Values compare case-sensitively.
class UniqueIndex {
public:
    const RowSet* Find(const QString& value) const;
    RowSet* Find(const QString& value);
    RowSet& Add(const QString& value);
    // Takes `row` out of the value's set and drops the value once no row holds it. Returns how
    // many rows still hold it (-1 when the index does not hold the value at all).
    int RemoveRow(const QString& value, int row);
    void Clear() { values_.clear(); }
    qsizetype ValueCount() const { return values_.size(); }

    // Every row at or after `fromRow` moves by `delta`.
    void ShiftRows(int fromRow, int delta);
    // Rows lo..hi were reordered: newRowOf[row - lo] is where the row now stands.
    void PermuteRows(int lo, int hi, const std::vector<int>& newRowOf);

    // The values in order (case-sensitive, by code unit) with their rows ascending.
    std::vector<std::pair<QString, std::vector<int>>> Entries() const;

private:
    // Values are kept as compact cell texts and looked up by view, without copies.
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
        size_t operator()(const CellText& text) const noexcept {
            return text.Visit([](QStringView view) { return size_t(qHash(view)); });
        }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const CellText& a, const CellText& b) const {
            return b.Visit([&](QStringView view) { return a.Equals(view); });
        }
        bool operator()(const CellText& a, QStringView b) const { return a.Equals(b); }
        bool operator()(QStringView a, const CellText& b) const { return b.Equals(a); }
    };
    std::unordered_map<CellText, RowSet, Hash, Equal> values_;
};

} // namespace qv
