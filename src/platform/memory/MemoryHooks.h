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
    JavaEventUnit javaEventUnit() const override { return javaUnit_; }

    // The units the test's Java events stand for (by default the notation's figures).
    void SetJavaEventUnit(JavaEventUnit unit) { javaUnit_ = unit; }

    // The next Start of `hook` fails with this error.
    void FailStart(Hook hook, int errorCode, const QString& errorText);

    // What IsKeyHeld answers for `key` (by default nothing: the caller asks the desktop).
    void SetKeyHeld(Key key, std::optional<bool> held) { held_[key] = held; }
    std::optional<bool> IsKeyHeld(Key key) const override {
        const auto it = held_.find(key);
        return it == held_.end() ? std::nullopt : it->second;
    }
    void RaiseEsc();
    void RaiseKeyPress();
    void RaiseKeyRelease();
    void RaiseMouse(MouseMessage message);
    void RaiseJava();
    void RaiseRecorderKey(const RecordedKey& key);

private:
    std::set<Hook> running_;
    std::map<Hook, HookStartResult> failures_;
    std::map<Key, std::optional<bool>> held_;
    JavaEventUnit javaUnit_ = JavaEventUnit::NotationFigures;
};

} // namespace qv
