#include "app/FileCommands.h"

#include "core/SecretStore.h"
#include "core/Settings.h"
#include "loadfile/LoadDump.h"
#include "loadfile/LoadFile.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace qv {

LoadDefaults ReadLoadDefaults(const AppPaths& paths, SecretStore& secrets) {
    LoadDefaults defaults;
    const auto user = OpenSettings(SettingsScope::User);
    const auto system = OpenSettings(SettingsScope::System);
    ReadOptionDefaults(defaults.options, *user, *system, secrets, u"Sans Serif"_s, u"9"_s);
    defaults.commands = ReadCommandsFile(paths.installationFileToRead(u"commands.dat"_s)).table;
    defaults.keys = CipherKeys::fromSettings(*user, *system);
    return defaults;
}

int DumpFileCommand(const QString& path, const LoadDefaults& defaults, QTextStream& out,
                    QTextStream& err) {
    LoadDocument load(defaults);
    const OpenOutcome opened = OpenLoadFile(load, path);
    if (!opened.opened) {
        err << opened.message.value_or(OpenFailedMessage()).text << '\n';
        return 1;
    }
    out << QString::fromUtf8(QJsonDocument(DumpLoad(load)).toJson(QJsonDocument::Indented));
    return 0;
}

int ConvertFileCommand(const QString& in, const QString& out, const LoadDefaults& defaults,
                       QTextStream& report, QTextStream& err) {
    LoadDocument load(defaults);
    const OpenOutcome opened = OpenLoadFile(load, in);
    if (!opened.opened) {
        err << opened.message.value_or(OpenFailedMessage()).text << '\n';
        return 1;
    }
    const SaveOutcome saved = SaveLoadFile(load, out, IsEncipheredFileName(out));
    if (!saved.saved) {
        err << saved.message.value_or(SaveFailedMessage()).text << '\n';
        return 2;
    }
    report << saved.path << '\n';
    return 0;
}

} // namespace qv
