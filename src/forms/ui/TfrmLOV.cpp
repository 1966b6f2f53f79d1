#include "forms/ui/TfrmLOV.h"

#include "ui/ScreenPlacement.h"
#include "ui/UserPrompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace qv {

TfrmLOV::TfrmLOV(UserPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts) {
    setWindowTitle(u"Select Value"_s);
    setMinimumSize(340, 280);

    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(u"txtFilter"_s);
    lstValues = new QListWidget(this);
    lstValues->setObjectName(u"lstValues"_s);
    lstValues->setSortingEnabled(true);
    lblValueLabel = new QLabel(u"Matching values"_s, this);
    lblValues = new QLabel(u"0"_s, this);
    lblValues->setObjectName(u"lblValues"_s);
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    // Enter in the filter is handled there; the buttons are no default.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Filter"_s, this), 0, 0);
    grid->addWidget(txtFilter, 0, 1, 1, 2);
    grid->addWidget(lstValues, 1, 0, 1, 3);
    grid->addWidget(lblValueLabel, 2, 0);
    grid->addWidget(lblValues, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(txtFilter, &QLineEdit::textChanged, this, &TfrmLOV::txtFilterChange);
    connect(txtFilter, &QLineEdit::returnPressed, this, &TfrmLOV::txtFilterReturn);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLOV::btnOKClick);
    connect(lstValues, &QListWidget::itemDoubleClicked, this, &TfrmLOV::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { value_.clear(); });
}

void TfrmLOV::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the screen, not over the window that asked for a value.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
    }
}

void TfrmLOV::SetValues(const QStringList& values) {
    values_ = values;
    lstValues->clear();
    lstValues->addItems(values);
    lblValues->setText(QString::number(lstValues->count()));
}

void TfrmLOV::txtFilterChange() {
    const QString filter = txtFilter->text();
    lstValues->clear();
    for (const QString& value : std::as_const(values_)) {
        if (value.contains(filter, Qt::CaseSensitive)) {
            lstValues->addItem(value);
        }
    }
    lblValues->setText(QString::number(lstValues->count()));
    if (lstValues->count() == 1) {
        lstValues->setCurrentRow(0);
    }
}

void TfrmLOV::txtFilterReturn() {
    if (lstValues->count() == 1) {
        lstValues->setCurrentRow(0);
        btnOKClick();
    }
}

void TfrmLOV::btnOKClick() {
    const QListWidgetItem* item = lstValues->currentItem();
    if (!item || !item->isSelected()) {
        prompts_.Tell(this, u"Please select a value"_s, windowTitle(), QMessageBox::Information);
        return;
    }
    value_ = item->text();
    accept();
}

} // namespace qv
