#pragma once

#include <QString>

namespace qv {

// The load's calls into the user's script: the hooks around a load and its cells and rows, and
// the PHP( command. Without a script host the load gets none.
class ScriptEvents {
public:
    virtual ~ScriptEvents() = default;
    virtual bool IsRunning() const = 0;
    // Calls the script with a hook text such as "OnCell(2,5)" or a PHP( command's text, and
    // returns once the script has answered (or stopped). `call` goes out as it is: a text taken
    // from the sheets comes escaped (ScriptTextEscape).
    virtual void CallScript(const QString& call) = 0;
    // The script's CANCELMACRO asked the macro part of Start Load to be skipped.
    virtual bool MacroCancelled() const = 0;
    // The reason the script gave with it: empty when it took the load over, the words of its
    // refusal otherwise.
    virtual QString MacroCancelReason() const = 0;
    virtual void ClearMacroCancel() = 0;
    // Why the script can no longer be trusted with the load (it ended, failed, did not answer in
    // time, or asked what nobody can answer), with php's own words; empty while all is well.
    virtual QString FailureText() const = 0;
};

} // namespace qv
