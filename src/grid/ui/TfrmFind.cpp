/*
 * Lays out a non-modal dialog for finding or for replacing, whose buttons only raise signals. The
 * owner does the search and reads the texts and options back through the getters. The Replace kind
 * adds a replacement box and the Replace and Replace All buttons but has no direction group. In
 * that kind up_ and down_ stay null; in the Find kind replaceText_ stays null, and the getters
 * allow for both. Every way of closing ends in done, which emits Closed.
 */
#include "grid/ui/TfrmFind.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

TfrmFind::TfrmFind(Kind kind, QWidget* parent) : QDialog(parent) {
    setObjectName(kind == Kind::Find ? QStringLiteral("FindDialog")
                                     : QStringLiteral("ReplaceDialog"));
    setWindowTitle(kind == Kind::Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    findText_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Fi&nd what:"), findText_);
    if (kind == Kind::Replace) {
        replaceText_ = new QLineEdit(this);
        form->addRow(QStringLiteral("Re&place with:"), replaceText_);
    }
    left->addLayout(form);
    wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    left->addWidget(wholeWord_);
    left->addWidget(matchCase_);
    if (kind == Kind::Find) {
        auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
        auto* directionLayout = new QHBoxLayout(direction);
        up_ = new QRadioButton(QStringLiteral("&Up"), direction);
        down_ = new QRadioButton(QStringLiteral("&Down"), direction);
        down_->setChecked(true);
        directionLayout->addWidget(up_);
        directionLayout->addWidget(down_);
        left->addWidget(direction);
    }
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    auto* findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    // As the default button, Find Next is what Enter in either text box triggers.
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    connect(findNext, &QPushButton::clicked, this, &TfrmFind::FindNext);
    if (kind == Kind::Replace) {
        auto* replace = new QPushButton(QStringLiteral("&Replace"), this);
        auto* replaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
        buttons->addWidget(replace);
        buttons->addWidget(replaceAll);
        connect(replace, &QPushButton::clicked, this, &TfrmFind::Replace);
        connect(replaceAll, &QPushButton::clicked, this, &TfrmFind::ReplaceAll);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
}

QString TfrmFind::FindText() const {
    return findText_->text();
}

QString TfrmFind::ReplaceText() const {
    // The Find kind has no replacement box, so it answers an empty string.
    return replaceText_ ? replaceText_->text() : QString();
}

bool TfrmFind::WholeWord() const {
    return wholeWord_->isChecked();
}

bool TfrmFind::MatchCase() const {
    return matchCase_->isChecked();
}

bool TfrmFind::Down() const {
    // Without a direction group (the Replace kind) the search always goes down; in the Find kind
    // only a checked Up button means upward.
    return !up_ || !up_->isChecked();
}

// Cancel, Escape and the window's close button all reach done through reject, so the owner hears
// Closed once per close, after the base class has hidden the dialog.
void TfrmFind::done(int result) {
    QDialog::done(result);
    emit Closed();
}

} // namespace qv
