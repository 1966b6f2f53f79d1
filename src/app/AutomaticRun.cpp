#include "app/AutomaticRun.h"

#include "app/CommandLine.h"
#include "app/FileCommands.h"
#include "browser/BrowserLoadSteps.h"
#include "browser/CdpBrowser.h"
#include "core/DebugLog.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "macro/LoadSetup.h"
#include "macro/ui/LoadWindows.h"
#include "macro/ui/TfrmProgress.h"
#include "platform/HookCounters.h"
#include "platform/SystemDesktop.h"

#include <QApplication>
#include <QTextStream>
#include <optional>

namespace qv {

namespace {

// Start Load's host in an automatic run: no questions, no windows; errors go to standard error.
class AutomaticHost final : public LoadHost {
public:
    explicit AutomaticHost(QTextStream& err) : err_(err) {}
    bool IsAutomatic() const override { return true; }
    void SetStartLoadEnabled(bool) override {}
    bool ConfirmBrokenRules() override { return true; }
    void HideMainWindow() override {}
    void BringBackMainWindow() override {}
    void ShowError(const QString& text) override {
        err_ << text << '\n';
        err_.flush();
    }
    void ShowReport(const QString&) override {}

private:
    QTextStream& err_;
};

} // namespace

int RunAutomaticLoad(int& argc, char* argv[], const CommandLineRec& commandLine) {
    QTextStream err(stderr);
    if (const QString problem = SystemDisplayProblem(); !problem.isEmpty()) {
        err << "Quorvane: an automatic load types into the windows of a display, and " << problem
            << ".\n";
        return kRunFailed;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MigrateFormerVendorSettings();
    // A macro load never needs the legacy login password: no keychain is asked.
    SessionSecretStore secrets;
    const AppPaths paths = AppPaths::forRunningProgram();
    LoadDocument load(ReadLoadDefaults(paths, secrets));
    if (!OpenFileForCommand(load, commandLine.file, FormsOptionsFromCommandLine(commandLine, paths),
                            err)) {
        return kRunFileNotOpened;
    }
    if (load.mode != LoadMode::Macro || !load.options.enableMacro) {
        err << "Quorvane: " << commandLine.file
            << " is not a macro load (forms playback, or macro loads are off in its options); "
               "there is nothing to run.\n";
        return kRunFailed;
    }

    QString problem;
    const std::optional<LoadDesktopRec> system = OpenSystemDesktop(&problem);
    if (!system) {
        err << "Quorvane: " << problem << ".\n";
        return kRunFailed;
    }
    HookCounters counters;
    counters.Attach(*system->hooks);
    // The progress window as in any load; there is no main window to bring back.
    TfrmProgress progress([] { return true; });
    LoadWindows windows(progress);
    windows.SetNoticeFunction([&err](const QString&, const QString& text) {
        err << text << '\n';
        err.flush();
    });
    LoadEnvironment environment{*system->desktop, *system->clipboard,  counters,
                                *system->clock,   system->hooks.get(), &windows};
    // Browser control attaches to Quorvane's own browser, or the one the settings name.
    DebugLog log(paths);
    std::unique_ptr<CdpBrowser> driver;
    BrowserState browserState;
    std::optional<BrowserLoadSteps> browser;
    if (load.runLoad.useBC) {
        driver = CdpBrowser::ForThisUser(system->desktop.get(),
                                         [&log](const QString& line) { log.write(line); });
        browser.emplace(*driver, browserState, load, *system->desktop,
                        Waiter(*system->clock, [&counters] { return counters.stopRequested(); }),
                        &windows);
        environment.browser = &*browser;
    }
    LoadRunner runner(load, environment);
    AutomaticHost host(err);
    AllCellsScope scope(load);
    const LoadReport report = StartLoad(runner, host, scope);
    err << report.text << '\n';
    err.flush();
    switch (report.result) {
    case LoadResult::Completed:
        return kRunCompleted;
    case LoadResult::Stopped:
        return kRunStoppedByUser;
    case LoadResult::Failed:
        break;
    }
    return kRunFailed;
}

} // namespace qv
