/*
 * Keeps, for each distinct value of a column with a Unique rule, the rows holding it. A RowSet
 * stores one row inline in one_, where 0 means none. It switches to a sorted vector once a second
 * distinct row arrives and collapses back when one remains. UniqueIndex maps values to these sets,
 * drops a value when its set empties and renumbers rows when rows move or are reordered.
 */
#include "grid/UniqueIndex.h"

#include <algorithm>

namespace qv {

bool RowSet::Contains(int row) const {
    if (many_) {
        return std::binary_search(many_->begin(), many_->end(), row);
    }
    // In inline form row 0 stands for "empty", so it is not reported as contained there.
    return one_ == row && row > 0;
}

void RowSet::Insert(int row) {
    if (!many_) {
        // Inserting the held row again changes nothing. A second distinct row moves both into the
        // vector: {5} plus 2 gives [2, 5].
        if (one_ == 0 || one_ == row) {
            one_ = row;
            return;
        }
        many_ = std::make_unique<std::vector<int>>(1, one_);
        one_ = 0;
    }
    const auto at = std::lower_bound(many_->begin(), many_->end(), row);
    if (at == many_->end() || *at != row) {
        many_->insert(at, row);
    }
}

void RowSet::Remove(int row) {
    if (!many_) {
        if (one_ == row) {
            one_ = 0;
        }
        return;
    }
    const auto at = std::lower_bound(many_->begin(), many_->end(), row);
    if (at != many_->end() && *at == row) {
        many_->erase(at);
    }
    // When one row is left the set returns to inline storage and frees the vector.
    if (many_->size() == 1) {
        one_ = many_->front();
        many_.reset();
    } else if (many_->empty()) {
        many_.reset();
    }
}

std::vector<int> RowSet::Rows() const {
    if (many_) {
        return *many_;
    }
    return one_ > 0 ? std::vector<int>{one_} : std::vector<int>{};
}

const RowSet* UniqueIndex::Find(const QString& value) const {
    const auto it = values_.find(QStringView(value));
    return it == values_.end() ? nullptr : &it->second;
}

RowSet* UniqueIndex::Find(const QString& value) {
    const auto it = values_.find(QStringView(value));
    return it == values_.end() ? nullptr : &it->second;
}

RowSet& UniqueIndex::Add(const QString& value) {
    if (const auto it = values_.find(QStringView(value)); it != values_.end()) {
        return it->second;
    }
    // A copy is stored as CellText only when the value is missing; otherwise the existing set is
    // returned.
    return values_.emplace(CellText(value), RowSet()).first->second;
}

int UniqueIndex::RemoveRow(const QString& value, int row) {
    const auto it = values_.find(QStringView(value));
    if (it == values_.end()) {
        return -1;
    }
    it->second.Remove(row);
    const int left = it->second.Size();
    // A value whose last row was removed is erased, so it disappears from Find and Entries.
    if (left == 0) {
        values_.erase(it);
    }
    return left;
}

void UniqueIndex::ShiftRows(int fromRow, int delta) {
    for (auto& [value, rows] : values_) {
        rows.Renumber([&](int row) { return row >= fromRow ? row + delta : row; });
    }
}

void UniqueIndex::PermuteRows(int lo, int hi, const std::vector<int>& newRowOf) {
    for (auto& [value, rows] : values_) {
        rows.Renumber(
            [&](int row) { return row >= lo && row <= hi ? newRowOf[size_t(row - lo)] : row; });
    }
}

std::vector<std::pair<QString, std::vector<int>>> UniqueIndex::Entries() const {
    std::vector<std::pair<QString, std::vector<int>>> entries;
    entries.reserve(values_.size());
    for (const auto& [value, rows] : values_) {
        entries.emplace_back(value.ToString(), rows.Rows());
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

} // namespace qv
