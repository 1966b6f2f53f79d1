#pragma once

#include "loadfile/Protection.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class UserPrompts;

// "Protect Load": the password that guards the dialog and the permission list of the load. The
// list and the box show the load's protection each time the dialog is shown; OK stores them
// (asking to confirm a new password first), Cancel stores nothing.
class TfrmProtect : public QDialog {
    Q_OBJECT

public:
    // `protection` belongs to the load and outlives the dialog; `prompts` shows the dialog's own
    // messages ("The passwords do not match.", "Incorrect password.").
    TfrmProtect(ProtectionRec& protection, UserPrompts& prompts, QWidget* parent = nullptr);

    // A new load: no password, every permission allowed, "Tick / untick all" ticked.
    void ResetProtection();
    // An opened load keeps the protection it was read with; only the box is ticked again.
    void ResetChangeAll();

    // The list row of a flag (1 to 44), and the flag of a row (0 for the section lines).
    static int RowOfFlag(int flag);
    static int FlagOfRow(int row);

    QLineEdit* PasswordBox() const { return txtPassword_; }
    QListWidget* PermissionList() const { return lstProtection_; }
    QCheckBox* ChangeAllBox() const { return chkChangeAll_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }
    UserPrompts& Prompts() const { return prompts_; }
    const ProtectionRec& Protection() const { return protection_; }

signals:
    // OK stored the password and the permissions; they are to be applied to the window.
    void protectionApplied();

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowProtection();
    void TickAll(bool ticked);

    ProtectionRec& protection_;
    UserPrompts& prompts_;
    bool changeAllShown_ = true;

    QLineEdit* txtPassword_ = nullptr;
    QListWidget* lstProtection_ = nullptr;
    QCheckBox* chkChangeAll_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// Tools > Protect Load: when the load has a password it is asked for first (a wrong one is told
// "Incorrect password." and ends the command); then the permission dialog is shown modally.
// Answers whether it was closed with OK, which changes the load.
bool ProtectLoad(TfrmProtect& dialog);

} // namespace qv
