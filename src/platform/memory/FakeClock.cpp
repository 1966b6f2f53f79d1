#include "platform/memory/FakeClock.h"

#include <utility>

namespace qv {

void FakeClock::Sleep(int ms) {
    ++sleeps_;
    if (ms > 0) {
        now_ += ms;
    }
}

void FakeClock::PumpEvents() {
    ++pumps_;
    // An action may schedule more; take them one at a time in time order.
    while (!scheduled_.empty() && scheduled_.begin()->first <= now_) {
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
}

void FakeClock::At(qint64 timeMs, std::function<void()> action) {
    scheduled_.emplace(timeMs, std::move(action));
}

} // namespace qv
