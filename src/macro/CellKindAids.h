#pragma once

#include <QColor>
#include <QList>

namespace qv {

class LoadDocument;
class SheetModel;

// An option colour as the options keep it: red in the low byte, blue in the high one.
QColor OptionColour(int rgb);

// The fill of a data cell by its kind: in a macro load data, command and keystroke cells take the
// options' colours; every other cell, and every cell of a forms playback load, stays white. While
// all three colours are white nothing is classified, so a default sheet paints at full speed.
QColor CellKindColour(const LoadDocument& load, const SheetModel& sheet, int col, int row);

// Derives the titles of columns fromCol..toCol from their first data row (macro loads only) and,
// when titles size the columns, fits every retitled column to its title. Answers the retitled
// columns.
QList<int> RefreshColumnTitles(const LoadDocument& load, SheetModel& sheet, int fromCol, int toCol);

// After the user changed cell (col, row): a first-row cell that is not empty retitles its column.
QList<int> TitlesAfterEdit(const LoadDocument& load, SheetModel& sheet, int col, int row);

// The current cell of a macro load receives its column's command when it is an empty cell inside
// the data extent, the column's title is a command and "Auto Insert Commands" is on. Answers
// whether the cell was filled.
bool InsertColumnCommand(const LoadDocument& load, SheetModel& sheet);

} // namespace qv
