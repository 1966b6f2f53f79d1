#include "loadfile/ui/TfrmPassword.h"

#include "ui/OkCancelButtons.h"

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

    const OkCancelButtons buttons = MakeOkCancelButtons(this);
    btnOK_ = buttons.ok;
    btnCancel_ = buttons.cancel;
    connect(txtPassword_, &QLineEdit::returnPressed, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtPassword_);
    layout->addLayout(buttons.row);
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
