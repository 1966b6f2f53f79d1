#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

// "Select Value": a filterable, sorted list from which the user picks one value.
class TfrmLOV : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLOV(QWidget* parent = nullptr);

    void SetValues(const QStringList& values);
    // The chosen value after OK; empty after Cancel.
    QString Value() const { return value_; }

    // Shows the reminder when OK is pressed without a choice (a message box unless replaced).
    std::function<void(const QString&)> showMessage;

    QLineEdit* txtFilter = nullptr;
    QListWidget* lstValues = nullptr;
    QLabel* lblValueLabel = nullptr;
    QLabel* lblValues = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void txtFilterChange();
    void txtFilterReturn();
    void btnOKClick();

    QStringList values_;
    QString value_;
};

} // namespace qv
