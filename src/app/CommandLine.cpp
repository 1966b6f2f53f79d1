#include "app/CommandLine.h"

#include <algorithm>

namespace qv {

namespace {

bool IsFlag(const QString& word) {
    return word == u"--no-script" || word == u"--no-focus-guard" || word == u"--skip-header";
}

bool TakesValue(const QString& word) {
    return word == u"--rows" || word == u"--log" || word == u"--answer" ||
           word == u"--script-timeout";
}

// A whole number of seconds, at least 1.
std::optional<int> ReadSeconds(const QString& text) {
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    return seconds;
}

// "FROM-TO" or "FROM-" (to the end), FROM at least 1 and not beyond TO.
bool ReadRows(const QString& text, CommandLineRec& rec) {
    const qsizetype dash = text.indexOf(u'-');
    if (dash <= 0) {
        return false;
    }
    const auto number = [](QStringView digits, int& out) {
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(),
                                             [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return false;
        }
        bool ok = false;
        out = digits.toInt(&ok);
        return ok;
    };
    const QStringView view(text);
    int first = 0;
    int last = 0;
    if (!number(view.first(dash), first) || first < 1) {
        return false;
    }
    const QStringView rest = view.sliced(dash + 1);
    if (!rest.isEmpty() && (!number(rest, last) || last < first)) {
        return false;
    }
    rec.firstRow = first;
    rec.lastRow = last;
    return true;
}

// Reads the option at `i` into `rec` and moves past it; false for a word that is no option or an
// option without its value.
bool ReadOption(const QStringList& words, qsizetype& i, CommandLineRec& rec) {
    const QString& word = words[i];
    if (IsFlag(word)) {
        rec.noScript = rec.noScript || word == u"--no-script";
        rec.noFocusGuard = rec.noFocusGuard || word == u"--no-focus-guard";
        rec.skipHeader = rec.skipHeader || word == u"--skip-header";
        ++i;
        return true;
    }
    if (!TakesValue(word) || i + 1 >= words.size()) {
        return false;
    }
    const QString& value = words[i + 1];
    if (word == u"--rows") {
        if (!ReadRows(value, rec)) {
            return false;
        }
    } else if (word == u"--answer") {
        if (value != u"yes" && value != u"no" && value != u"cancel") {
            return false;
        }
        rec.answer = value;
    } else if (word == u"--script-timeout") {
        rec.scriptTimeoutSeconds = ReadSeconds(value);
        if (!rec.scriptTimeoutSeconds) {
            return false;
        }
    } else if (value.isEmpty()) {
        return false;
    } else {
        rec.logFile = value;
    }
    i += 2;
    return true;
}

// The program's own run: [options] [-AUTO] [options] FILE WORDS [options].
CommandLineRec ParseRunCommandLine(const QStringList& words) {
    CommandLineRec rec;
    const auto invalid = [] {
        CommandLineRec bad;
        bad.action = CommandLineRec::Action::Invalid;
        return bad;
    };
    qsizetype i = 0;
    const auto readOptions = [&] {
        while (i < words.size() && (IsFlag(words[i]) || TakesValue(words[i]))) {
            if (!ReadOption(words, i, rec)) {
                return false;
            }
        }
        return true;
    };
    if (!readOptions()) {
        return invalid();
    }
    if (i < words.size() && words[i].compare(u"-AUTO", Qt::CaseInsensitive) == 0) {
        rec.automaticRun = true;
        ++i;
        if (!readOptions()) {
            return invalid();
        }
    }
    QString file;
    for (; i < words.size() && !IsFlag(words[i]) && !TakesValue(words[i]); ++i) {
        file += u' ' + words[i];
    }
    rec.file = file.trimmed();
    if (!readOptions() || i < words.size()) {
        return invalid();
    }
    // Rows, header and log only mean something to a load that runs by itself.
    if (!rec.automaticRun && (rec.firstRow > 0 || rec.skipHeader || !rec.logFile.isEmpty() ||
                              !rec.answer.isEmpty() || rec.scriptTimeoutSeconds)) {
        return invalid();
    }
    return rec;
}

} // namespace

CommandLineRec ParseCommandLine(const QStringList& given) {
    // The program's own run, unless the first word that is not an option asks for another action.
    const auto firstWord = std::find_if(given.cbegin(), given.cend(), [](const QString& word) {
        return word != u"--no-script" && word != u"--no-focus-guard";
    });
    const bool otherAction =
        firstWord != given.cend() &&
        (*firstWord == u"--version" || *firstWord == u"-v" || *firstWord == u"--help" ||
         *firstWord == u"-h" || *firstWord == u"/?" || *firstWord == u"--dump" ||
         *firstWord == u"--convert");
    if (!otherAction) {
        return ParseRunCommandLine(given);
    }
    CommandLineRec rec;
    QStringList arguments = given;
    rec.noScript = arguments.removeAll(QStringLiteral("--no-script")) > 0;
    rec.noFocusGuard = arguments.removeAll(QStringLiteral("--no-focus-guard")) > 0;
    const QString& first = arguments.first();
    if (first == u"--version" || first == u"-v") {
        rec.action = CommandLineRec::Action::Version;
        return rec;
    }
    if (first == u"--help" || first == u"-h" || first == u"/?") {
        rec.action = CommandLineRec::Action::Help;
        return rec;
    }
    if (first == u"--dump" || first == u"--convert") {
        const bool dump = first == u"--dump";
        QStringList files;
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& arg = arguments[i];
            const bool takesValue =
                arg == u"--first" || arg == u"--last" || arg == u"--click-field";
            if (!takesValue) {
                files << arg;
                continue;
            }
            if (i + 1 >= arguments.size()) {
                rec.action = CommandLineRec::Action::Invalid;
                return rec;
            }
            const QString& value = arguments[++i];
            if (arg == u"--click-field") {
                rec.clickFields << value;
                continue;
            }
            bool ok = false;
            const int number = value.toInt(&ok);
            if (!ok || number < 1) {
                rec.action = CommandLineRec::Action::Invalid;
                return rec;
            }
            (arg == u"--first" ? rec.firstValue : rec.lastValue) = number;
        }
        // The header answer comes whole: both positions, the last not before the first.
        const bool halfAnswer = rec.firstValue.has_value() != rec.lastValue.has_value() ||
                                (!rec.firstValue && !rec.clickFields.isEmpty()) ||
                                (rec.firstValue && *rec.lastValue < *rec.firstValue);
        if (files.size() != (dump ? 1 : 2) || halfAnswer) {
            rec.action = CommandLineRec::Action::Invalid;
            return rec;
        }
        rec.action = dump ? CommandLineRec::Action::Dump : CommandLineRec::Action::Convert;
        rec.file = files[0];
        rec.output = dump ? QString() : files[1];
        return rec;
    }
    return rec;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvane [-AUTO] [--no-script] [--no-focus-guard] [FILE]\n"
        "       quorvane -AUTO FILE [--rows FROM-TO] [--skip-header] [--log LOG.csv]\n"
        "                       [--answer yes|no|cancel] [--script-timeout SECONDS]\n"
        "Loads tabular data into other applications through their user interface.\n"
        "\n"
        "  FILE          the load file (.qvn, .qvnx) or forms recording (.frp) to open;\n"
        "                a path with blanks may be given unquoted\n"
        "  -AUTO FILE    open FILE, run the whole load without showing any window, and exit;\n"
        "                a PHP script in FILE runs with it\n"
        "  --no-script   do not start the PHP script that FILE carries (with -AUTO or in the\n"
        "                window, which otherwise asks once per file before starting it)\n"
        "  --no-focus-guard\n"
        "                with -AUTO: go on loading when another application takes the focus\n"
        "                (the option in Options & Preferences stops the load then)\n"
        "  --rows FROM-TO\n"
        "                with -AUTO: load the main sheet's rows FROM to TO only (FROM- loads\n"
        "                to the end); a stopped run prints the line that continues it\n"
        "  --skip-header with -AUTO: do not load the header sheet\n"
        "  --log LOG.csv with -AUTO: add a line per row to LOG.csv (sheet, row, result, time,\n"
        "                message), written as each row ends\n"
        "  --answer yes|no|cancel\n"
        "                with -AUTO: how the script's questions are answered (message boxes\n"
        "                that ask, input boxes, the scope); without it a question stops the\n"
        "                load, as nobody is there to answer it\n"
        "  --script-timeout SECONDS\n"
        "                with -AUTO: how long the script may stay silent while it handles\n"
        "                an event before the load stops (default: the setting\n"
        "                Script/AnswerTimeout, 60 seconds)\n"
        "                Options may stand before -AUTO or after FILE.\n"
        "  --dump FILE   print a JSON description of a load file or forms recording and exit\n"
        "  --convert IN OUT\n"
        "                open IN and save it as OUT (.qvn plain, .qvnx enciphered, .frp\n"
        "                forms playback file for a forms recording)\n"
        "  --first N --last M [--click-field KEY]...\n"
        "                with --dump or --convert of a recording that does not mark its\n"
        "                repeating section: N and M are the positions of the first and last\n"
        "                value of its first record (editable values counted from 1), each\n"
        "                KEY an item.block.form whose clicks are editable values\n"
        "  --version     print the version and exit\n"
        "  --help        print this text and exit\n"
        "\n"
        "Exit statuses of -AUTO:\n"
        "  0   the load completed\n"
        "  1   the load was stopped by the user (Esc) or by TERM, INT or HUP\n"
        "  2   the load stopped with an error (a missing window, another application took\n"
        "      the focus, no X display, a script that did not start, failed, did not\n"
        "      answer in time or asked a question)\n"
        "  3   the file could not be opened\n"
        "  4   the load's script refused the load (its reason is printed)\n"
        "Exit statuses of --dump and --convert: 0 done, 1 the file could not be opened,\n"
        "2 the output could not be written.\n"
        "Any command: 64 the command line was not understood.\n");
}

} // namespace qv
