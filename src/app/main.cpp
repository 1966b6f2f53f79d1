#include "app/CommandLine.h"
#include "app/FileCommands.h"
#include "core/SecretStore.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    const qv::CommandLineRec commandLine = qv::ParseCommandLine(app.arguments().mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (commandLine.action) {
    case qv::CommandLineRec::Action::Version:
        out << "Quorvane " << QUORVANE_VERSION << '\n';
        return 0;
    case qv::CommandLineRec::Action::Help:
        out << qv::UsageText();
        return 0;
    case qv::CommandLineRec::Action::Invalid:
        err << qv::UsageText();
        return 64;
    case qv::CommandLineRec::Action::Dump:
    case qv::CommandLineRec::Action::Convert: {
        qv::MigrateFormerVendorSettings();
        // File commands never need the legacy login password: no keychain is asked.
        qv::SessionSecretStore secrets;
        const qv::LoadDefaults defaults =
            qv::ReadLoadDefaults(qv::AppPaths::forRunningProgram(), secrets);
        const qv::FormsCommandOptions forms =
            qv::FormsOptionsFromCommandLine(commandLine, qv::AppPaths::forRunningProgram());
        return commandLine.action == qv::CommandLineRec::Action::Dump
                   ? qv::DumpFileCommand(commandLine.file, defaults, out, err, forms)
                   : qv::ConvertFileCommand(commandLine.file, commandLine.output, defaults, out,
                                            err, forms);
    }
    case qv::CommandLineRec::Action::Open:
        break;
    }

    qv::MigrateFormerVendorSettings();
    out << "Quorvane " << QUORVANE_VERSION << ": the main window is not part of this build yet.\n";
    return 0;
}
