#pragma once

#include "platform/InputHooks.h"

#include <map>
#include <set>

namespace qv {

// Hooks whose events the test raises; each raise reaches the signals only while its hook runs.
class MemoryHooks final : public InputHooks {
    Q_OBJECT
public:
    using InputHooks::InputHooks;

    HookStartResult Start(Hook hook) override;
    void Stop(Hook hook) override;
    bool IsRunning(Hook hook) const override { return running_.contains(hook); }

    // The next Start of `hook` fails with this error.
    void FailStart(Hook hook, int errorCode, const QString& errorText);

    void RaiseEsc();
    void RaiseKeyPress();
    void RaiseKeyRelease();
    void RaiseMouse(MouseMessage message);
    void RaiseJava();
    void RaiseRecorderKey(const RecordedKey& key);

private:
    std::set<Hook> running_;
    std::map<Hook, HookStartResult> failures_;
};

} // namespace qv
