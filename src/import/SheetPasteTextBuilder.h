#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qv {

// Cells in the text form the sheet's paste reads: rows ended by CR LF, cells separated by tabs,
// a cell with a line break quoted, its breaks as single line feeds and its quotes doubled.
//
// That form has no way to carry a tab inside a cell, so a cell's tabs travel as a character
// that occurs nowhere in the source, and the cell is listed to be put right after the paste.
struct SheetPasteText {
    struct TabCell {
        int row = 0; // from the block's first row and column
        int col = 0;
        QString pasted; // the text the paste stores
        QString text;   // the cell's real text
    };

    QString text;
    int rows = 0;
    // Tab characters that separate cells (the paste takes its block width from them).
    qsizetype separators = 0;
    std::vector<TabCell> tabCells;
};

class SheetPasteTextBuilder {
public:
    // `source` is the text the cells come from; the stand-in for tabs is chosen so that it never
    // occurs in it.
    explicit SheetPasteTextBuilder(QStringView source);

    // A cell of any content: tabs, carriage returns and line feeds included.
    void AddCell(QStringView cell);
    // A cell known to hold no tab, carriage return or line feed.
    void AddPlainCell(QStringView cell);
    void EndRow();

    SheetPasteText Finish() &&;

private:
    void Separate();
    std::optional<QChar> TabStandIn();

    QStringView source_;
    SheetPasteText out_;
    int col_ = 0;
    bool standInChosen_ = false;
    std::optional<QChar> standIn_;
};

} // namespace qv
