#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

// How the user's editor is started on the script's edit file: the program and its arguments,
// never a shell command line.
struct EditorLaunch {
    QString program;
    QStringList arguments;
    // What the user knows the editor as ("gedit", "code"), for the notices.
    QString name;

    // The user's editor: the command line `setting` (the program's own setting), else $VISUAL,
    // else $EDITOR, else `desktopDefault()` (the desktop's default text editor, a list with
    // "%f" for the file). Empty when there is none. Command lines are split into words as a
    // shell splits them (quotes, backslashes), but no shell runs and nothing is expanded.
    static QStringList ChosenCommand(const QString& setting,
                                     const std::function<QStringList()>& desktopDefault);

    // The launch of `command` on `file`: "%f" in an argument stands for the file, which is
    // appended when no argument has it. Editors known to hand the file to a running instance and
    // return at once get their wait option (VS Code-style --wait, gvim -f, kate --block,
    // gedit -s); editors that need a terminal run inside x-terminal-emulator. Nothing when the
    // program is not found; `problem` then holds the message to show.
    static std::optional<EditorLaunch> ForCommand(const QStringList& command, const QString& file,
                                                  QString* problem = nullptr);

    // "Unable to find <name> executable!"
    static QString NotFoundMessage(const QString& name);
};

} // namespace qv
