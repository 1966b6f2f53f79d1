#pragma once

#include <QByteArray>
#include <map>
#include <optional>
#include <utility>

namespace qv {

// Which cells of a Gnumeric copy hold line breaks or tabs, and how many, read from the copy's own
// format ("application/x-gnumeric"). That format keeps the cells' values rather than their shown
// text, so it only tells apart the separators of Gnumeric's plain text: far smaller and quicker
// to get than the same copy's HTML table.
//
// A formula's shown text is not in it: a copy with formulas gives nothing (the HTML table then
// serves).
class GnumericCellShape {
public:
    struct Cell {
        int lineBreaks = 0;
        int tabs = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    static std::optional<GnumericCellShape> Read(const QByteArray& xml);

    // The cell at `row`, `col` from the copy's first cell; a cell without breaks or tabs is
    // not listed.
    Cell At(int row, int col) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }

private:
    std::map<std::pair<int, int>, Cell> cells_;
};

} // namespace qv
