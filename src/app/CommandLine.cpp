#include "app/CommandLine.h"

namespace qv {

CommandLineRec ParseCommandLine(const QStringList& arguments) {
    CommandLineRec rec;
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
        if (arguments.size() != (dump ? 2 : 3)) {
            rec.action = CommandLineRec::Action::Invalid;
            return rec;
        }
        rec.action = dump ? CommandLineRec::Action::Dump : CommandLineRec::Action::Convert;
        rec.file = arguments[1];
        rec.output = dump ? QString() : arguments[2];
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
        "Usage: quorvane [-AUTO] [FILE]\n"
        "Loads tabular data into other applications through their user interface.\n"
        "\n"
        "  FILE          the load file (.qvn, .qvnx) or forms recording (.frp) to open;\n"
        "                a path with blanks may be given unquoted\n"
        "  -AUTO FILE    open FILE, run the whole load without showing any window, and exit\n"
        "  --dump FILE   print a JSON description of a load file and exit\n"
        "  --convert IN OUT\n"
        "                open IN and save it as OUT (.qvn plain, .qvnx enciphered)\n"
        "  --version     print the version and exit\n"
        "  --help        print this text and exit\n");
}

} // namespace qv
