#include "script/ui/EditorLaunch.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <array>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Editors that pass the file to an instance already running and return at once, with the
// option that makes them wait until the file is closed, and the options that already do.
struct WaitOption {
    std::initializer_list<const char16_t*> programs;
    const char16_t* option;
    std::initializer_list<const char16_t*> equivalents;
};

const std::array<WaitOption, 4> kWaitOptions{{
    {{u"code", u"code-insiders", u"code-oss", u"codium", u"vscodium", u"subl", u"sublime_text",
      u"atom", u"zed", u"cursor"},
     u"--wait",
     {u"--wait", u"-w"}},
    {{u"gvim", u"gview", u"mvim", u"evim"}, u"-f", {u"-f", u"--nofork"}},
    {{u"kate"}, u"--block", {u"--block", u"-b"}},
    {{u"gedit", u"gnome-text-editor"}, u"-s", {u"-s", u"--standalone"}},
}};

// Editors that draw in a terminal; the program has none, so they get one of their own.
constexpr std::array<const char16_t*, 22> kTerminalEditors{
    u"vi",   u"vim",   u"nvim", u"vim.basic", u"vim.tiny", u"view",     u"ex", u"nano",
    u"pico", u"micro", u"joe",  u"jed",       u"ne",       u"mcedit",   u"hx", u"helix",
    u"kak",  u"vis",   u"mg",   u"zile",      u"ed",       u"emacs-nox"};

bool IsOneOf(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* known : names) {
        if (name == QStringView(known)) {
            return true;
        }
    }
    return false;
}

bool NeedsTerminal(const QString& name, const QStringList& arguments) {
    for (const char16_t* known : kTerminalEditors) {
        if (name == QStringView(known)) {
            return true;
        }
    }
    // Emacs draws in the terminal only when told to.
    return name == u"emacs" && (arguments.contains(u"-nw"_s) || arguments.contains(u"-t"_s) ||
                                arguments.contains(u"--no-window-system"_s));
}

QString Find(const QString& program) {
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// A command line split as a shell would split it, without running one: blanks separate words,
// single quotes keep everything, double quotes keep all but a backslash before " \ $ `, and a
// backslash outside quotes keeps the next character. Nothing is expanded.
QStringList SplitCommandLine(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote == u'\'') {
            if (c == u'\'') {
                quote = QChar();
            } else {
                word += c;
            }
        } else if (quote == u'"') {
            if (c == u'"') {
                quote = QChar();
            } else if (c == u'\\' && i + 1 < line.size() &&
                       QStringView(u"\"\\$`").contains(line[i + 1])) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
        } else {
            inWord = true;
            if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'\\' && i + 1 < line.size()) {
                word += line[++i];
            } else {
                word += c;
            }
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

} // namespace

QStringList EditorLaunch::ChosenCommand(const QString& setting,
                                        const std::function<QStringList()>& desktopDefault) {
    for (const QString& line :
         {setting, qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR")}) {
        if (!line.trimmed().isEmpty()) {
            return SplitCommandLine(line);
        }
    }
    return desktopDefault ? desktopDefault() : QStringList();
}

QString EditorLaunch::NotFoundMessage(const QString& name) {
    return u"Unable to find "_s + name + u" executable!"_s;
}

std::optional<EditorLaunch> EditorLaunch::ForCommand(const QStringList& command,
                                                     const QString& file, QString* problem) {
    const auto fail = [problem](const QString& text) -> std::optional<EditorLaunch> {
        if (problem) {
            *problem = text;
        }
        return std::nullopt;
    };
    if (command.isEmpty() || command.first().isEmpty()) {
        return fail(NotFoundMessage(u"a text editor"_s));
    }
    const QString name = QFileInfo(command.first()).fileName();
    const QString program = Find(command.first());
    if (program.isEmpty()) {
        return fail(NotFoundMessage(name));
    }
    QStringList arguments = command.mid(1);
    for (const WaitOption& wait : kWaitOptions) {
        if (!IsOneOf(name, wait.programs)) {
            continue;
        }
        const bool present = std::any_of(arguments.begin(), arguments.end(), [&](const QString& a) {
            return IsOneOf(a, wait.equivalents);
        });
        if (!present) {
            arguments.prepend(QString::fromUtf16(wait.option));
        }
    }
    bool placed = false;
    for (QString& argument : arguments) {
        if (argument.contains(u"%f")) {
            argument.replace(u"%f"_s, file);
            placed = true;
        }
    }
    if (!placed) {
        arguments << file;
    }
    EditorLaunch launch{program, arguments, name};
    if (NeedsTerminal(name, arguments)) {
        const QString terminal = Find(u"x-terminal-emulator"_s);
        if (terminal.isEmpty()) {
            return fail(NotFoundMessage(u"x-terminal-emulator"_s));
        }
        launch.arguments = QStringList{u"-e"_s, program} + arguments;
        launch.program = terminal;
    }
    return launch;
}

} // namespace qv
