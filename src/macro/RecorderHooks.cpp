#include "macro/RecorderHooks.h"

namespace qv {

RecorderHooks::~RecorderHooks() {
    if (state_ == State::Running) {
        StopBoth();
    }
    state_ = State::Off;
}

void RecorderHooks::OtherApplicationActive(bool paused) {
    if (state_ != State::Waiting || paused) {
        return;
    }
    if (hooks_ == nullptr || !hooks_->Start(InputHooks::Hook::RecorderKeys).ok) {
        state_ = State::Off;
        return;
    }
    if (!hooks_->Start(InputHooks::Hook::Mouse).ok) {
        hooks_->Stop(InputHooks::Hook::RecorderKeys);
        state_ = State::Off;
        return;
    }
    state_ = State::Running;
}

void RecorderHooks::ProgramActive() {
    if (state_ == State::Running) {
        StopBoth();
        state_ = State::Waiting;
    }
}

void RecorderHooks::StopBoth() {
    hooks_->Stop(InputHooks::Hook::RecorderKeys);
    hooks_->Stop(InputHooks::Hook::Mouse);
}

} // namespace qv
