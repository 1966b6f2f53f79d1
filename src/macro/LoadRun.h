#pragma once

#include "macro/FocusGuard.h"
#include "macro/KeySender.h"
#include "macro/LoadContinuation.h"
#include "macro/LoadUi.h"
#include "macro/WindowControl.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/HookCounters.h"
#include "platform/InputHooks.h"
#include "platform/Waiter.h"

#include <QString>
#include <optional>

namespace qv {

class BrowserSteps;
class LoadDocument;
class RowLog;
class ScriptEvents;

enum class LoadResult { Completed = 0, Stopped = 1, Failed = 2 };

// What a load works with. Only the desktop, clipboard, counters and clock are required; the
// others may be null (no hooks: no Load Control; no windows: nothing shown; no script; no
// browser).
struct LoadEnvironment {
    Desktop& desktop;
    Clipboard& clipboard;
    HookCounters& counters;
    Clock& clock;
    InputHooks* hooks = nullptr;
    LoadUi* ui = nullptr;
    ScriptEvents* script = nullptr;
    BrowserSteps* browser = nullptr;
};

// Sends rectangles of a load's sheets to the target window, cell by cell: commands, clicks,
// pastes and keystrokes, paced by the load's delays and stoppable at every wait.
class LoadRunner {
public:
    LoadRunner(LoadDocument& load, LoadEnvironment env);
    LoadRunner(const LoadRunner&) = delete;
    LoadRunner& operator=(const LoadRunner&) = delete;

    // Settings of the current load, decided by Start Load.
    void SetLoadControl(bool on) { loadControl_ = on; }
    bool LoadControl() const { return loadControl_; }
    void SetStepMode(bool on) { stepMode_ = on; }
    bool stepMode() const { return stepMode_; }
    // Stops the load when another application takes the focus; decided by the caller (a user
    // setting), kept from load to load.
    void SetFocusGuard(bool on) { guard_.SetEnabled(on); }
    bool focusGuardOn() const { return guard_.enabled(); }
    const FocusGuard& focusGuard() const { return guard_; }
    // Takes the delays and options of the load into the key sender and window control, and
    // forgets the former load's target; called by Start Load before the first sheet.
    void Prepare();

    // Sends rows `firstRow`..`lastRow`, columns `firstCol`..`lastCol` of `sheet` (0 header,
    // 1 main, 2 footer). An error sets `errorText`.
    LoadResult RunLoad(int sheet, int firstRow, int lastRow, int firstCol, int lastCol,
                       QString& errorText);

    // Rows run since the last reset, comment rows included.
    int rowsLoaded() const { return rows_; }
    void ResetRows() { rows_ = 0; }

    // Whether the script the load began with has failed or ended since, with the text that says
    // why in `errorText`. A load that began with a script relies on it for every cell.
    bool ScriptFailed(QString& errorText) const;
    // The load stopped at a PHP( cell because no script runs: a continuation must run it.
    bool stoppedForScript() const { return stoppedForScript_; }

    // Where the last RunLoad that did not complete came to a halt; nothing after Prepare.
    const std::optional<LoadStopPoint>& stopPoint() const { return stop_; }

    // Every row's end is written to `log` (may be null: no log); it must outlive the runs.
    void SetRowLog(RowLog* log) { rowLog_ = log; }
    RowLog* rowLog() const { return rowLog_; }

    // The text of the paste waiting to be rendered (Load Control), for the clipboard owner.
    PendingPaste& pendingPaste() { return paste_; }

    LoadDocument& load() { return load_; }
    const LoadEnvironment& environment() const { return env_; }
    const Waiter& waiter() const { return waiter_; }
    KeySender& keySender() { return sender_; }
    WindowControl& windowControl() { return windows_; }

    // Waits until the Java monitor has counted `target` events, or has counted none for
    // `quietMs`, or a stop is requested. Without a target only the quiet ends it. Answers
    // whether the count ended it.
    bool AwaitJavaQuiet(std::optional<quint32> target, qint64 quietMs);

    // How the waits of a Java target's cells ended since Prepare: on the count of the cell's
    // events, or on the quiet rule (a stop is neither).
    struct JavaCellWaits {
        int onCount = 0;
        int onQuiet = 0;
    };
    const JavaCellWaits& javaCellWaits() const { return javaWaits_; }

    // The whole-number position of a mouse command's text ("*ML(10,20)"); nothing when the
    // coordinates are not whole decimal numbers.
    static std::optional<QPoint> MousePosition(const QString& text);

private:
    enum class CellOutcome { Next, Stop, Error };
    struct RunState;

    CellOutcome ProcessCell(int sheet, int row, int col, RunState& state, QString& errorText);
    CellOutcome Act(int sheet, int col, RunState& state, QString& errorText);
    // Whether a cell's upper-cased text works on the browser in a Browser Control load.
    static bool IsBrowserCommand(const QString& upper);
    CellOutcome SendData(int sheet, int col, RunState& state, QString& errorText);
    CellOutcome Click(const QString& text, RunState& state, QString& errorText);
    bool Paste(const QString& value, RunState& state, QString& failure);
    void DecideJavaTarget(RunState& state);
    // After a Java cell's count: until Java has handled what was delivered.
    void AwaitJavaHandled();
    // A command's extra delay in seconds: 0 when the table has none, nothing when its value is
    // not a number.
    std::optional<double> CommandDelay(const QString& name) const;
    bool Wait(qint64 ms) const { return waiter_.Wait(ms); }
    static qint64 SecondsToMs(double seconds);
    void KeepScreenAwake();
    // The Esc key's state now: from the hooks when they follow it (no round trip to the
    // display), else from the desktop.
    bool EscHeld() const;

    LoadDocument& load_;
    LoadEnvironment env_;
    Waiter waiter_;
    KeySender sender_;
    WindowControl windows_;
    FocusGuard guard_;
    PendingPaste paste_;
    RowLog* rowLog_ = nullptr;
    std::optional<LoadStopPoint> stop_;
    // The script ran when the load began (Prepare).
    bool scriptRequired_ = false;
    bool stoppedForScript_ = false;
    bool loadControl_ = false;
    bool stepMode_ = false;
    int rows_ = 0;
    JavaCellWaits javaWaits_;
    qint64 lastScreenReset_ = -1'000'000;
};

} // namespace qv
