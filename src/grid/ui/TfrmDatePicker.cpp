/*
 * Builds a modal calendar dialog, and PickDate, which opens it on a cell's date and hands the
 * chosen date back as text. PickDate reads the cell text through the sheet locale and opens the
 * calendar on that date, or on today. If the dialog is accepted it returns the selected date,
 * written with the locale's month names. Any other result returns nothing.
 */
#include "grid/ui/TfrmDatePicker.h"

#include "grid/SheetLocale.h"
#include "grid/ValidationRule.h"
#include "ui/OkCancelButtons.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

TfrmDatePicker::TfrmDatePicker(QDate initial, QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmDatePicker"_s);
    setWindowTitle(u"Enter the date"_s);
    setModal(true);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(u"MonthCalendar"_s);
    calendar_->setSelectedDate(initial);
    const OkCancelButtons buttons = MakeOkCancelButtons(this);
    btnOK_ = buttons.ok;
    btnCancel_ = buttons.cancel;
    // Activating a date on the calendar, by double click or Enter, accepts the dialog at once, so
    // picking a date does not need OK.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons.row);
}

QDate TfrmDatePicker::SelectedDate() const {
    return calendar_->selectedDate();
}

std::optional<QString> PickDate(const QString& cellText, SheetLocale& locale, QWidget* parent) {
    QDate initial = QDate::currentDate();
    if (!cellText.isEmpty()) {
        QDate read;
        // A text that does not read as a date opens on today.
        if (locale.StringToDate(cellText, DataFormatCode::DayMonYear, &read) && read.isValid()) {
            initial = read;
        }
    }
    TfrmDatePicker dialog(initial, parent);
    // Cancel, Escape or closing the window all give a result other than Accepted, which is
    // reported as no date.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return locale.Locale().toString(dialog.SelectedDate(), u"dd-MMM-yyyy"_s);
}

} // namespace qv
