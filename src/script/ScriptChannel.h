#pragma once

#include <QString>

namespace qv {

// What the command dispatcher needs of the host that runs the script: the way back to the
// script, the wait of the event call in progress, the host's flags and the error and console
// lists.
class ScriptChannel {
public:
    virtual ~ScriptChannel() = default;

    // Sends a reply to the script (with the debug echo, also "SEND: " + text).
    virtual void Reply(const QString& text) = 0;
    // The script answered "DONE": the event call in progress returns.
    virtual void Done() = 0;

    virtual bool DebugEcho() const = 0;
    virtual void SetDebugEcho(bool on) = 0;
    // The script's CANCELMACRO: the current Start Load skips its keystroke load. `reason`, when
    // given, says why the script refused the load.
    virtual void CancelMacro(const QString& reason) = 0;
    virtual void Hourglass(bool on) = 0;

    // A line for the Script tab's and the console's error lists.
    virtual void ErrorLine(const QString& text) = 0;
    // A line for the Script tab's error list only.
    virtual void ScriptTabLine(const QString& text) = 0;
    // A line for the console's information list.
    virtual void InfoLine(const QString& text) = 0;
    virtual void ClearInfo() = 0;
    virtual void ClearErrors() = 0;

    // A message whose command is none of the protocol's: how stray output of the script (an
    // echo, a php notice written to standard output) arrives. Nothing is replied to it.
    virtual void UnknownMessage(const QString& text) = 0;

    // Whether the script still runs (a long command gives up waiting once it does not).
    virtual bool IsRunning() const = 0;
};

} // namespace qv
