/*
 * Wraps a QLocale and a QCollator set up once in the constructor: numbers are parsed with group
 * separators rejected, text compares case-sensitively with empty text first, and the short date
 * format and its separator are cached. StringToDate upper-cases the input, swaps the first locale
 * short month name it finds for the month number, and hands the result to ReadShortDate.
 * ReadShortDate splits the text on the cached separator and assigns day, month and year by the
 * format's first d, m or y letter. The DayMonYear format overwrites the cached format and
 * separator, so every later read and normalised output uses dd-MMM-yyyy.
 */
#include "grid/SheetLocale.h"

#include "core/TextHelpers.h"
#include "grid/ValidationRule.h"

namespace qv {

namespace {

// Returns the first character that is neither a letter nor a quote, so "dd.MM.yyyy" gives '.'; a
// format made only of letters falls back to '/'.
QChar SeparatorOf(const QString& format) {
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'') {
            return c;
        }
    }
    return u'/';
}

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// Only the first d, m or y in the format, in any case, decides the order: "yyyy-MM-dd" gives
// YearMonthDay. A format with none of them counts as MonthDayYear.
DateOrder OrderOf(const QString& format) {
    for (const QChar c : format) {
        const QChar l = c.toLower();
        if (l == u'd') {
            return DateOrder::DayMonthYear;
        }
        if (l == u'm') {
            return DateOrder::MonthDayYear;
        }
        if (l == u'y') {
            return DateOrder::YearMonthDay;
        }
    }
    return DateOrder::MonthDayYear;
}

} // namespace

SheetLocale::SheetLocale(const QLocale& locale) : locale_(locale), collator_(locale) {
    // With group separators rejected, ToWhole and ToDecimal fail on text such as "1,234" in an
    // English locale instead of reading 1234.
    locale_.setNumberOptions(QLocale::RejectGroupSeparator);
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    shortDateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
    dateSeparator_ = SeparatorOf(shortDateFormat_);
}

int SheetLocale::Compare(QStringView a, QStringView b) const {
    // An empty text sorts before any other, whatever the collation ignores.
    if (a.isEmpty() || b.isEmpty()) {
        // Worked cases: a empty and b "x" gives 0 - 1 = -1; both empty gives 0, so empty texts
        // compare equal.
        return int(!a.isEmpty()) - int(!b.isEmpty());
    }
    return collator_.compare(a, b);
}

QChar SheetLocale::DecimalSeparator() const {
    const QString separator = locale_.decimalPoint();
    return separator.isEmpty() ? QChar(u'.') : separator.front();
}

std::optional<qlonglong> SheetLocale::ToWhole(const QString& text) const {
    bool ok = false;
    const qlonglong value = locale_.toLongLong(text, &ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

std::optional<double> SheetLocale::ToDecimal(const QString& text) const {
    bool ok = false;
    const double value = locale_.toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool SheetLocale::StringToDate(const QString& text, int format, QDate* date, QString* normalised) {
    if (text.isEmpty()) {
        return false;
    }
    // The switch happens before the text is checked, so even a text that turns out not to be a
    // date changes the format for good.
    if (format == DataFormatCode::DayMonYear) {
        shortDateFormat_ = QStringLiteral("dd-MMM-yyyy");
        dateSeparator_ = u'-';
    }
    QString work = UpperText(text);
    // Months are tried from 1 to 12 and only the first name found is replaced, so "5-MAR-2024"
    // becomes "5-3-2024" before the numbers are read.
    for (int month = 1; month <= 12; ++month) {
        const QString name = UpperText(locale_.monthName(month, QLocale::ShortFormat));
        if (name.isEmpty()) {
            continue;
        }
        const qsizetype at = work.indexOf(name);
        if (at >= 0) {
            work.replace(at, name.size(), QString::number(month));
            break;
        }
    }
    QDate read;
    if (!ReadShortDate(work, &read)) {
        return false;
    }
    if (date) {
        *date = read;
    }
    // The output uses the current short date format. After a DayMonYear read of "5-3-2024" in an
    // English locale it is "05-Mar-2024".
    if (normalised) {
        *normalised = locale_.toString(read, shortDateFormat_);
    }
    return true;
}

// Reads two or three numbers separated by the date separator, in the order of the short date
// format; blanks around the numbers are allowed, anything else is not a date.
bool SheetLocale::ReadShortDate(QStringView text, QDate* date) const {
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && text[pos] == u' ') {
            ++pos;
        }
    };
    while (true) {
        skipBlanks();
        // The second test rejects digits outside ASCII 0 to 9, which isDigit would accept but the
        // loop below could not read.
        if (count == 3 || pos >= n || !text[pos].isDigit() || text[pos].unicode() > u'9') {
            break;
        }
        qlonglong value = 0;
        int length = 0;
        while (pos < n && text[pos] >= u'0' && text[pos] <= u'9') {
            value = value * 10 + (text[pos].unicode() - u'0');
            // A number of six digits or more fails the whole text rather than being cut short.
            if (value > 99999) {
                return false;
            }
            ++length;
            ++pos;
        }
        numbers[count] = int(value);
        digits[count] = length;
        ++count;
        skipBlanks();
        // A separator is only taken while fewer than three numbers have been read. A separator
        // after the third number is left unread, and the end check below then fails.
        if (pos < n && text[pos] == dateSeparator_ && count < 3) {
            ++pos;
            continue;
        }
        break;
    }
    skipBlanks();
    // Anything but blanks after the numbers, or a single number alone, means the text is not a
    // date.
    if (pos != n || count < 2) {
        return false;
    }
    const DateOrder order = OrderOf(shortDateFormat_);
    int day = 0;
    int month = 0;
    // With only two numbers the year comes from Today(), and yearDigits stays 4, so the two-digit
    // rule below does not touch it.
    int year = Today().year();
    int yearDigits = 4;
    if (count == 3) {
        switch (order) {
        case DateOrder::DayMonthYear:
            day = numbers[0], month = numbers[1], year = numbers[2], yearDigits = digits[2];
            break;
        case DateOrder::MonthDayYear:
            month = numbers[0], day = numbers[1], year = numbers[2], yearDigits = digits[2];
            break;
        case DateOrder::YearMonthDay:
            year = numbers[0], month = numbers[1], day = numbers[2], yearDigits = digits[0];
            break;
        }
    } else if (order == DateOrder::DayMonthYear) {
        day = numbers[0], month = numbers[1];
    } else {
        month = numbers[0], day = numbers[1];
    }
    // Worked case with today in 2024: centuryBase is 1974, so "05" gives 5 + 1900 = 1905, which is
    // below 1974 and becomes 2005, while "80" gives 1980. Years typed with three or more digits,
    // such as "0005", are taken as they stand.
    if (yearDigits <= 2 && year < 100) {
        // Two-digit years fall within fifty years before today and forty-nine after.
        const int centuryBase = Today().year() - 50;
        year += centuryBase / 100 * 100;
        if (year < centuryBase) {
            year += 100;
        }
    }
    if (year < 1 || year > 9999) {
        return false;
    }
    // QDate rejects impossible days, such as 31 in April or 29 February outside leap years.
    const QDate read(year, month, day);
    if (!read.isValid()) {
        return false;
    }
    *date = read;
    return true;
}

} // namespace qv
