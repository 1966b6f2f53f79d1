#pragma once

#include "macro/LoadSetup.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/HookCounters.h"
#include "platform/InputHooks.h"

#include <memory>

namespace qv {

class DebugLog;
class LoadWindows;
class TfrmQuorvane;
class UserPrompts;

// What a load types into: the desktop with its hooks and clipboard, and the clock of its waits.
struct LoadDesktopRec {
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<InputHooks> hooks; // may be null: no Esc hook, no Load Control
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Clock> clock;
};

// Tools > Start Load (F5, the toolbar's Send Data): Start Load with the main window's load, its
// Run Load dialog and progress window.
class StartLoadCommand final : public LoadHost {
public:
    StartLoadCommand(TfrmQuorvane& window, UserPrompts& prompts);
    ~StartLoadCommand() override;
    StartLoadCommand(const StartLoadCommand&) = delete;
    StartLoadCommand& operator=(const StartLoadCommand&) = delete;

    void SetDesktop(LoadDesktopRec desktop);
    bool HasDesktop() const { return desktop_.desktop != nullptr; }
    HookCounters& counters() { return counters_; }
    // The titles of the desktop's windows for the Window boxes, without the program's own.
    QStringList ListWindows(const QString& mainWindowCaption);

    // Runs a load; nothing when one is running. An exception escaping the load goes to the debug
    // log only.
    LoadReport Run();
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
    LoadDesktopRec desktop_;
    HookCounters counters_;
    std::unique_ptr<LoadWindows> windows_;
    bool running_ = false;
};

} // namespace qv
