#include "app/CommandLine.h"

namespace qv {

CommandLineRec ParseCommandLine(const QStringList& given) {
    CommandLineRec rec;
    // Wherever it stands, --no-script is an option, never a part of a file name.
    QStringList arguments = given;
    rec.noScript = arguments.removeAll(QStringLiteral("--no-script")) > 0;
    rec.noFocusGuard = arguments.removeAll(QStringLiteral("--no-focus-guard")) > 0;
    if (arguments.isEmpty()) {
        return rec;
    }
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
    rec.automaticRun = first.compare(u"-AUTO", Qt::CaseInsensitive) == 0;
    QString file;
    for (qsizetype i = rec.automaticRun ? 1 : 0; i < arguments.size(); ++i) {
        file += u' ' + arguments[i];
    }
    rec.file = file.trimmed();
    return rec;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvane [-AUTO] [--no-script] [--no-focus-guard] [FILE]\n"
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
        "  --help        print this text and exit\n");
}

} // namespace qv
