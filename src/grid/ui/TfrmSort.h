#pragma once

#include "grid/SortCommand.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QRadioButton;

namespace qv {

class SheetModel;

// "Quorvane Sort": up to three sort keys with their order and the rows to sort.
class TfrmSort : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSort(const SheetModel& sheet, QWidget* parent = nullptr);

    // The controls as the sort command reads them.
    SortDialogState State() const { return state_; }
    QComboBox* KeyList(int index) const { return keys_.at(size_t(index)); }
    QRadioButton* Descending(int index) const { return descending_.at(size_t(index)); }
    QRadioButton* SelectedRows() const { return selectedRows_; }
    void Reset();

private:
    void Apply();

    SortDialogState state_;
    std::array<QComboBox*, 3> keys_{};
    std::array<QLabel*, 3> labels_{};
    std::array<QRadioButton*, 3> ascending_{};
    std::array<QRadioButton*, 3> descending_{};
    QRadioButton* allRows_ = nullptr;
    QRadioButton* selectedRows_ = nullptr;
    bool applying_ = false;
};

// Tools > Data > Sort...: shows the dialog and sorts on OK. Answers whether rows were sorted.
bool RunSortDialog(SheetModel& sheet, QWidget* parent);

} // namespace qv
