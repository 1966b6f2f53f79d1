#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace qv {

// Time as the load sees it: a monotonic clock, a short sleep and a pump of the thread's pending
// events. The real clock sleeps; tests use a fake one that advances on Sleep.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed point; never goes back.
    virtual qint64 NowMs() const = 0;

    // Blocks the calling thread for about `ms` milliseconds.
    virtual void Sleep(int ms) = 0;

    // Handles the events waiting for the calling thread (hook signals, clipboard requests,
    // window messages), so that they are served while a load waits.
    virtual void PumpEvents() = 0;

    // Sleeps up to `ms` milliseconds but wakes as soon as an event arrives for the calling thread,
    // and handles the events: a wait for a clipboard request or a hook's signal then ends when
    // it comes, not at the next tick.
    virtual void AwaitEvents(int ms) {
        Sleep(ms);
        PumpEvents();
    }
};

class SystemClock final : public Clock {
public:
    SystemClock();

    qint64 NowMs() const override;
    void Sleep(int ms) override;
    void PumpEvents() override;
    void AwaitEvents(int ms) override;

private:
    QElapsedTimer timer_;
};

} // namespace qv
