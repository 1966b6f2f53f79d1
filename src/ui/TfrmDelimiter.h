#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qv {

// "Text Data": which delimiter the imported file uses. There is no way to cancel it.
class TfrmDelimiter : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDelimiter(QWidget* parent = nullptr);

    // Tab, ",", " ", ";" or the one character typed under Other (empty when none).
    QString Delimiter() const;
    QLineEdit* OtherBox() const { return txtOther_; }
    QRadioButton* Choice(int index) const; // Tab, Comma, Space, Semicolon, Other

    void reject() override {} // Esc does not close it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* choices_[5] = {};
    QLineEdit* txtOther_ = nullptr;
};

// Shows the dialog modally and answers its delimiter.
QString AskDelimiter(QWidget* parent);

} // namespace qv
