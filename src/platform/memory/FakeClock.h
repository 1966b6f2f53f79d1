#pragma once

#include "platform/Clock.h"

#include <functional>
#include <map>

namespace qv {

// A clock for tests: Sleep advances time at once, and PumpEvents runs the actions scheduled up
// to the current time, as if their events had arrived while the program waited.
class FakeClock final : public Clock {
public:
    qint64 NowMs() const override { return now_; }
    void Sleep(int ms) override;
    void PumpEvents() override;

    // Runs `action` at the first pump at or after `timeMs`.
    void At(qint64 timeMs, std::function<void()> action);
    void After(qint64 delayMs, std::function<void()> action) {
        At(now_ + delayMs, std::move(action));
    }

    int sleepCalls() const { return sleeps_; }
    int pumpCalls() const { return pumps_; }

private:
    qint64 now_ = 0;
    int sleeps_ = 0;
    int pumps_ = 0;
    std::multimap<qint64, std::function<void()>> scheduled_;
};

} // namespace qv
