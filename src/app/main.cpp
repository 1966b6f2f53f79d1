#include "app/CommandLine.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    const qv::CommandLineRec commandLine = qv::ParseCommandLine(app.arguments().mid(1));
    QTextStream out(stdout);
    switch (commandLine.action) {
    case qv::CommandLineRec::Action::Version:
        out << "Quorvane " << QUORVANE_VERSION << '\n';
        return 0;
    case qv::CommandLineRec::Action::Help:
        out << qv::UsageText();
        return 0;
    case qv::CommandLineRec::Action::Open:
        break;
    }

    qv::MigrateFormerVendorSettings();
    out << "Quorvane " << QUORVANE_VERSION << ": the main window is not part of this build yet.\n";
    return 0;
}
