#include "macro/KeySender.h"

#include "platform/HookCounters.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct KeySenderFixture : ::testing::Test {
    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryHooks hooks;
    HookCounters counters;
    Waiter waiter{clock, [this] {
                      return counters.stopRequested();
                  }};
    KeySender sender{desktop, waiter, &counters};

    KeySenderFixture() {
        counters.Attach(hooks);
        sender.SetHoldTimes({0, 0});
    }

    QString Send(const QString& text, int* events = nullptr) {
        desktop.ClearActions();
        const SendKeysResult r = sender.SendKeys(text, false);
        if (events != nullptr) {
            *events = r.events;
        }
        return desktop.actions().join(u" | "_s);
    }

    QString Timed() const { return desktop.timedActions().join(u" | "_s); }

    // The key monitor answers every press and release after `delayMs`.
    void MonitorAnswersAfter(int delayMs) {
        ASSERT_TRUE(hooks.Start(InputHooks::Hook::KeyMonitor).ok);
        desktop.SetInputListener([this, delayMs](const QString& action) {
            const bool press = action.startsWith(u"down"_s) || action.startsWith(u"chardown"_s);
            clock.After(delayMs,
                        [this, press] { press ? hooks.RaiseKeyPress() : hooks.RaiseKeyRelease(); });
        });
    }
};

struct SendCase {
    const char16_t* text;
    bool legacy;
    const char16_t* actions;
    int events;
};

TEST_F(KeySenderFixture, SendsTheKeysAndCountsTheEvents) {
    const SendCase cases[] = {
        // Ctrl held by a symbol: the character goes through the layout.
        {u"^v", false, u"down LCtrl | down key:V | up key:V | up LCtrl", 7},
        {u"^c^abc", false,
         u"down LCtrl | down key:C | up key:C | up LCtrl | chardown a | charup a | chardown b"
         u" | charup b | chardown c | charup c",
         16},
        // Ctrl+S counts one event more.
        {u"^s", false, u"down LCtrl | down key:S | up key:S | up LCtrl", 8},
        {u"*S", false, u"down RCtrl ext | down key:S | up key:S | up RCtrl ext", 8},
        {u"%a", false, u"down LAlt | down key:A | up key:A | up LAlt", 5},
        {u"&a", false, u"down RAlt ext | down key:A | up key:A | up RAlt ext", 10},
        {u"+{TAB}", false, u"down Shift | down Tab | up Tab | up Shift", 8},
        {u"{TAB}{TAB}", false, u"down Tab | up Tab | down Tab | up Tab", 8},
        {u"{TAB 2}", false, u"down Tab | up Tab | down Tab | up Tab", 8},
        // Shift held by a symbol does not change a character sent as itself...
        {u"+ab", false, u"down Shift | chardown a | charup a | chardown b | charup b | up Shift",
         10},
        // ...but does in legacy mode, where no extra Shift is pressed while one is held.
        {u"+aB", true,
         u"down Shift legacy | down key:A legacy | up key:A legacy | down key:B legacy"
         u" | up key:B legacy | up Shift legacy",
         10},
        {u"aB", true,
         u"down key:A legacy | up key:A legacy | down Shift legacy | down key:B legacy"
         u" | up key:B legacy | up Shift legacy",
         10},
        // A blank always goes through the layout.
        {u"a b", false, u"chardown a | charup a | down key:  | up key:  | chardown b | charup b",
         9},
        // Keypad groups.
        {u"{NUMPAD 5 3}", false, u"down Num5 | up Num5 | down Num5 | up Num5 | down Num5 | up Num5",
         9},
        {u"{NUMPAD /}", false, u"down Num/ ext | up Num/ ext", 3},
        {u"{NUMPAD ENTER}{ENTER}", false,
         u"down NumEnter ext | up NumEnter ext | down Enter"
         u" | up Enter",
         6},
        {u"{NUMPAD x}", false, u"down key:X | up key:X", 3},
        {u"{HOME}{DOWN}", false, u"down Home ext | up Home ext | down Down ext | up Down ext", 5},
        {u"{ESC}", false, u"down Esc | up Esc", 2},
        {u"{CAPSLOCK}{NUMLOCK}{PRNTSCRN}", false,
         u"down CapsLock | up CapsLock | down NumLock ext | up NumLock ext | down PrintScreen"
         u" | up PrintScreen",
         10},
        {u"{}{TAB 0}", false, u"", 0},
        {u"%", false, u"down LAlt | up LAlt", 2},
        // Keys still held at the end are released, Alt before Ctrl before Shift.
        {u"+^%x", false,
         u"down Shift | down LCtrl | down LAlt | down key:X | up key:X | up LAlt | up LCtrl"
         u" | up Shift",
         13},
    };
    for (const auto& c : cases) {
        sender.SetLegacyMode(c.legacy);
        int events = -1;
        EXPECT_EQ(Send(QString::fromUtf16(c.text), &events), QString::fromUtf16(c.actions))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(events, c.events) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(KeySenderFixture, ACharacterTheLayoutLacksIsTypedAsItselfInEveryMode) {
    int events = 0;
    EXPECT_EQ(Send(u"€"_s, &events), u"chardown € | charup €"_s);
    EXPECT_EQ(events, 3);

    // Legacy mode and a held Ctrl or Alt go through the layout, which cannot type it: the
    // desktop sends the character itself (Ctrl+S on a keyboard without Latin letters).
    sender.SetLegacyMode(true);
    EXPECT_EQ(Send(u"€"_s, &events), u"chardown € | charup €"_s);
    EXPECT_EQ(events, 3);
    sender.SetLegacyMode(false);
    EXPECT_EQ(Send(u"^€"_s, &events), u"down LCtrl | chardown € | charup € | up LCtrl"_s);
    EXPECT_EQ(events, 7);
}

TEST_F(KeySenderFixture, ACharacterTheDesktopCannotTypeEndsTheTextWithTheReason) {
    desktop.SetUntypable(U'€', u"no free keycode"_s);
    for (const bool legacy : {false, true}) {
        sender.SetLegacyMode(legacy);
        desktop.ClearActions();
        const SendKeysResult r = sender.SendKeys(u"+a€b{TAB}"_s, false);
        EXPECT_EQ(r.failure, u"The character '€' could not be typed: no free keycode."_s);
        EXPECT_FALSE(r.stopped);
        // Nothing after it is sent, and the held Shift goes up.
        const QString actions = desktop.actions().join(u" | "_s);
        EXPECT_FALSE(actions.contains(u"b"_s, Qt::CaseInsensitive)) << actions.toStdString();
        EXPECT_FALSE(actions.contains(u"Tab"_s)) << actions.toStdString();
        EXPECT_TRUE(actions.endsWith(u"up Shift"_s) || actions.endsWith(u"up Shift legacy"_s))
            << actions.toStdString();
    }
    // The next text starts clean.
    EXPECT_TRUE(sender.SendKeys(u"x"_s, false).failure.isEmpty());
}

TEST_F(KeySenderFixture, LayoutCharactersPressTheOneModifierTheyNeed) {
    // € on AltGr (Ctrl+Alt): right Alt stands for both.
    desktop.SetLayoutKey(U'€', LayoutKeystroke{'E', false, true, true});
    sender.SetLegacyMode(true);
    int events = 0;
    EXPECT_EQ(Send(u"€"_s, &events),
              u"down RAlt ext legacy | down key:E legacy | up key:E legacy | up RAlt ext legacy"_s);
    EXPECT_EQ(events, 10);
    // With right Alt already held, the Ctrl half is pressed.
    EXPECT_EQ(Send(u"&€"_s, &events),
              u"down RAlt ext legacy | down LCtrl legacy | down key:E legacy | up key:E legacy"
              u" | up LCtrl legacy | up RAlt ext legacy"_s);
    EXPECT_EQ(events, 14);
    // A character needing Shift while Ctrl is held gets no Shift.
    EXPECT_EQ(Send(u"^A"_s, &events),
              u"down LCtrl legacy | down key:A legacy | up key:A legacy | up LCtrl legacy"_s);
    EXPECT_EQ(events, 7);
}

TEST_F(KeySenderFixture, KeysAreHeldForTheirHoldTime) {
    sender.SetHoldTimes({50, 30});
    desktop.ClearActions();
    sender.SendKeys(u"^a^{CAPSLOCK}b"_s, false);
    EXPECT_EQ(Timed(), u"0: down LCtrl | 30: down key:A | 80: up key:A | 80: up LCtrl"
                       u" | 80: down CapsLock | 110: up CapsLock | 110: chardown b"
                       u" | 160: charup b"_s);
}

TEST_F(KeySenderFixture, AcknowledgedKeysWaitForTheKeyMonitor) {
    MonitorAnswersAfter(5);
    desktop.ClearActions();
    sender.SendKeys(u"a{TAB}"_s, true);
    EXPECT_EQ(Timed(), u"0: chardown a | 5: charup a | 10: down Tab | 15: up Tab"_s);
    EXPECT_EQ(clock.NowMs(), 20);
}

// A desktop that queues the keys of a text (as a display connection's buffer does) must have
// sent every key before a pause: a key held for a while is down meanwhile, and the key monitor
// cannot acknowledge a key that has not gone out.
TEST_F(KeySenderFixture, QueuedKeysGoOutBeforeEveryPauseAndAtTheEnd) {
    desktop.SetQueuesBatches(true);
    sender.SetHoldTimes({50, 30});
    desktop.ClearActions();
    sender.SendKeys(u"^a^{CAPSLOCK}b"_s, false);
    EXPECT_EQ(Timed(), u"0: down LCtrl | 30: down key:A | 80: up key:A | 80: up LCtrl"
                       u" | 80: down CapsLock | 110: up CapsLock | 110: chardown b"
                       u" | 160: charup b"_s);

    sender.SetHoldTimes({0, 0});
    MonitorAnswersAfter(5);
    desktop.ClearActions();
    sender.SendKeys(u"a{TAB}"_s, true);
    EXPECT_EQ(Timed(), u"160: chardown a | 165: charup a | 170: down Tab | 175: up Tab"_s);

    // Without pauses nothing is left behind when the text ends.
    desktop.SetInputListener({});
    EXPECT_EQ(Send(u"+x{DOWN}"_s),
              u"down Shift | chardown x | charup x | down Down ext | up Down ext | up Shift"_s);
}

// A long text goes out in parts, so that the target works while the rest is queued and a stop
// ends it after one part; the held keys are still released.
TEST_F(KeySenderFixture, AStopEndsAQueuedRepeatAfterAPartAndReleasesTheHeldKeys) {
    desktop.SetQueuesBatches(true);
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::Esc).ok);
    int delivered = 0;
    desktop.SetInputListener([&](const QString& action) {
        if (action.startsWith(u"down Left"_s) && ++delivered == 1) {
            hooks.RaiseEsc();
        }
    });
    desktop.ClearActions();
    const SendKeysResult r = sender.SendKeys(u"+{LEFT 50000000}x"_s, false);
    EXPECT_TRUE(r.stopped);
    EXPECT_GE(delivered, 1);
    EXPECT_LT(desktop.actions().size(), 1000);
    ASSERT_FALSE(desktop.actions().isEmpty());
    EXPECT_EQ(desktop.actions().last(), u"up Shift"_s);
    EXPECT_FALSE(desktop.actions().contains(u"chardown x"_s));
}

TEST_F(KeySenderFixture, PrintScreenPressIsNotAcknowledged) {
    MonitorAnswersAfter(5);
    desktop.ClearActions();
    sender.SendKeys(u"{PRNTSCRN}"_s, true);
    EXPECT_EQ(Timed(), u"0: down PrintScreen | 0: up PrintScreen"_s);
}

TEST_F(KeySenderFixture, AMonitorThatNeverAnswersDoesNotHangTheSend) {
    sender.SetAcknowledgeTimeout(100);
    desktop.ClearActions();
    sender.SendKeys(u"a"_s, true);
    EXPECT_EQ(Timed(), u"0: chardown a | 100: charup a"_s);
    EXPECT_EQ(clock.NowMs(), 200);
}

TEST_F(KeySenderFixture, EscStopsAnAbsurdRepeatAndReleasesTheHeldKeys) {
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::Esc).ok);
    int downs = 0;
    desktop.SetInputListener([&](const QString& action) {
        if (action.startsWith(u"down Left"_s) && ++downs == 1000) {
            hooks.RaiseEsc();
        }
    });
    desktop.ClearActions();
    const SendKeysResult r = sender.SendKeys(u"+{LEFT 50000000}x"_s, false);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(downs, 1000);
    ASSERT_FALSE(desktop.actions().isEmpty());
    EXPECT_EQ(desktop.actions().last(), u"up Shift"_s);
    EXPECT_FALSE(desktop.actions().contains(u"chardown x"_s));
}

TEST_F(KeySenderFixture, EscDeliveredByTheEventLoopStopsARepeatWithZeroHoldTimes) {
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::Esc).ok);
    // The Esc arrives as an event: only a pump delivers it, and no hold time pumps.
    clock.At(0, [&] { hooks.RaiseEsc(); });
    desktop.ClearActions();
    const SendKeysResult r = sender.SendKeys(u"{LEFT 50000000}"_s, false);
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(desktop.actions().size(), 1000);
}

TEST_F(KeySenderFixture, ARepeatOfCharactersTheDesktopCannotTypeEndsAtOnce) {
    desktop.SetUntypable(U'€', u"no free keycode"_s);
    desktop.SetUntypable(U'日', u"no free keycode"_s);
    sender.SetLegacyMode(true);
    int events = -1;
    EXPECT_EQ(Send(u"{€日 2000000000}x"_s, &events), u""_s);
    EXPECT_EQ(events, 0);
}

TEST_F(KeySenderFixture, TheTextsOwnEscDoesNotCutItShort) {
    ASSERT_TRUE(hooks.Start(InputHooks::Hook::Esc).ok);
    // The Esc hook sees the program's own Esc, as it does on a real desktop.
    desktop.SetInputListener([&](const QString& action) {
        if (action == u"down Esc"_s) {
            hooks.RaiseEsc();
        }
    });
    desktop.ClearActions();
    const SendKeysResult r = sender.SendKeys(u"{ESC}ab"_s, false);
    EXPECT_TRUE(r.pressedEsc);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(desktop.actions().join(u" | "_s),
              u"down Esc | up Esc | chardown a | charup a | chardown b | charup b"_s);
    EXPECT_TRUE(counters.stopRequested()); // the load skips its next Esc check itself

    // A later text is stoppable again.
    desktop.ClearActions();
    const SendKeysResult next = sender.SendKeys(u"cd"_s, false);
    EXPECT_TRUE(next.stopped);
    EXPECT_FALSE(next.pressedEsc);
    EXPECT_TRUE(desktop.actions().isEmpty());
}

} // namespace
} // namespace qv
