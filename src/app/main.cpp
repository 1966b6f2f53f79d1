#include "app/AutomaticRun.h"
#include "app/CommandLine.h"
#include "app/FileCommands.h"
#include "app/StartLoadCommand.h"
#include "app/TfrmQuorvane.h"
#include "app/TfrmSplash.h"
#include "browser/CdpBrowser.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "platform/SystemDesktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

QStringList ArgumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// The main window and its message loop.
int RunWindow(int argc, char* argv[], const qv::CommandLineRec& commandLine) {
    QApplication app(argc, argv);
    qv::MigrateFormerVendorSettings();
    // An installed program's file types come with its package; a build tree registers its own.
    if (!qv::AppPaths::forRunningProgram().isInstalled()) {
        qv::RegisterSystemFileTypes(QCoreApplication::applicationFilePath());
    }
    const std::unique_ptr<qv::SecretStore> secrets = qv::OpenSystemSecretStore();
    qv::LoadDefaults defaults = qv::ReadLoadDefaults(qv::AppPaths::forRunningProgram(), *secrets);
    std::unique_ptr<qv::TfrmSplash> splash;
    if (defaults.options.showFlash) {
        const auto settings = qv::OpenSettings(qv::SettingsScope::User);
        splash = std::make_unique<qv::TfrmSplash>(qv::TfrmSplash::ReadLatestVersion(*settings));
        splash->ShowFading();
    }
    qv::TfrmQuorvane window(std::move(defaults), nullptr, nullptr, secrets.get());
    window.SetAutomaticScriptStart(!commandLine.noScript);
    // Loads type into the windows of the display the program runs on.
    qv::Desktop* loadDesktop = nullptr;
    if (std::optional<qv::LoadDesktopRec> desktop = qv::OpenSystemDesktop()) {
        loadDesktop = desktop->desktop.get();
        window.SetLoadDesktop(std::move(*desktop));
    }
    window.SetBrowserDriver(qv::CdpBrowser::ForThisUser(
        loadDesktop, [&window](const QString& line) { window.WriteDebugLog(line); }));
    window.show();
    // The start-up actions wait until the splash has been seen.
    QTimer startUp;
    startUp.setInterval(1);
    QObject::connect(&startUp, &QTimer::timeout, &window, [&] {
        if (splash && !splash->Done()) {
            return;
        }
        startUp.stop();
        if (splash) {
            splash->FadeOutAndClose();
        }
        window.StartUp(commandLine.file);
    });
    startUp.start();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // Loads type into the windows of an X display: in a Wayland session the program runs
    // through XWayland, where it can see and reach the X applications, unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // File commands run without a display; only the window needs a GUI application.
    const qv::CommandLineRec commandLine = qv::ParseCommandLine(ArgumentsOf(argc, argv));
    std::unique_ptr<QCoreApplication> core;
    if (commandLine.action != qv::CommandLineRec::Action::Open) {
        core = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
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

    if (commandLine.automaticRun) {
        return qv::RunAutomaticLoad(argc, argv, commandLine);
    }
    return RunWindow(argc, argv, commandLine);
}
