#include "app/StartLoadCommand.h"

#include "app/TfrmQuorvane.h"
#include "browser/BrowserLoadSteps.h"
#include "core/DebugLog.h"
#include "core/Settings.h"
#include "macro/RowLog.h"
#include "macro/ui/LoadWindows.h"
#include "macro/ui/TfrmProgress.h"
#include "script/ScriptHost.h"
#include "ui/UserPrompts.h"

#include <QAction>
#include <exception>

namespace qv {

StartLoadCommand::StartLoadCommand(TfrmQuorvane& window, UserPrompts& prompts,
                                   TfrmProgress& progress, LoadScopeAsker& scope)
    : window_(window), prompts_(prompts), progress_(progress), scope_(scope) {}

StartLoadCommand::~StartLoadCommand() = default;

void StartLoadCommand::SetDesktop(LoadDesktopRec desktop) {
    desktop_ = std::move(desktop);
    if (desktop_.hooks) {
        counters_.Attach(*desktop_.hooks);
    }
}

QStringList StartLoadCommand::ListWindows(const QString& mainWindowCaption) {
    if (!HasDesktop()) {
        return {};
    }
    const Waiter waiter(*desktop_.clock, [] { return false; });
    return WindowControl(*desktop_.desktop, waiter, nullptr).ListTopLevelWindows(mainWindowCaption);
}

QString StartLoadCommand::NoDesktopMessage() {
    return QStringLiteral("Loads type into the windows of an X display, and this session has none "
                          "that Quorvane can use.");
}

LoadReport StartLoadCommand::Run() {
    if (running_) {
        return {};
    }
    if (!HasDesktop()) {
        ShowError(NoDesktopMessage());
        return {};
    }
    running_ = true;
    LoadReport report;
    try {
        if (!windows_) {
            windows_ = std::make_unique<LoadWindows>(progress_, &window_);
        }
        LoadEnvironment environment{*desktop_.desktop, *desktop_.clipboard,  counters_,
                                    *desktop_.clock,   desktop_.hooks.get(), windows_.get()};
        // The load's events reach the script that runs in the window.
        environment.script = &window_.scriptHost();
        std::optional<BrowserLoadSteps> browser;
        if (BrowserDriver* driver = window_.browserDriver()) {
            browser.emplace(*driver, window_.browserState(), window_.Load(), *desktop_.desktop,
                            Waiter(*desktop_.clock, [this] { return counters_.stopRequested(); }),
                            windows_.get());
            environment.browser = &*browser;
        }
        LoadRunner runner(window_.Load(), environment);
        const std::unique_ptr<QSettings> user = OpenSettings(SettingsScope::User);
        runner.SetFocusGuard(FocusGuardSetting(*user));
        // A load not yet saved has no place beside it for a log.
        std::unique_ptr<RowLog> rowLog;
        if (const QString& file = window_.Load().currentFile;
            RowLogSetting(*user) && !file.isEmpty()) {
            rowLog = std::make_unique<RowLog>(RowLog::PathBeside(file));
        }
        runner.SetRowLog(rowLog.get());
        report = StartLoad(runner, *this, scope_);
        // A load that failed before its first row (no target window, no log) changed nothing:
        // a continuation offered before still stands.
        if (report.ran && (report.continuation || report.result == LoadResult::Completed)) {
            scope_.OfferContinuation(report.continuation ? &*report.continuation : nullptr);
        }
    } catch (...) {
        // Whatever escapes the load goes to the log only; the program carries on.
        WriteDebugLog(QStringLiteral("Exception caught in SendData."));
        SetStartLoadEnabled(true);
    }
    running_ = false;
    return report;
}

void StartLoadCommand::WriteDebugLog(const QString& line) {
    if (!log_) {
        log_ = std::make_unique<DebugLog>(AppPaths::forRunningProgram());
    }
    log_->write(line);
}

void StartLoadCommand::SetStartLoadEnabled(bool enabled) {
    window_.StartLoadAction()->setEnabled(enabled);
}

bool StartLoadCommand::ConfirmBrokenRules() {
    return window_.ConfirmBrokenRules(false);
}

void StartLoadCommand::HideMainWindow() {
    window_.hide();
    window_.showMinimized();
}

void StartLoadCommand::BringBackMainWindow() {
    window_.showMaximized();
    window_.raise();
    window_.activateWindow();
}

void StartLoadCommand::ShowError(const QString& text) {
    prompts_.Tell(&window_, text, QStringLiteral("Quorvane Error"), QMessageBox::Critical);
}

void StartLoadCommand::ShowReport(const QString& report) {
    prompts_.Tell(&window_, report, QStringLiteral("Quorvane"), QMessageBox::Information);
}

} // namespace qv
