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
    QString cancelReason;
    QString failure;
    QStringList calls;
    // Called with each call, after it is recorded: the script's work during the call.
    std::function<void(const QString&)> onCall;
    bool IsRunning() const override { return running; }
    void CallScript(const QString& call) override {
        calls << call;
        if (onCall) {
            onCall(call);
        }
    }
    bool MacroCancelled() const override { return cancel; }
    QString MacroCancelReason() const override { return cancelReason; }
    void ClearMacroCancel() override {
        cancel = false;
        cancelReason.clear();
    }
    QString FailureText() const override { return failure; }
};

} // namespace qv::test
