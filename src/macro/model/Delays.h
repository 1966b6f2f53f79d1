#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv {

// The pacing of a macro load: nine named values and an extra delay per user command.
class Delays {
public:
    // An extra delay of a command, in seconds, kept as the text the user typed.
    struct CommandDelay {
        QString name;
        QString value;
        friend bool operator==(const CommandDelay&, const CommandDelay&) = default;
    };

    double dataDelay = 0;    // "DataDelay", seconds: after each pasted or browser-set data cell
    double cellDelay = 0.2;  // "CellDelay", seconds: after each cell that is not empty
    double formDelay = 0.25; // "FormDelay", seconds: after a window is activated, after a prompt
    int keyHold = 50;        // "KeyHold", ms: how long a key is held; the pause after a click
    int systemHold = 50;     // "SystemHold", ms: how long Shift, Ctrl, Alt, Caps Lock are held
    int hourGlass = 250;     // "HourGlass", ms: extra wait after the hourglass goes away
    int cwTimeout = 10;      // "CWTimeout", s: longest search for a window
    int browserTimeout = 10; // "BrowserTimeout", s: longest wait for the browser
    int fieldTimeout = 10;   // "FieldTimeout", s: longest search for a browser field
    std::vector<CommandDelay> commandDelays;

    // Seconds for a lookup name (DATA, CELL, WINDOW, KEY, SYSTEM, HOURGLASS, CWTIMEOUT,
    // BROWSERTIMEOUT, FIELDTIMEOUT, any case) or a command's extra delay (the first row whose
    // name matches without regard to case; 0 when none). Nothing when the command's value is not
    // a number: the load must not go on with a guessed delay.
    std::optional<double> GetDelay(QStringView name, const QLocale& locale = QLocale()) const;

    // Sets a value by its file name (exact case). The millisecond and time-out values are cut to
    // whole numbers; "MenuCall" is ignored; any other name is a command's extra delay, its row
    // added when missing.
    void SetDelay(const QString& name, double value, const QLocale& locale = QLocale());

    // One row per command name, in the order of the names, each new one at 0; rows of names that
    // are no command any more go.
    void SyncCommandDelays(const QStringList& commandNames);

    // The lines of a load file's delays section (between its markers): the nine values, decimal
    // ones with the locale's decimal separator, then one "name=value" line per command.
    QStringList WriteLines(const QLocale& locale = QLocale()) const;

    // Reads one such line: the name before the first "=", the value after it with every
    // character that is not a digit taken as the decimal separator. False when a value that
    // must be a number is not one (the open fails). A command's value that does not read as a
    // number is kept as written, so that every file we write reads back.
    bool ReadLine(const QString& line, const QLocale& locale = QLocale());

    friend bool operator==(const Delays&, const Delays&) = default;
};

// Reads a decimal number written with `locale`'s decimal separator.
std::optional<double> ReadDecimal(QStringView text, const QLocale& locale);

// A decimal number in its shortest exact form, never in exponent notation, with the locale's
// decimal separator and no group separators.
QString WriteDecimal(double value, const QLocale& locale);

} // namespace qv
