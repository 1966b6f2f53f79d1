/*
 * Shows the sort dialog as a view over a SortDialogState that is preselected from the sheet. Every
 * user change to a control is written into state_ first. Choosing a key also redraws all the
 * widgets from the state through Apply, so enable flags and other keys follow whatever the state
 * now holds. The applying_ flag keeps the signals that Apply itself raises from writing back into
 * the state. On OK, RunSortDialog hands the final state to the sort command.
 */
#include "grid/ui/TfrmSort.h"

#include "grid/SheetModel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace qv {

TfrmSort::TfrmSort(const SheetModel& sheet, QWidget* parent)
    : QDialog(parent), state_(PreselectSelectedRows(sheet)) {
    setObjectName(QStringLiteral("frmSort"));
    setWindowTitle(QStringLiteral("Quorvane Sort"));
    auto* layout = new QGridLayout(this);
    const QStringList items = SortKeyItems(sheet);
    // Each key row gets its own mnemonic letters (c/D, n/e, i/g), so no two order buttons share an
    // Alt key.
    const std::array<const char*, 3> captions{"Sort by", "Then by", "Then by"};
    const std::array<std::array<const char*, 2>, 3> orders{{{"As&cending", "&Descending"},
                                                            {"Asce&nding", "D&escending"},
                                                            {"Ascend&ing", "Descendin&g"}}};
    for (int i = 0; i < 3; ++i) {
        labels_[size_t(i)] = new QLabel(QString::fromLatin1(captions[size_t(i)]), this);
        keys_[size_t(i)] = new QComboBox(this);
        keys_[size_t(i)]->setObjectName(QStringLiteral("cmbSort%1").arg(i + 1));
        keys_[size_t(i)]->addItems(items);
        // A group per key makes each ascending and descending pair exclusive on its own; without
        // it, all six radio buttons share the dialog as parent and would exclude one another.
        auto* group = new QButtonGroup(this);
        ascending_[size_t(i)] = new QRadioButton(QString::fromLatin1(orders[size_t(i)][0]), this);
        descending_[size_t(i)] = new QRadioButton(QString::fromLatin1(orders[size_t(i)][1]), this);
        group->addButton(ascending_[size_t(i)]);
        group->addButton(descending_[size_t(i)]);
        layout->addWidget(labels_[size_t(i)], i * 2, 0, 1, 2);
        layout->addWidget(keys_[size_t(i)], i * 2 + 1, 0);
        auto* order = new QVBoxLayout;
        order->addWidget(ascending_[size_t(i)]);
        order->addWidget(descending_[size_t(i)]);
        layout->addLayout(order, i * 2 + 1, 1);
        // The key choice goes through state_.Choose and then Apply, so the other key lists and the
        // enabled rows are redrawn from the state. During Apply the guard drops the index changes
        // Apply makes.
        connect(keys_[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i](int item) {
            if (!applying_) {
                state_.Choose(i, item);
                Apply();
            }
        });
        // Only the descending button is watched: within its exclusive pair, toggled fires on it
        // for every order change, in either direction.
        connect(descending_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!applying_) {
                state_.Ascending[i] = !on;
            }
        });
    }
    auto* rows = new QGroupBox(QStringLiteral("Rows to sort"), this);
    auto* rowsLayout = new QHBoxLayout(rows);
    allRows_ = new QRadioButton(QStringLiteral("&All rows"), rows);
    selectedRows_ = new QRadioButton(QStringLiteral("&Selected rows"), rows);
    rowsLayout->addWidget(allRows_);
    rowsLayout->addWidget(selectedRows_);
    // As with the order buttons, watching one button of the exclusive pair catches both choices.
    connect(selectedRows_, &QRadioButton::toggled, this, [this](bool on) {
        if (!applying_) {
            state_.SelectedRows = on;
        }
    });
    layout->addWidget(rows, 6, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    layout->addWidget(buttons, 7, 0, 1, 2);
    // The size is frozen at the laid-out hint, so the dialog cannot be resized.
    setFixedSize(sizeHint());
    // Until this call every key list sits on its first item and no radio button is checked; Apply
    // copies the preselected state in.
    Apply();
    keys_[0]->setFocus();
}

void TfrmSort::Reset() {
    state_.Reset();
    Apply();
}

void TfrmSort::Apply() {
    // The rollback sets applying_ for the whole method and restores the old value on return, even
    // if the method leaves early.
    const QScopedValueRollback guard(applying_, true);
    for (size_t i = 0; i < 3; ++i) {
        keys_[i]->setCurrentIndex(state_.Key[i]);
        keys_[i]->setEnabled(state_.KeyEnabled[i]);
        ascending_[i]->setEnabled(state_.KeyEnabled[i]);
        descending_[i]->setEnabled(state_.KeyEnabled[i]);
        ascending_[i]->setChecked(state_.Ascending[i]);
        // Both buttons are set, because setChecked(false) on the checked button of an exclusive
        // group leaves it checked; checking the other one is what moves the choice.
        descending_[i]->setChecked(!state_.Ascending[i]);
        labels_[i]->setEnabled(state_.LabelEnabled[i]);
    }
    allRows_->setChecked(!state_.SelectedRows);
    selectedRows_->setChecked(state_.SelectedRows);
}

bool RunSortDialog(SheetModel& sheet, QWidget* parent) {
    TfrmSort dialog(sheet, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Cancel answers false without sorting; after OK the answer is whatever the sort command
    // returns.
    return RunSortCommand(sheet, dialog.State());
}

} // namespace qv
