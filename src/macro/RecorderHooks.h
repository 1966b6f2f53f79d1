#pragma once

#include "platform/InputHooks.h"

namespace qv {

// When the recorder listens to other applications: the key and mouse hooks run only while
// another application is active, so what is typed into the recorder itself is not seen twice.
// A hook that fails to start keeps recording from other applications off for good.
class RecorderHooks {
public:
    enum class State {
        Off = 0,     // not running and not to be started again
        Running = 1, // both hooks run
        Waiting = 2, // stopped, started when another application becomes active
    };

    // `hooks` may be null: nothing is ever started.
    explicit RecorderHooks(InputHooks* hooks) : hooks_(hooks) {}
    ~RecorderHooks();
    RecorderHooks(const RecorderHooks&) = delete;
    RecorderHooks& operator=(const RecorderHooks&) = delete;

    State state() const { return state_; }

    // Another application became active; a paused recorder starts nothing.
    void OtherApplicationActive(bool paused);
    // The program itself became active again.
    void ProgramActive();

private:
    void StopBoth();

    InputHooks* hooks_;
    State state_ = State::Waiting;
};

} // namespace qv
