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
    // returns once the script has answered (or stopped).
    virtual void CallScript(const QString& call) = 0;
    // The script's CANCELMACRO asked the macro part of Start Load to be skipped.
    virtual bool MacroCancelled() const = 0;
    virtual void ClearMacroCancel() = 0;
};

} // namespace qv
