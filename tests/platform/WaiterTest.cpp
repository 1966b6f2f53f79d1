#include "platform/Waiter.h"

#include "platform/memory/FakeClock.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv
