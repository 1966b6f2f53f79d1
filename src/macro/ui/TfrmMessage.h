#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv {

// The prompt of a PROMPT( cell: the text and "Continue Load". Enter, Esc and the button all
// close it.
class TfrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessage(const QString& text, QWidget* parent = nullptr);

    QLabel* lblMessage() const { return lblMessage_; }
    QPushButton* btnContinue() const { return btnContinue_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblMessage_ = nullptr;
    QPushButton* btnContinue_ = nullptr;
};

} // namespace qv
