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
};

class SystemClock final : public Clock {
public:
    SystemClock();

    qint64 NowMs() const override;
    void Sleep(int ms) override;
    void PumpEvents() override;

private:
    QElapsedTimer timer_;
};

} // namespace qv
