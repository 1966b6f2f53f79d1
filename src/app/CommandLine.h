#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// What the program was asked to do on its command line.
struct CommandLineRec {
    enum class Action { Open, Version, Help, Dump, Convert, Invalid };
    Action action = Action::Open;
    bool automaticRun = false; // first argument "-AUTO", any case
    QString file;              // the remaining arguments joined by blanks, trimmed
    QString output;            // --convert: the file to write
};

// `arguments` without the program name. A path with blanks opens even when it was not quoted,
// because the arguments are joined again.
CommandLineRec ParseCommandLine(const QStringList& arguments);

QString UsageText();

} // namespace qv
