#include "loadfile/ui/TfrmPassword.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

TfrmPassword::TfrmPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmPassword"_s);
    setWindowTitle(u"Enter Password"_s);
    setModal(true);

    auto* label = new QLabel(u"Please confirm your password:"_s, this);
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName(u"txtPassword"_s);
    txtPassword_->setEchoMode(QLineEdit::Password);
    // The platform's input methods and clipboard history get nothing from the box.
    txtPassword_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhHiddenText);
    label->setBuddy(txtPassword_);

    btnOK_ = new QPushButton(u"OK"_s, this);
    btnOK_->setObjectName(u"btnOK"_s);
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(u"Cancel"_s, this);
    btnCancel_->setObjectName(u"btnCancel"_s);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtPassword_, &QLineEdit::returnPressed, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtPassword_);
    layout->addLayout(buttons);
    txtPassword_->setFocus();
}

std::optional<QString> AskPassword(QWidget* parent) {
    TfrmPassword dialog(parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    QString entered = dialog.PasswordBox()->text();
    dialog.PasswordBox()->clear();
    if (!ok) {
        return std::nullopt;
    }
    return entered;
}

} // namespace qv
