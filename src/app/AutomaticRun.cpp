#include "app/AutomaticRun.h"

#include "app/AutomaticScriptSurface.h"
#include "app/CommandLine.h"
#include "app/FileCommands.h"
#include "browser/BrowserLoadSteps.h"
#include "browser/CdpBrowser.h"
#include "core/DebugLog.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "macro/LoadSetup.h"
#include "macro/RowLog.h"
#include "macro/ui/LoadWindows.h"
#include "macro/ui/TfrmProgress.h"
#include "platform/HookCounters.h"
#include "platform/SystemDesktop.h"
#include "script/ScriptHost.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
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

// How long a script that ignores "EXIT" at the end of an automatic run is given before it is
// ended: nobody is there to press "Abort PHP". When the program was asked to end, shorter.
constexpr int kScriptExitGraceMs = 5000;
constexpr int kScriptExitGraceEndingMs = 500;

// The load's script in an automatic run: its dialogs answered by `surface`, its console lines
// and errors on standard error; Esc and the stop signals end its calls, and one that stays
// silent for `answerTimeoutMs` fails. Null when it did not start or failed in its first event:
// then nothing may be loaded.
std::unique_ptr<ScriptHost> StartAutomaticScript(LoadDocument& load, const AppPaths& paths,
                                                 Desktop* desktop, const HookCounters& counters,
                                                 int answerTimeoutMs,
                                                 std::unique_ptr<AutomaticScriptSurface>& surface,
                                                 const CommandLineRec& commandLine,
                                                 QTextStream& err) {
    auto script = std::make_unique<ScriptHost>(load, paths);
    ScriptHost* host = script.get();
    const auto print = [&err](const QString& line) {
        err << line << '\n';
        err.flush();
    };
    surface = std::make_unique<AutomaticScriptSurface>(
        AutomaticScriptSurface::AnswerNamed(commandLine.answer), print,
        [host](const QString& why) { host->Fail(why); });
    host->SetSurface(surface.get());
    host->SetScopeAsker(surface.get());
    host->SetStopSource(&counters);
    host->SetAnswerTimeout(answerTimeoutMs);
    QObject::connect(host, &ScriptHost::errorLine, print);
    QObject::connect(host, &ScriptHost::scriptTabLine, print);
    QObject::connect(host, &ScriptHost::infoLine, print);
    QObject::connect(host, &ScriptHost::startFailed, print);
    QObject::connect(host, &ScriptHost::stopped, [print](const QString& report) {
        if (!report.isEmpty()) {
            print(report);
        }
    });
    QObject::connect(host, &ScriptHost::waitingForExit, host, [host, &counters] {
        QTimer::singleShot(counters.terminating() ? kScriptExitGraceEndingMs : kScriptExitGraceMs,
                           host, &ScriptHost::ForceStop);
    });
    host->SetDesktop(desktop);
    if (!host->Start(load.script)) {
        return nullptr;
    }
    host->CallScript(ScriptEventText::OnOpenFile.toString());
    if (!host->IsRunning() || !host->FailureText().isEmpty()) {
        if (!host->FailureText().isEmpty()) {
            print(host->FailureText());
        }
        host->Stop();
        return nullptr;
    }
    return script;
}

// The command line that runs what is left of a stopped load, with the options of this one.
QString ContinuationCommandLine(const LoadContinuation& next, const CommandLineRec& commandLine,
                                bool needsScript) {
    QStringList words{QCoreApplication::applicationFilePath(), QStringLiteral("-AUTO"),
                      QFileInfo(commandLine.file).absoluteFilePath()};
    words << ContinuationOptions(next);
    // A load stopped at a cell that calls the script because none ran goes on only with it.
    if (commandLine.noScript && !needsScript) {
        words << QStringLiteral("--no-script");
    }
    if (commandLine.noFocusGuard) {
        words << QStringLiteral("--no-focus-guard");
    }
    if (!commandLine.logFile.isEmpty()) {
        words << QStringLiteral("--log") << QFileInfo(commandLine.logFile).absoluteFilePath();
    }
    if (!commandLine.answer.isEmpty()) {
        words << QStringLiteral("--answer") << commandLine.answer;
    }
    if (commandLine.scriptTimeoutSeconds) {
        words << QStringLiteral("--script-timeout")
              << QString::number(*commandLine.scriptTimeoutSeconds);
    }
    QStringList quoted;
    for (const QString& word : words) {
        quoted << ShellQuoted(word);
    }
    return quoted.join(u' ');
}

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
    // kill, Ctrl+C or a closed terminal stop the load as Esc does: its keys go up, the report
    // and the continuation are printed, and the status says it was stopped.
    QString stopSignal;
    const std::unique_ptr<QObject> stopSignals =
        WatchSystemStopSignals([&counters, &stopSignal](const QString& name) {
            stopSignal = name;
            counters.RequestTermination();
        });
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
    // The user asked to run this load, script included, unless --no-script says otherwise.
    std::unique_ptr<AutomaticScriptSurface> scriptSurface;
    std::unique_ptr<ScriptHost> script;
    if (!commandLine.noScript && ScriptHost::StartsWithPhpTag(load.script)) {
        const int answerSeconds = commandLine.scriptTimeoutSeconds.value_or(
            ScriptAnswerTimeoutSetting(*OpenSettings(SettingsScope::User)));
        script = StartAutomaticScript(load, paths, system->desktop.get(), counters,
                                      answerSeconds * 1000, scriptSurface, commandLine, err);
        if (!script) {
            err << "Quorvane: the load's PHP script did not start; nothing was loaded (--no-script "
                   "runs the load without it).\n";
            return kRunFailed;
        }
        if (driver) {
            script->SetBrowser(driver.get(), &browserState);
        }
        environment.script = script.get();
    }
    // The log is opened by the load, before its first key.
    std::unique_ptr<RowLog> rowLog;
    if (!commandLine.logFile.isEmpty()) {
        rowLog = std::make_unique<RowLog>(commandLine.logFile);
    }
    LoadRunner runner(load, environment);
    runner.SetFocusGuard(!commandLine.noFocusGuard &&
                         FocusGuardSetting(*OpenSettings(SettingsScope::User)));
    runner.SetRowLog(rowLog.get());
    AutomaticHost host(err);
    RowsScope scope(load, commandLine.firstRow, commandLine.lastRow, commandLine.skipHeader);
    const LoadReport report = StartLoad(runner, host, scope);
    if (!stopSignal.isEmpty() && report.result != LoadResult::Completed) {
        err << "Quorvane: the " << stopSignal << " signal asked the program to end.\n";
    }
    // The script's CANCELMACRO: it did the work itself, or it refused the load and says why.
    const bool refused =
        !report.ran && script && script->MacroCancelled() && !script->MacroCancelReason().isEmpty();
    if (!report.ran && report.result == LoadResult::Completed && script &&
        script->MacroCancelled()) {
        if (refused) {
            err << "Quorvane: the load's PHP script refused the load: "
                << script->MacroCancelReason() << '\n';
        } else {
            err << "Quorvane: the load's PHP script took the load over; no keys were sent by "
                   "Quorvane.\n";
        }
    } else {
        err << report.text << '\n';
    }
    if (report.continuation) {
        if (report.continuation->mainSent) {
            err << "\nOnly the footer sheet is left: load it from the window (Run Load with the "
                   "header and main sheets on \"Don't Load\").\n";
        } else {
            err << "\nTo continue: "
                << ContinuationCommandLine(*report.continuation, commandLine, report.needsScript)
                << '\n';
        }
    }
    err.flush();
    if (script) {
        if (script->IsRunning()) {
            script->CallScript(ScriptEventText::OnCloseFile.toString());
        }
        script->Stop();
    }
    if (refused) {
        return kRunRefusedByScript;
    }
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
