#include "grid/EditCommands.h"

#include "grid/SheetModel.h"

namespace qv {

void InsertSelectedCols(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    sheet.InsertCols(s.Left, s.Right - s.Left + 1);
}

void DeleteSelectedCols(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    sheet.DeleteCols(s.Left, s.Right);
}

void InsertSelectedRows(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    sheet.InsertRows(s.Top, s.Bottom - s.Top + 1);
}

void DeleteSelectedRows(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    sheet.DeleteRows(s.Top, s.Bottom);
}

void AutofitSelectedCols(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    for (int col = s.Left; col <= s.Right; ++col) {
        sheet.SetColWidth(col, 0, sheet.LastRow());
    }
}

void AutofitSelectedRows(SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    for (int row = s.Top; row <= s.Bottom; ++row) {
        sheet.SetRowHeight(row, 0, sheet.LastCol());
    }
}

bool CopyTakesSheetCells(const SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    return sheet.LastRow() >= s.Top && sheet.LastCol() >= s.Left;
}

} // namespace qv
