#pragma once

#include "macro/LoadSetup.h"
#include "platform/HookCounters.h"
#include "platform/SystemDesktop.h"

#include <memory>

namespace qv {

class DebugLog;
class LoadScopeAsker;
class LoadWindows;
class TfrmProgress;
class TfrmQuorvane;
class UserPrompts;

// Tools > Start Load (F5, the toolbar's Send Data): Start Load with the main window's load, its
// Run Load dialog and progress window.
class StartLoadCommand final : public LoadHost {
public:
    StartLoadCommand(TfrmQuorvane& window, UserPrompts& prompts, TfrmProgress& progress,
                     LoadScopeAsker& scope);
    ~StartLoadCommand() override;
    StartLoadCommand(const StartLoadCommand&) = delete;
    StartLoadCommand& operator=(const StartLoadCommand&) = delete;

    void SetDesktop(LoadDesktopRec desktop);
    bool HasDesktop() const { return desktop_.desktop != nullptr; }
    // The desktop loads type into; null until one is set.
    Desktop* desktop() const { return desktop_.desktop.get(); }
    // The desktop's hooks; null without a desktop or when it has none.
    InputHooks* hooks() const { return desktop_.hooks.get(); }
    Clipboard* clipboard() const { return desktop_.clipboard.get(); }
    Clock* clock() const { return desktop_.clock.get(); }
    HookCounters& counters() { return counters_; }
    // The titles of the desktop's windows for the Window boxes, without the program's own.
    QStringList ListWindows(const QString& mainWindowCaption);

    // Runs a load; nothing when one is running. An exception escaping the load goes to the debug
    // log only.
    LoadReport Run();
    // A line in the run's debug log (created, replacing the previous run's, on the first line).
    void WriteDebugLog(const QString& line);
    bool running() const { return running_; }

    // LoadHost
    bool IsAutomatic() const override { return false; }
    void SetStartLoadEnabled(bool enabled) override;
    bool ConfirmBrokenRules() override;
    void HideMainWindow() override;
    void BringBackMainWindow() override;
    void ShowError(const QString& text) override;
    void ShowReport(const QString& report) override;

    static QString NoDesktopMessage();

private:
    TfrmQuorvane& window_;
    UserPrompts& prompts_;
    TfrmProgress& progress_;
    LoadScopeAsker& scope_;
    LoadDesktopRec desktop_;
    HookCounters counters_;
    std::unique_ptr<LoadWindows> windows_;
    // One log for the run: created, replacing the previous run's, on its first line.
    std::unique_ptr<DebugLog> log_;
    bool running_ = false;
};

} // namespace qv
