#pragma once

#include <QStringView>
#include <optional>
#include <vector>

namespace qv {

// The shape of the first table of an HTML text: its rows, and for each cell how many line breaks
// and tabs its text holds. Merged cells (colspan, rowspan) count as the empty cells they cover,
// as a program's plain text lists them.
//
// Programs whose plain text does not quote their cells still mark line breaks in their HTML;
// the shape tells where their plain text's tabs and line feeds are cell content.
class HtmlTableShape {
public:
    struct Cell {
        int lineBreaks = 0;
        int tabs = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // Nothing when the text has no table, or a table inside a table.
    static std::optional<HtmlTableShape> Read(QStringView html);

    const std::vector<std::vector<Cell>>& rows() const { return rows_; }

private:
    std::vector<std::vector<Cell>> rows_;
};

} // namespace qv
