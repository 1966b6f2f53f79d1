#pragma once

#include "platform/Clock.h"

#include <functional>

namespace qv {

enum class WaitResult { Met, Stopped, TimedOut };

// The one way a load waits: sleep about a millisecond or until an event comes, pump events, run
// the tick action (which keeps the screen saver off), and end early when a stop is requested.
class Waiter {
public:
    Waiter(Clock& clock, std::function<bool()> stopRequested);

    Clock& clock() const { return clock_; }
    bool StopRequested() const;

    // The same clock and tick action with another stop test.
    Waiter WithStop(std::function<bool()> stopRequested) const;

    // Runs after every pump, for example to keep the screen saver from starting.
    void SetTickAction(std::function<void()> action);

    // Waits `ms` milliseconds (nothing for 0 or less). Answers false when a stop ended it early.
    bool Wait(qint64 ms) const;

    // Waits until `condition` holds, a stop is requested, or `timeoutMs` has passed (a negative
    // time-out waits without limit). The condition is checked before the first sleep.
    WaitResult WaitUntil(const std::function<bool()>& condition, qint64 timeoutMs = -1) const;

private:
    void Tick() const;

    Clock& clock_;
    std::function<bool()> stopRequested_;
    std::function<void()> tickAction_;
};

} // namespace qv
