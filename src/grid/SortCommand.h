#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class SheetModel;

// The first item of every sort key list.
inline constexpr char16_t kUndefinedSortKey[] = u"- undefined -";

// "Selected rows" is preselected when the selection covers at least two rows and does not span
// the whole data area (starts below row 1 or ends above LastRow).
bool PreselectSelectedRows(const SheetModel& sheet);

// "- undefined -", then "Column <n> - <title>" for columns 1 to LastCol; item n is column n.
QStringList SortKeyItems(const SheetModel& sheet);

// The sort dialog's controls and their enabling rules.
struct SortDialogState {
    int Key[3] = {0, 0, 0}; // item index in each key list
    bool Ascending[3] = {true, true, true};
    bool KeyEnabled[3] = {true, false, false}; // list and its order group
    bool LabelEnabled[3] = {true, false, false};
    bool SelectedRows = false;

    explicit SortDialogState(bool selectedRows = false) : SelectedRows(selectedRows) {}
    // Choosing an item in list `list` (0..2).
    void Choose(int list, int item);
    void Reset();
};

// OK of the sort dialog: sorts the chosen rows (the selection's rows up to LastRow, or all rows)
// when there are at least two and the first list names a column. Answers whether it sorted.
bool RunSortCommand(SheetModel& sheet, const SortDialogState& choice);

} // namespace qv
