#pragma once

#include "core/AppPaths.h"
#include "macro/ScriptEvents.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <memory>

namespace qv {

class BrowserDriver;
struct BrowserState;
class Desktop;
class HookCounters;
class LoadDocument;
class LoadScopeAsker;
class ScriptSurface;

// The events the program itself sends (the load run sends its cell and row events). Each is
// sent with CallScript, and only while the script runs.
namespace ScriptEventText {
inline constexpr QStringView OnOpenFile = u"OnOpenFile";
inline constexpr QStringView OnSaveFile = u"OnSaveFile";
inline constexpr QStringView OnCloseFile = u"OnCloseFile";
} // namespace ScriptEventText

// Runs the load's PHP script as a child php process and keeps the conversation with it: events
// and replies go to the script's standard input, the script's messages arrive on its standard
// output (read by the reader thread TPHPHandler) and are carried out on the GUI thread, what it
// writes to its standard error goes to the error lists. Lives on the GUI thread; every call is
// made there.
class ScriptHost : public QObject, public ScriptEvents {
    Q_OBJECT

public:
    // `load` is the open load whose sheets the script reads and changes; it outlives the host.
    ScriptHost(LoadDocument& load, AppPaths paths, QObject* parent = nullptr);
    ~ScriptHost() override;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // What the script's commands reach beyond the sheets. Each may be null (or left unset):
    // without a surface the dialogs answer as cancelled and the console commands do nothing;
    // without a scope asker GETSCOPE answers as cancelled; without a browser driver the browser
    // commands behave as when no browser is found; without a desktop BRWSRSHOW/BRWSRHIDE do
    // nothing. None is owned.
    void SetSurface(ScriptSurface* surface);
    void SetScopeAsker(LoadScopeAsker* asker);
    void SetBrowser(BrowserDriver* driver, BrowserState* state);
    void SetDesktop(Desktop* desktop);

    // The interpreter: `program` when set (a path, or a name looked up on the PATH), else
    // "PHP/php" in the program folder when it exists, else "php" on the PATH. Empty when none
    // is found.
    void SetPhpProgram(const QString& program);
    QString PhpProgram() const;
    // The folder php runs in: the program folder's "PHP" folder when it exists, else the
    // per-user data folder's (created when started).
    QString WorkingFolder() const;
    // Where the script of the current (or last) start is saved for php to run: a file of this
    // run's own beside where "PHP/qvtempfile.php" of the installation would be (the per-user
    // data folder's PHP folder when the program folder is not writable), so that runs started
    // together never run each other's script. Removed once php has ended; empty before a start.
    QString TemporaryScriptPath() const;

    // Esc (a stop asked after the call began) and the program's end (at any time) end the wait
    // of a call: the load stops at its next cell. Not owned; may be null.
    void SetStopSource(const HookCounters* counters);
    // How long the script may stay silent while it handles a call (each message of it starts the
    // time again) before the call fails; 0 (the default): no limit, as the user is there to
    // stop it.
    void SetAnswerTimeout(int ms);
    // The script can no longer be trusted with the load (it asked what nobody can answer):
    // `text` becomes the failure, the call in progress ends and nothing more is sent to it but
    // the "EXIT" of its stop.
    void Fail(const QString& text);

    // StartScript: saves `scriptText` to the temporary script file and starts php on it. On
    // success emits started() and returns true; on failure emits startFailed() with the text to
    // show and returns false. Does nothing (returns true) when a script already runs.
    bool Start(const QString& scriptText);
    // StopScript: sends "EXIT", ends a pending CallScript, waits for php to end (emitting
    // waitingForExit() first when it has not ended yet), and emits stopped(). Nothing happens
    // unless the script runs.
    void Stop();
    // Reload/Restart: Stop, then Start with the (possibly edited) text.
    bool Restart(const QString& scriptText);
    // "Abort PHP": ends the php process at once. A Stop waiting for it then completes.
    void ForceStop();

    // SendToScript: sends one message (UTF-8, then the byte 1C) while the script runs.
    void Send(const QString& text);

    // ScriptEvents. CallScript sends `call` and serves the script's commands until it answers
    // "DONE", stops or dies; returns at once, sending nothing, while another call still waits
    // for its answer or when no script runs.
    bool IsRunning() const override;
    void CallScript(const QString& call) override;
    bool MacroCancelled() const override;
    QString MacroCancelReason() const override;
    void ClearMacroCancel() override;
    QString FailureText() const override;

    bool IsAwaitingReply() const;
    // Whether the php process is still alive (the abort window's check).
    bool IsProcessAlive() const;
    qint64 ProcessId() const;
    // The debug echo the script's DEBUG command switches (cleared at each start).
    bool DebugEcho() const;

    // Whether opening a load with this script starts it: the text, without leading blanks and
    // control characters, begins with "<?php" in any case.
    static bool StartsWithPhpTag(const QString& scriptText);

signals:
    void started();
    // The script has stopped. `report` is empty after a stop that was asked for, and
    // "PHP script has unexpectedly terminated!" when php ended on its own (shown as a message
    // box after the buttons are back in the stopped state).
    void stopped(const QString& report);
    // The script did not start: the text to show in a message box.
    void startFailed(const QString& message);

    // A line for the Script tab's error list and the console's error list (the script's ERR
    // and what php writes to its standard error).
    void errorLine(const QString& text);
    // A line for the Script tab's error list only: "PHPHandler Exception: " lines and, with the
    // debug echo on, "RCVD: " and "SEND: " lines.
    void scriptTabLine(const QString& text);
    // A line for the console's information list (the script's MSG).
    void infoLine(const QString& text);
    // Empty the console's information list / both error lists (at start and CLEARCONSOLE).
    void infoCleared();
    void errorsCleared();

    // Show the hourglass cursor (true) or restore the normal one (false).
    void hourglass(bool on);

    // Stop sent "EXIT" and php has not ended yet: show the "Waiting for PHP to shutdown..."
    // window, whose "Abort PHP" calls ForceStop(). exitWaitOver() follows once php has ended
    // (close the window then, if it is still open).
    void waitingForExit();
    void exitWaitOver();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv
