#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class QCalendarWidget;
class QPushButton;

namespace qv {

class SheetLocale;

// "Enter the date": a month calendar with OK and Cancel.
class TfrmDatePicker : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDatePicker(QDate initial, QWidget* parent = nullptr);

    QDate SelectedDate() const;
    QCalendarWidget* Calendar() const { return calendar_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }

private:
    QCalendarWidget* calendar_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// Asks for a date bound of a date column: the calendar opens on the date `cellText` holds (read
// as the column's DD-Mon-YYYY dates are read), else on today. On OK the chosen date written
// "dd-MMM-yyyy" with the sheet's month names; nothing on Cancel.
std::optional<QString> PickDate(const QString& cellText, SheetLocale& locale, QWidget* parent);

} // namespace qv
