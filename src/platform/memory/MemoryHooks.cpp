#include "platform/memory/MemoryHooks.h"

namespace qv {

HookStartResult MemoryHooks::Start(Hook hook) {
    if (const auto it = failures_.find(hook); it != failures_.end()) {
        HookStartResult result = it->second;
        failures_.erase(it);
        return result;
    }
    running_.insert(hook);
    return {true, 0, {}};
}

void MemoryHooks::Stop(Hook hook) {
    running_.erase(hook);
}

void MemoryHooks::FailStart(Hook hook, int errorCode, const QString& errorText) {
    failures_[hook] = {false, errorCode, errorText};
}

void MemoryHooks::RaiseEsc() {
    if (IsRunning(Hook::Esc)) {
        emit escPressed();
    }
}

void MemoryHooks::RaiseKeyPress() {
    if (IsRunning(Hook::KeyMonitor)) {
        emit keyPressed();
    }
}

void MemoryHooks::RaiseKeyRelease() {
    if (IsRunning(Hook::KeyMonitor)) {
        emit keyReleased();
    }
}

void MemoryHooks::RaiseMouse(MouseMessage message) {
    if (IsRunning(Hook::Mouse)) {
        emit mouseEvent(message);
    }
}

void MemoryHooks::RaiseJava() {
    if (IsRunning(Hook::JavaMonitor)) {
        emit javaEvent();
    }
}

void MemoryHooks::RaiseRecorderKey(const RecordedKey& key) {
    if (IsRunning(Hook::RecorderKeys)) {
        emit recorderKey(key);
    }
}

} // namespace qv
