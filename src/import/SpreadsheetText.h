#pragma once

#include "import/GnumericCellShape.h"
#include "import/HtmlTableShape.h"
#include "import/SheetPasteTextBuilder.h"

#include <QStringView>
#include <optional>

namespace qv {

// The texts spreadsheet programs put on the clipboard, turned into the text the sheet's paste
// reads.

// Tab-separated rows (ended by LF, CR LF or CR; the last row's end may be missing) whose cells
// are quoted when they hold a tab or a line break, quotes doubled inside: Calc's
// "application/x-libreoffice-tsvc" and Excel's text. A quoted field that holds neither is taken
// as it stands, quotes included, since such programs never quote it: the cell's text then began
// with a quote.
//
// Text without quotes and carriage returns (most copies) becomes the paste's text in place: its
// line feeds turn into carriage returns, which the paste also takes for row ends.
SheetPasteText PasteTextFromQuotedTabs(QString text);

// A plain text that does not quote its cells (Gnumeric's): tabs between cells, LF between rows,
// and tabs and line feeds of the cells' own text as they are. The HTML table of the same copy
// tells how many of each belong to each cell. Nothing when the text does not fit the shape, or
// when its cells turn out quoted after all.
std::optional<SheetPasteText> PasteTextFromShapedPlain(QStringView plain,
                                                       const HtmlTableShape& shape);

} // namespace qv

namespace qv {

// The same plain text with only the cells that hold tabs or line breaks known (Gnumeric's own
// format of the copy lists them); every other cell ends at the first tab or line feed. Nothing
// when the text does not fit, when a listed cell is never reached, or when its cells turn out
// quoted after all.
std::optional<SheetPasteText> PasteTextFromBudgetedPlain(QStringView plain,
                                                         const GnumericCellShape& shape);

} // namespace qv
