#include "platform/Waiter.h"

#include <utility>

namespace qv {

Waiter::Waiter(Clock& clock, std::function<bool()> stopRequested)
    : clock_(clock), stopRequested_(std::move(stopRequested)) {}

bool Waiter::StopRequested() const {
    return stopRequested_ && stopRequested_();
}

Waiter Waiter::WithStop(std::function<bool()> stopRequested) const {
    Waiter other(clock_, std::move(stopRequested));
    other.tickAction_ = tickAction_;
    return other;
}

void Waiter::SetTickAction(std::function<void()> action) {
    tickAction_ = std::move(action);
}

void Waiter::Tick() const {
    clock_.AwaitEvents(1);
    if (tickAction_) {
        tickAction_();
    }
}

bool Waiter::Wait(qint64 ms) const {
    const qint64 start = clock_.NowMs();
    while (clock_.NowMs() - start < ms) {
        if (StopRequested()) {
            return false;
        }
        Tick();
    }
    return true;
}

WaitResult Waiter::WaitUntil(const std::function<bool()>& condition, qint64 timeoutMs) const {
    const qint64 start = clock_.NowMs();
    for (;;) {
        if (condition()) {
            return WaitResult::Met;
        }
        if (StopRequested()) {
            return WaitResult::Stopped;
        }
        if (timeoutMs >= 0 && clock_.NowMs() - start >= timeoutMs) {
            return WaitResult::TimedOut;
        }
        Tick();
    }
}

} // namespace qv
