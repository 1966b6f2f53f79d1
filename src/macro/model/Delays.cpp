/*
 * Holds the pacing values of a load and converts them to and from the "name=value" lines of a load
 * file. The nine named values are typed fields; every other name is a command's extra delay,
 * stored as text so that a value that does not read as a number survives a round trip. Numbers use
 * the caller's locale but no group separators.
 */
#include "macro/model/Delays.h"

#include "core/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

QLocale PlainNumbers(QLocale locale) {
    // Writing omits group separators and reading refuses them, so in an English locale "1,000"
    // fails to read instead of becoming 1000.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

std::optional<double> ReadDecimal(QStringView text, const QLocale& locale) {
    bool ok = false;
    const double value = PlainNumbers(locale).toDouble(text.trimmed(), &ok);
    // Infinities and NaN are refused along with unparsable text.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString WriteDecimal(double value, const QLocale& locale) {
    // The 'f' format with shortest precision gives the fewest digits that read back to the same
    // double: 0.25 stays "0.25" and 10 is "10".
    return PlainNumbers(locale).toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> Delays::GetDelay(QStringView name, const QLocale& locale) const {
    const QString upper = UpperText(name);
    if (upper == u"DATA")
        return dataDelay;
    if (upper == u"CELL")
        return cellDelay;
    if (upper == u"WINDOW")
        return formDelay;
    // Millisecond fields answer in seconds: a keyHold of 50 gives 0.05.
    if (upper == u"KEY")
        return keyHold / 1000.0;
    if (upper == u"SYSTEM")
        return systemHold / 1000.0;
    if (upper == u"HOURGLASS")
        return hourGlass / 1000.0;
    if (upper == u"CWTIMEOUT")
        return double(cwTimeout);
    if (upper == u"BROWSERTIMEOUT")
        return double(browserTimeout);
    if (upper == u"FIELDTIMEOUT")
        return double(fieldTimeout);
    for (const CommandDelay& row : commandDelays) {
        if (UpperText(row.name) == upper) {
            return ReadDecimal(row.value, locale);
        }
    }
    // An unknown name answers 0 rather than nothing; only a command row whose text is no number
    // answers nothing.
    return 0.0;
}

void Delays::SetDelay(const QString& name, double value, const QLocale& locale) {
    // Cut to a whole number; values beyond the range of the setting are held at its ends.
    const auto whole = [value] {
        // For example 49.9 becomes 49 and -0.5 becomes 0; clamping before the cast keeps a huge
        // value from overflowing int.
        return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    };
    if (name == u"DataDelay") {
        dataDelay = value;
    } else if (name == u"CellDelay") {
        cellDelay = value;
    } else if (name == u"FormDelay") {
        formDelay = value;
    } else if (name == u"KeyHold") {
        keyHold = whole();
    } else if (name == u"SystemHold") {
        systemHold = whole();
    } else if (name == u"HourGlass") {
        hourGlass = whole();
    } else if (name == u"CWTimeout") {
        cwTimeout = whole();
    } else if (name == u"BrowserTimeout") {
        browserTimeout = whole();
    } else if (name == u"FieldTimeout") {
        fieldTimeout = whole();
    } else if (name != u"MenuCall") {
        const QString text = WriteDecimal(value, locale);
        for (CommandDelay& row : commandDelays) {
            if (row.name == name) {
                row.value = text;
                return;
            }
        }
        commandDelays.push_back({name, text});
    }
}

void Delays::SyncCommandDelays(const QStringList& commandNames) {
    for (const QString& name : commandNames) {
        if (name.isEmpty()) {
            continue;
        }
        // A name repeated in commandNames still gets one row, since the second finds the first
        // present.
        const bool present = std::any_of(commandDelays.begin(), commandDelays.end(),
                                         [&](const CommandDelay& row) { return row.name == name; });
        if (!present) {
            commandDelays.push_back({name, QStringLiteral("0")});
        }
    }
    // Kept rows hold their positions and new names follow them; rows whose name is not in the list
    // are erased.
    std::erase_if(commandDelays,
                  [&](const CommandDelay& row) { return !commandNames.contains(row.name); });
}

QStringList Delays::WriteLines(const QLocale& locale) const {
    QStringList lines{
        QStringLiteral("DataDelay=") + WriteDecimal(dataDelay, locale),
        QStringLiteral("CellDelay=") + WriteDecimal(cellDelay, locale),
        QStringLiteral("FormDelay=") + WriteDecimal(formDelay, locale),
        QStringLiteral("KeyHold=") + QString::number(keyHold),
        QStringLiteral("SystemHold=") + QString::number(systemHold),
        QStringLiteral("HourGlass=") + QString::number(hourGlass),
        QStringLiteral("CWTimeout=") + QString::number(cwTimeout),
        QStringLiteral("BrowserTimeout=") + QString::number(browserTimeout),
        QStringLiteral("FieldTimeout=") + QString::number(fieldTimeout),
    };
    for (const CommandDelay& row : commandDelays) {
        lines << row.name + u'=' + row.value;
    }
    return lines;
}

bool Delays::ReadLine(const QString& line, const QLocale& locale) {
    const qsizetype eq = line.indexOf(u'=');
    // A line without "=" is a name with an empty value.
    const QString name = eq < 0 ? line : line.left(eq);
    const QString raw = eq < 0 ? QString() : line.mid(eq + 1);
    const QString separator = locale.decimalPoint();
    QString normalised;
    for (const QChar c : raw) {
        // With "." as the locale's separator, "0,25" becomes "0.25", while "abc" becomes "..." and
        // fails to read.
        normalised += (c >= u'0' && c <= u'9') ? QString(c) : separator;
    }
    const std::optional<double> number = ReadDecimal(normalised, locale);
    static const QStringList kNamed{
        QStringLiteral("DataDelay"),    QStringLiteral("CellDelay"),
        QStringLiteral("FormDelay"),    QStringLiteral("KeyHold"),
        QStringLiteral("SystemHold"),   QStringLiteral("HourGlass"),
        QStringLiteral("CWTimeout"),    QStringLiteral("BrowserTimeout"),
        QStringLiteral("FieldTimeout"), QStringLiteral("MenuCall")};
    if (kNamed.contains(name)) {
        if (!number) {
            return false;
        }
        SetDelay(name, *number, locale);
        return true;
    }
    // A command value that reads as a number goes through SetDelay, so it is stored re-written in
    // shortest form with the locale's separator.
    if (number) {
        SetDelay(name, *number, locale);
        return true;
    }
    // A command's value that is no number: kept as written, the load reports it when used.
    for (CommandDelay& row : commandDelays) {
        if (row.name == name) {
            row.value = raw;
            return true;
        }
    }
    commandDelays.push_back({name, raw});
    return true;
}

} // namespace qv
