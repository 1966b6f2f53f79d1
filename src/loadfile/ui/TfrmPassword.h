#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace qv {

// "Enter Password": one masked box; Enter in the box acts as OK.
class TfrmPassword : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    QLineEdit* PasswordBox() const { return txtPassword_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }

private:
    QLineEdit* txtPassword_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// Shows the dialog modally; the entered text, or nothing when it was cancelled. The box is
// emptied before the dialog goes, so the text lives only in the answer.
std::optional<QString> AskPassword(QWidget* parent);

} // namespace qv
