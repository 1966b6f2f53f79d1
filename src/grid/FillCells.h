#pragma once

#include <QString>
#include <QStringView>

namespace qv {

class SheetModel;

// Caption and text shown when filling fails half way.
inline constexpr char16_t kFillFailedText[] =
    u"An unhandled exception occured while filling cells.";
inline constexpr char16_t kErrorCaption[] = u"Quorvane Error";

struct FillResult {
    // Empty, or the message to show; cells written before the failure stay written.
    QString Message;
};

// Fill over the sheet's selection: "DOWN" and "UP" copy the top or bottom row of the selection
// into its other rows, "LEFT" and "RIGHT" the rightmost or leftmost column into its other
// columns. Texts only, each through SetCells. Any other direction does nothing.
FillResult FillCells(SheetModel& sheet, QStringView direction);

} // namespace qv
