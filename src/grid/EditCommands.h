#pragma once

namespace qv {

class SheetModel;

// The Edit menu's row and column commands, with the sheet's selection as their arguments.
void InsertSelectedCols(SheetModel& sheet); // InsertCols(Left, Right - Left + 1)
void DeleteSelectedCols(SheetModel& sheet); // DeleteCols(Left, Right)
void InsertSelectedRows(SheetModel& sheet); // InsertRows(Top, Bottom - Top + 1)
void DeleteSelectedRows(SheetModel& sheet); // DeleteRows(Top, Bottom)

// Column autofit: each selected column fitted to its title and data rows; row autofit: each
// selected row fitted to its cells up to LastCol.
void AutofitSelectedCols(SheetModel& sheet);
void AutofitSelectedRows(SheetModel& sheet);

// Copy takes the sheet's cells when the data reaches the selection (LastRow at or below its top
// row and LastCol at or right of its left column).
bool CopyTakesSheetCells(const SheetModel& sheet);

} // namespace qv
