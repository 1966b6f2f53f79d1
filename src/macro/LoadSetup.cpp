#include "macro/LoadSetup.h"

#include "loadfile/LoadDocument.h"
#include "macro/BrowserSteps.h"
#include "macro/RowLog.h"
#include "macro/ScriptEvents.h"

namespace qv {

namespace {

constexpr qint64 kJavaSettleMs = 1000;

} // namespace

QString LoadReportText(LoadResult result, const QString& errorText, int rows, qint64 elapsedMs,
                       const std::optional<LoadStopPoint>& stop) {
    QString text;
    switch (result) {
    case LoadResult::Completed:
        text = QStringLiteral("Quorvane completed successfully");
        break;
    case LoadResult::Stopped:
        text = QStringLiteral("Load stopped at user request");
        break;
    case LoadResult::Failed:
        text = QStringLiteral("Load stopped with an error");
        break;
    }
    if (!errorText.isEmpty()) {
        text += QStringLiteral("\n\n") + errorText;
    }
    if (stop) {
        text += QStringLiteral("\n\n") + StopPointText(*stop);
        if (const QString partial = PartialRowText(*stop); !partial.isEmpty()) {
            text += u'\n' + partial;
        }
    }
    const qint64 seconds = std::max<qint64>(0, elapsedMs) / 1000;
    text += QStringLiteral("\n\nRows:\t%1\nTime:\t%2 mins, %3 secs")
                .arg(rows)
                .arg(seconds / 60)
                .arg(seconds % 60);
    return text;
}

QString MissingWindowText() {
    return QStringLiteral("The specified Window does not exist.\nPlease select a valid Window "
                          "name from the Window Name drop down list.");
}

bool AllCellsScope::AskLoadScope(LoadParamsRec& params, bool force) {
    Q_UNUSED(force);
    params = NewLoadParams(load_);
    return true;
}

bool RowsScope::AskLoadScope(LoadParamsRec& params, bool force) {
    AllCellsScope::AskLoadScope(params, force);
    if (firstRow_ > 0) {
        params.mainScope = SheetScope::TheseRows;
        params.mainFirstRow = firstRow_;
        if (lastRow_ > 0) {
            params.mainLastRow = lastRow_;
        }
    }
    if (skipHeader_) {
        params.headerScope = SheetScope::DontLoad;
    }
    return true;
}

LoadReport StartLoad(LoadRunner& runner, LoadHost& host, LoadScopeAsker& scope) {
    LoadReport report;
    LoadDocument& load = runner.load();
    const LoadEnvironment& env = runner.environment();
    const bool automatic = host.IsAutomatic();
    ScriptEvents* script = env.script;
    const auto scriptRunning = [script] {
        return script != nullptr && script->IsRunning();
    };
    const auto macroLoad = [&] {
        return load.options.enableMacro && load.mode == LoadMode::Macro;
    };

    host.SetStartLoadEnabled(false);
    if (!automatic && !host.ConfirmBrokenRules()) {
        host.SetStartLoadEnabled(true);
        return report;
    }
    scope.ResetConfirmation();
    if (script != nullptr) {
        script->ClearMacroCancel();
    }
    bool runMacro = true;
    if (scriptRunning()) {
        script->CallScript(QStringLiteral("OnStartLoad"));
        runMacro = scriptRunning() && script->FailureText().isEmpty();
        if (!runMacro) {
            // The script went wrong before the load began: nothing is sent, and the run says so.
            report.result = LoadResult::Failed;
            report.errorText = script->FailureText();
            if (report.errorText.isEmpty()) {
                report.errorText = QStringLiteral("The load's PHP script stopped before the load.");
            }
            report.text = LoadReportText(report.result, report.errorText, 0, 0);
            if (!automatic) {
                host.ShowReport(report.text);
            }
        }
    }
    runMacro = runMacro && !(script != nullptr && script->MacroCancelled()) && macroLoad();

    if (runMacro) {
        LoadParamsRec params = NewLoadParams(load);
        // An automatic run's scope is its command line's.
        if (!scope.AskLoadScope(params, false) && !automatic) {
            host.SetStartLoadEnabled(true);
            return report;
        }
        LimitToUsedArea(params, load);
        report.ran = true;
        // A load that keeps a row log does not send a key before the log can be written.
        if (RowLog* log = runner.rowLog(); log != nullptr && !log->isOpen()) {
            if (!log->Open(&report.errorText)) {
                report.result = LoadResult::Failed;
                report.text = LoadReportText(report.result, report.errorText, 0, 0);
                if (!automatic) {
                    host.ShowReport(report.text);
                }
                host.SetStartLoadEnabled(true);
                return report;
            }
        }
        runner.ResetRows();
        Clock& clock = env.clock;
        const qint64 start = clock.NowMs();
        const bool loadControl = load.runLoad.loadControl && env.hooks != nullptr;
        runner.SetLoadControl(loadControl);
        runner.SetStepMode(params.stepMode);
        runner.Prepare();
        InputHooks* hooks = env.hooks;
        if (hooks != nullptr) {
            const HookStartResult esc = hooks->Start(InputHooks::Hook::Esc);
            if (!esc.ok) {
                host.ShowError(EscHookFailureMessage(esc));
            }
        }
        env.desktop.SetScreenSaverSuspended(true);
        BrowserSteps* browser = load.runLoad.useBC ? env.browser : nullptr;
        if (browser != nullptr) {
            browser->BeginLoad(load.targetWindow);
        }
        host.HideMainWindow();
        LoadUi* ui = env.ui;
        const bool showProgress = ui != nullptr && (load.options.progressBar || loadControl);
        if (showProgress) {
            ui->ShowProgressForLoad(!load.options.progressBar);
        }
        env.counters.ClearStop();
        if (env.desktop.IsCapsLockOn()) {
            runner.keySender().Tap({Key::CapsLock, 0}, false, loadControl);
        }
        if (params.stepMode && ui != nullptr) {
            ui->BeginStepMode();
        }

        LoadResult result = LoadResult::Completed;
        QString errorText;
        WindowControl& windows = runner.windowControl();
        if (!windows.ActivateTargetWindow(load.targetWindow, true)) {
            result = LoadResult::Failed;
            errorText = MissingWindowText();
        } else {
            runner.waiter().Wait(
                static_cast<qint64>(std::max(0.0, load.delays.formDelay * 1000.0)));
            if (loadControl) {
                const auto startControl = [&](InputHooks::Hook hook) {
                    if (!hooks->Start(hook).ok) {
                        host.ShowError(QStringLiteral("Failed to start Load Control."));
                    }
                };
                if (windows.IsJavaForeground()) {
                    windows.LockMouse(true);
                    startControl(InputHooks::Hook::JavaMonitor);
                }
                startControl(InputHooks::Hook::KeyMonitor);
                startControl(InputHooks::Hook::Mouse);
            }
            if (params.headerScope != SheetScope::DontLoad && params.headerLastCol > 0) {
                result = runner.RunLoad(LoadDocument::Header, 1, 1, params.headerFirstCol,
                                        params.headerLastCol, errorText);
            }
            if (result == LoadResult::Completed && params.mainScope != SheetScope::DontLoad &&
                params.mainLastCol > 0) {
                result = runner.RunLoad(LoadDocument::Main, params.mainFirstRow, params.mainLastRow,
                                        params.mainFirstCol, params.mainLastCol, errorText);
            }
            if (result == LoadResult::Completed && params.footerScope != SheetScope::DontLoad &&
                params.footerLastCol > 0) {
                result = runner.RunLoad(LoadDocument::Footer, 1, 1, params.footerFirstCol,
                                        params.footerLastCol, errorText);
            }
        }

        // A script that failed in the last cell's or row's event: everything was typed, but what
        // the script was to do with it was not done.
        if (result == LoadResult::Completed && runner.ScriptFailed(errorText)) {
            result = LoadResult::Failed;
        }
        if (params.stepMode && ui != nullptr) {
            ui->EndStepMode();
        }
        if (loadControl) {
            if (windows.IsJavaForeground()) {
                runner.AwaitJavaQuiet(std::nullopt, kJavaSettleMs);
            }
            hooks->Stop(InputHooks::Hook::KeyMonitor);
            hooks->Stop(InputHooks::Hook::JavaMonitor);
            hooks->Stop(InputHooks::Hook::Mouse);
            windows.LockMouse(false);
        }

        if (browser != nullptr) {
            browser->EndLoad();
        }
        report.result = result;
        report.errorText = errorText;
        report.rows = runner.rowsLoaded();
        const std::optional<LoadStopPoint>& stop =
            result == LoadResult::Completed ? std::nullopt : runner.stopPoint();
        if (stop) {
            report.continuation = ContinuationAfter(*stop, params);
        }
        report.needsScript = runner.stoppedForScript();
        if (!automatic) {
            host.BringBackMainWindow();
        }
        if (scriptRunning()) {
            script->CallScript(QStringLiteral("OnCompleteLoad"));
        }
        // The time covers the script's closing work and the main window's return: the user
        // waited for both before the load was over.
        report.elapsedMs = clock.NowMs() - start;
        report.text = LoadReportText(result, errorText, report.rows, report.elapsedMs, stop);
        if (!automatic) {
            host.ShowReport(report.text);
        }
        env.desktop.SetScreenSaverSuspended(false);
        if (hooks != nullptr) {
            hooks->Stop(InputHooks::Hook::Esc);
        }
        if (showProgress) {
            ui->HideProgressAfterLoad();
        }
        host.SetStartLoadEnabled(true);
    }

    if (macroLoad() || scriptRunning()) {
        host.SetStartLoadEnabled(true);
    }
    return report;
}

} // namespace qv
