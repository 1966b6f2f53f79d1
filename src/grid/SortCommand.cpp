/*
 * Backs the sort dialog. It decides whether "Selected rows" is preselected and builds the key
 * lists. It enables the three key lists in cascade, and on OK turns the chosen state into one
 * SheetModel::Sort call over a row range.
 */
#include "grid/SortCommand.h"

#include "grid/SheetModel.h"

#include <algorithm>

namespace qv {

bool PreselectSelectedRows(const SheetModel& sheet) {
    const CellRect s = sheet.Selection();
    // With LastRow 20, a selection of rows 1..20 spans the whole area and is not preselected,
    // while rows 1..5 is.
    return s.Bottom - s.Top >= 1 && (s.Top > 1 || s.Bottom < sheet.LastRow());
}

QStringList SortKeyItems(const SheetModel& sheet) {
    QStringList items{QString::fromUtf16(kUndefinedSortKey)};
    for (int col = 1; col <= sheet.LastCol(); ++col) {
        items << QStringLiteral("Column ") + QString::number(col) + QStringLiteral(" - ") +
                     sheet.GetCells(col, 0);
    }
    return items;
}

void SortDialogState::Choose(int list, int item) {
    if (list < 0 || list > 2) {
        return;
    }
    // A negative item is stored as 0, the undefined key. Clearing the first list clears and
    // disables the later two; clearing the second clears and disables only the third.
    Key[list] = std::max(item, 0);
    if (list == 0) {
        if (item > 0) {
            KeyEnabled[1] = LabelEnabled[1] = true;
        } else {
            Key[1] = Key[2] = 0;
            KeyEnabled[1] = KeyEnabled[2] = false;
            LabelEnabled[1] = LabelEnabled[2] = false;
        }
    } else if (list == 1) {
        if (item > 0) {
            KeyEnabled[2] = LabelEnabled[2] = true;
        } else {
            Key[2] = 0;
            KeyEnabled[2] = LabelEnabled[2] = false;
        }
    }
}

void SortDialogState::Reset() {
    Key[0] = Key[1] = Key[2] = 0;
    KeyEnabled[1] = KeyEnabled[2] = false; // the labels keep their state
    Ascending[0] = Ascending[1] = Ascending[2] = true;
    SelectedRows = false;
}

bool RunSortCommand(SheetModel& sheet, const SortDialogState& choice) {
    int from = 1;
    int to = sheet.LastRow();
    if (choice.SelectedRows) {
        const CellRect s = sheet.Selection();
        from = s.Top;
        // Selected rows below LastRow are left out of the sort.
        to = std::min(s.Bottom, sheet.LastRow());
    }
    if (to - from < 1 || choice.Key[0] <= 0) {
        return false;
    }
    // A later list left at the undefined key is passed as -1.
    sheet.Sort(from, to, choice.Key[0], choice.Ascending[0], choice.Key[1] > 0 ? choice.Key[1] : -1,
               choice.Ascending[1], choice.Key[2] > 0 ? choice.Key[2] : -1, choice.Ascending[2]);
    return true;
}

} // namespace qv
