#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// What the program was asked to do on its command line.
struct CommandLineRec {
    enum class Action { Open, Version, Help, Dump, Convert, Invalid };
    Action action = Action::Open;
    bool automaticRun = false; // first argument "-AUTO", any case
    // --no-script: the script a load file carries is not started when the file is opened (in
    // the window or an automatic run).
    bool noScript = false;
    // --no-focus-guard: this run goes on when another application takes the focus, whatever
    // the user's setting says.
    bool noFocusGuard = false;
    // -AUTO only. --rows FROM-TO: the main sheet's rows FROM to TO (0: to its end) instead of
    // all of them; --skip-header: the header sheet is not loaded; --log: the row log's file.
    int firstRow = 0;
    int lastRow = 0;
    bool skipHeader = false;
    QString logFile;
    // -AUTO only. --answer yes|no|cancel: how the script's questions are answered (without it a
    // question stops the load); --script-timeout SECONDS: how long the script may stay silent
    // while it handles an event (the setting's time when not given).
    QString answer;
    std::optional<int> scriptTimeoutSeconds;
    QString file;   // the words of the file name joined by blanks, trimmed
    QString output; // --convert: the file to write
    // --dump, --convert: the answer to a forms recording's header question. --first and --last
    // give the positions of the first and last value of the first repeating record, counted
    // over the recording's editable values from 1; each --click-field an item.block.form whose
    // clicks are editable values.
    std::optional<int> firstValue;
    std::optional<int> lastValue;
    QStringList clickFields;
};

// `arguments` without the program name. A path with blanks opens even when it was not quoted,
// because the words of the file name are joined again: they end at the first word that is
// exactly the name of an option. Options stand before -AUTO or the file, or after the file.
CommandLineRec ParseCommandLine(const QStringList& arguments);

QString UsageText();

} // namespace qv
