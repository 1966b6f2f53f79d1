#pragma once

// The test double of the script a load calls.
#include "macro/ScriptEvents.h"

#include <QRect>
#include <QStringList>
#include <functional>

namespace qv::test {

// The script a load calls, as the test plays it.
class FakeScriptEvents final : public ScriptEvents {
public:
    bool running = true;
    bool cancel = false;
    QStringList calls;
    bool IsRunning() const override { return running; }
    void CallScript(const QString& call) override { calls << call; }
    bool MacroCancelled() const override { return cancel; }
    void ClearMacroCancel() override { cancel = false; }
};

} // namespace qv::test
