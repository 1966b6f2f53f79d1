#include "grid/FillCells.h"

#include "grid/BusyScope.h"
#include "grid/SheetModel.h"

#include <exception>

namespace qv {

namespace {

void Fill(SheetModel& sheet, QStringView direction, const CellRect& s) {
    if (direction == u"DOWN" && s.Top < s.Bottom) {
        for (int row = s.Top + 1; row <= s.Bottom; ++row) {
            for (int col = s.Left; col <= s.Right; ++col) {
                sheet.SetCells(col, row, sheet.GetCells(col, s.Top));
            }
        }
    } else if (direction == u"UP" && s.Top < s.Bottom) {
        for (int row = s.Bottom - 1; row >= s.Top; --row) {
            for (int col = s.Left; col <= s.Right; ++col) {
                sheet.SetCells(col, row, sheet.GetCells(col, s.Bottom));
            }
        }
    } else if (direction == u"LEFT" && s.Left < s.Right) {
        for (int col = s.Right - 1; col >= s.Left; --col) {
            for (int row = s.Top; row <= s.Bottom; ++row) {
                sheet.SetCells(col, row, sheet.GetCells(s.Right, row));
            }
        }
    } else if (direction == u"RIGHT" && s.Left < s.Right) {
        for (int col = s.Left + 1; col <= s.Right; ++col) {
            for (int row = s.Top; row <= s.Bottom; ++row) {
                sheet.SetCells(col, row, sheet.GetCells(s.Left, row));
            }
        }
    }
}

} // namespace

FillResult FillCells(SheetModel& sheet, QStringView direction) {
    FillResult result;
    try {
        BusyScope busy(sheet.GetBusyIndicator());
        Fill(sheet, direction, sheet.Selection());
    } catch (...) {
        // Caught at the command's boundary; the busy cursor was restored on the way out.
        result.Message = QString::fromUtf16(kFillFailedText);
    }
    return result;
}

} // namespace qv
