#include "platform/HookCounters.h"

namespace qv {

HookCounters::HookCounters(QObject* parent) : QObject(parent) {}

void HookCounters::Attach(InputHooks& hooks) {
    // Counters wrap like the 32-bit counters they stand for.
    connect(&hooks, &InputHooks::escPressed, this, [this] { stop_ = true; });
    connect(&hooks, &InputHooks::keyPressed, this, [this] { ++keyDown_; });
    connect(&hooks, &InputHooks::keyReleased, this, [this] { ++keyUp_; });
    connect(&hooks, &InputHooks::mouseEvent, this, [this] { ++mouse_; });
    connect(&hooks, &InputHooks::javaEvent, this, [this] { ++java_; });
}

void HookCounters::ResetCounters() {
    mouse_ = 0;
    keyUp_ = 0;
    keyDown_ = 0;
    java_ = 0;
}

} // namespace qv
