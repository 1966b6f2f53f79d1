#include "platform/Waiter.h"

#include "platform/memory/FakeClock.h"

#include <QObject>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace qv {
namespace {

struct WaiterFixture : ::testing::Test {
    FakeClock clock;
    bool stop = false;
    Waiter waiter{clock, [this] {
                      return stop;
                  }};
};

TEST_F(WaiterFixture, WaitsTheWholeTimeOneMillisecondAtATimePumpingEachTime) {
    int ticks = 0;
    waiter.SetTickAction([&] { ++ticks; });
    EXPECT_TRUE(waiter.Wait(250));
    EXPECT_EQ(clock.NowMs(), 250);
    EXPECT_EQ(clock.sleepCalls(), 250);
    EXPECT_EQ(clock.pumpCalls(), 250);
    EXPECT_EQ(ticks, 250);
}

TEST_F(WaiterFixture, ZeroOrNegativeTimeDoesNotWait) {
    EXPECT_TRUE(waiter.Wait(0));
    EXPECT_TRUE(waiter.Wait(-5));
    EXPECT_EQ(clock.NowMs(), 0);
    EXPECT_EQ(clock.pumpCalls(), 0);
}

TEST_F(WaiterFixture, AStopArrivingDuringTheWaitEndsItAtOnce) {
    clock.At(100, [this] { stop = true; });
    EXPECT_FALSE(waiter.Wait(10'000));
    EXPECT_EQ(clock.NowMs(), 100);
}

TEST_F(WaiterFixture, AStopAlreadySetEndsTheWaitBeforeAnySleep) {
    stop = true;
    EXPECT_FALSE(waiter.Wait(50));
    EXPECT_EQ(clock.sleepCalls(), 0);
}

TEST_F(WaiterFixture, WaitUntilEndsOnTheConditionTheStopOrTheTimeOut) {
    bool ready = false;
    clock.At(40, [&] { ready = true; });
    EXPECT_EQ(waiter.WaitUntil([&] { return ready; }, 1000), WaitResult::Met);
    EXPECT_EQ(clock.NowMs(), 40);

    EXPECT_EQ(waiter.WaitUntil([] { return false; }, 60), WaitResult::TimedOut);
    EXPECT_EQ(clock.NowMs(), 100);

    clock.At(130, [this] { stop = true; });
    EXPECT_EQ(waiter.WaitUntil([] { return false; }), WaitResult::Stopped);
    EXPECT_EQ(clock.NowMs(), 130);
}

TEST_F(WaiterFixture, WaitUntilChecksTheConditionBeforeSleeping) {
    EXPECT_EQ(waiter.WaitUntil([] { return true; }, 0), WaitResult::Met);
    EXPECT_EQ(clock.sleepCalls(), 0);
}

TEST_F(WaiterFixture, WithStopKeepsClockAndTickButTestsItsOwnStop) {
    int ticks = 0;
    waiter.SetTickAction([&] { ++ticks; });
    stop = true;
    const Waiter other = waiter.WithStop([] { return false; });
    EXPECT_TRUE(other.StopRequested() == false);
    EXPECT_TRUE(other.Wait(5));
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.NowMs(), 5);
}

// A load waiting for a clipboard request or a hook's signal goes on when it comes: the real
// clock's wait ends with the event, long before its time is up.
TEST(SystemClockTest, AnEventFromAnotherThreadEndsTheWaitForIt) {
    SystemClock clock;
    QObject receiver;
    bool delivered = false;
    std::thread poster([&receiver, &delivered] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QMetaObject::invokeMethod(
            &receiver, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    });
    constexpr qint64 kLimitMs = 60'000;
    const qint64 start = clock.NowMs();
    while (!delivered && clock.NowMs() - start < kLimitMs) {
        clock.AwaitEvents(static_cast<int>(kLimitMs - (clock.NowMs() - start)));
    }
    const qint64 waited = clock.NowMs() - start;
    poster.join();
    EXPECT_TRUE(delivered);
    EXPECT_LT(waited, kLimitMs / 2);
}

} // namespace
} // namespace qv
