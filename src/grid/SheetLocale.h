#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace qv {

// The user's locale as the sheets use it: text comparison, case conversion, numbers and dates.
// One object is shared by the sheets of a window, because reading a DD-Mon-YYYY date switches the
// short date format for every later date reading and writing.
class SheetLocale {
public:
    explicit SheetLocale(const QLocale& locale = QLocale());

    const QLocale& Locale() const { return locale_; }

    // Case-sensitive comparison in the locale's collation (<0, 0, >0).
    int Compare(QStringView a, QStringView b) const;
    QCollatorSortKey SortKey(const QString& text) const { return collator_.sortKey(text); }

    QString ToUpper(const QString& text) const { return locale_.toUpper(text); }
    QString ToLower(const QString& text) const { return locale_.toLower(text); }

    // The first character of the locale's decimal separator.
    QChar DecimalSeparator() const;
    // Numbers as the user writes them (no group separators).
    std::optional<qlonglong> ToWhole(const QString& text) const;
    std::optional<double> ToDecimal(const QString& text) const;

    // Reads a date typed in the sheet. Format DataFormatCode::DayMonYear switches the short date
    // format to dd-MMM-yyyy with "-" for good. Month names (the locale's short names, any case)
    // may stand for the month number. `normalised` receives the date in the short date format.
    bool StringToDate(const QString& text, int format, QDate* date, QString* normalised = nullptr);

    // The current short date format (Qt notation) and its separator.
    QString ShortDateFormat() const { return shortDateFormat_; }
    QChar DateSeparator() const { return dateSeparator_; }

    // Two-digit years and dates without a year are read relative to this day.
    void SetToday(QDate today) { today_ = today; }

private:
    QDate Today() const { return today_.isValid() ? today_ : QDate::currentDate(); }
    bool ReadShortDate(QStringView text, QDate* date) const;

    QLocale locale_;
    QCollator collator_;
    QString shortDateFormat_;
    QChar dateSeparator_;
    QDate today_;
};

} // namespace qv
