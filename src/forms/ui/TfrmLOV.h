#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class UserPrompts;

// "Select Value": a filterable, sorted list from which the user picks one value.
class TfrmLOV : public QDialog {
    Q_OBJECT

public:
    // `prompts` shows the reminder when OK is pressed without a choice.
    explicit TfrmLOV(UserPrompts& prompts, QWidget* parent = nullptr);

    void SetValues(const QStringList& values);
    // The chosen value after OK; empty after Cancel.
    QString Value() const { return value_; }

    QLineEdit* txtFilter = nullptr;
    QListWidget* lstValues = nullptr;
    QLabel* lblValueLabel = nullptr;
    QLabel* lblValues = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void txtFilterChange();
    void txtFilterReturn();
    void btnOKClick();

    UserPrompts& prompts_;
    QStringList values_;
    QString value_;
};

} // namespace qv
