#include "platform/HookCounters.h"

#include "platform/memory/MemoryHooks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Hook = InputHooks::Hook;

TEST(HookCounters, CountsEachKindOfEventOfTheRunningHooks) {
    MemoryHooks hooks;
    HookCounters counters;
    counters.Attach(hooks);
    for (const Hook h : {Hook::KeyMonitor, Hook::Mouse, Hook::JavaMonitor}) {
        ASSERT_TRUE(hooks.Start(h).ok);
    }
    hooks.RaiseKeyPress();
    hooks.RaiseKeyPress();
    hooks.RaiseKeyRelease();
    hooks.RaiseMouse(MouseMessage::LeftDown);
    hooks.RaiseMouse(MouseMessage::LeftUp);
    hooks.RaiseMouse(MouseMessage::RightDown);
    hooks.RaiseJava();
    EXPECT_EQ(counters.keyPresses(), 2u);
    EXPECT_EQ(counters.keyReleases(), 1u);
    EXPECT_EQ(counters.mouseEvents(), 3u);
    EXPECT_EQ(counters.javaEvents(), 1u);
    EXPECT_FALSE(counters.stopRequested());

    counters.ResetCounters();
    EXPECT_EQ(counters.keyPresses() + counters.keyReleases() + counters.mouseEvents() +
                  counters.javaEvents(),
              0u);
}

TEST(HookCounters, EscSetsTheStopFlagOnlyWhileTheEscHookRuns) {
    MemoryHooks hooks;
    HookCounters counters;
    counters.Attach(hooks);
    hooks.RaiseEsc();
    EXPECT_FALSE(counters.stopRequested());
    ASSERT_TRUE(hooks.Start(Hook::Esc).ok);
    hooks.RaiseEsc();
    EXPECT_TRUE(counters.stopRequested());
    counters.ClearStop();
    EXPECT_FALSE(counters.stopRequested());
    hooks.Stop(Hook::Esc);
    hooks.RaiseEsc();
    EXPECT_FALSE(counters.stopRequested());
}

TEST(HookCounters, StoppedHooksAreNotCounted) {
    MemoryHooks hooks;
    HookCounters counters;
    counters.Attach(hooks);
    ASSERT_TRUE(hooks.Start(Hook::KeyMonitor).ok);
    hooks.Stop(Hook::KeyMonitor);
    hooks.RaiseKeyPress();
    hooks.RaiseMouse(MouseMessage::LeftDown);
    EXPECT_EQ(counters.keyPresses(), 0u);
    EXPECT_EQ(counters.mouseEvents(), 0u);
}

TEST(HookCounters, AFailedStartIsReportedWithItsErrorAndLeavesTheHookStopped) {
    MemoryHooks hooks;
    hooks.FailStart(Hook::Esc, 5, u"Access is denied."_s);
    const HookStartResult r = hooks.Start(Hook::Esc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(hooks.IsRunning(Hook::Esc));
    EXPECT_EQ(EscHookFailureMessage(r),
              u"Failed to start hook to monitor Esc key.\nError code: 5. Access is denied."_s);
    EXPECT_TRUE(hooks.Start(Hook::Esc).ok);
}

} // namespace
} // namespace qv
