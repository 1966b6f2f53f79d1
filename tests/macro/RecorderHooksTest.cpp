#include "macro/RecorderHooks.h"

#include "macro/MouseCapture.h"
#include "platform/memory/MemoryHooks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Hook = InputHooks::Hook;
using State = RecorderHooks::State;

QString Running(const MemoryHooks& hooks) {
    QStringList on;
    if (hooks.IsRunning(Hook::RecorderKeys)) {
        on << u"keys"_s;
    }
    if (hooks.IsRunning(Hook::Mouse)) {
        on << u"mouse"_s;
    }
    return on.join(u' ');
}

// What the user does between the program and other applications, and what runs after each.
struct Switch {
    enum Kind { Other, OtherPaused, Program } kind;
    State state;
    QString running;
};

struct HooksCase {
    const char* name;
    std::optional<Hook> failing;
    std::vector<Switch> switches;
};

TEST(RecorderHooks, RunOnlyWhileAnotherApplicationIsActive) {
    const HooksCase cases[] = {
        {"leaving starts both, coming back stops both, leaving again starts them again",
         std::nullopt,
         {{Switch::Other, State::Running, u"keys mouse"_s},
          {Switch::Other, State::Running, u"keys mouse"_s},
          {Switch::Program, State::Waiting, u""_s},
          {Switch::Program, State::Waiting, u""_s},
          {Switch::Other, State::Running, u"keys mouse"_s}}},
        {"a paused recorder starts nothing",
         std::nullopt,
         {{Switch::OtherPaused, State::Waiting, u""_s},
          {Switch::Other, State::Running, u"keys mouse"_s}}},
        {"a key hook that fails keeps recording off for good",
         Hook::RecorderKeys,
         {{Switch::Other, State::Off, u""_s},
          {Switch::Program, State::Off, u""_s},
          {Switch::Other, State::Off, u""_s}}},
        {"a mouse hook that fails stops the key hook again",
         Hook::Mouse,
         {{Switch::Other, State::Off, u""_s}, {Switch::Other, State::Off, u""_s}}},
    };
    for (const HooksCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryHooks hooks;
        if (c.failing) {
            hooks.FailStart(*c.failing, 5, u"refused"_s);
        }
        RecorderHooks recorder(&hooks);
        EXPECT_EQ(recorder.state(), State::Waiting);
        for (const Switch& s : c.switches) {
            if (s.kind == Switch::Program) {
                recorder.ProgramActive();
            } else {
                recorder.OtherApplicationActive(s.kind == Switch::OtherPaused);
            }
            EXPECT_EQ(recorder.state(), s.state);
            EXPECT_EQ(Running(hooks), s.running);
        }
    }
}

TEST(RecorderHooks, ClosingTheRecorderStopsRunningHooks) {
    MemoryHooks hooks;
    {
        RecorderHooks recorder(&hooks);
        recorder.OtherApplicationActive(false);
        ASSERT_EQ(Running(hooks), u"keys mouse"_s);
    }
    EXPECT_EQ(Running(hooks), u""_s);

    RecorderHooks without(nullptr);
    without.OtherApplicationActive(false);
    EXPECT_EQ(without.state(), State::Off);
}

TEST(MouseCapture, OnlyTheBareCommandWordsWaitForAPosition) {
    const std::pair<const char*, bool> cases[] = {
        {"*ML(", true},   {"*mr(", true},  {"*Dl(", true}, {"*ML(1,2)", false}, {"*ML", false},
        {" *ML(", false}, {"*MM(", false}, {"", false},    {"\\*ML(", false},   {"*ML((", false},
    };
    for (const auto& [text, waits] : cases) {
        EXPECT_EQ(MouseCapture::IsUnfinishedCommand(QString::fromUtf8(text)), waits) << text;
    }
}

TEST(MouseCapture, TheClickOfTheCommandsButtonFillsTheCell) {
    struct Case {
        const char* cell;
        MouseMessage click;
        std::optional<QString> filled;
    };
    const Case cases[] = {
        {"*ML(", MouseMessage::LeftDown, u"*ML(412,230)"_s},
        {"*ml(", MouseMessage::NcLeftDown, u"*ML(412,230)"_s},
        {"*DL(", MouseMessage::LeftDown, u"*DL(412,230)"_s},
        {"*MR(", MouseMessage::RightDown, u"*MR(412,230)"_s},
        {"*mr(", MouseMessage::NcRightDown, u"*MR(412,230)"_s},
        {"*ML(", MouseMessage::RightDown, std::nullopt},
        {"*ML(", MouseMessage::LeftUp, std::nullopt},
        {"*MR(", MouseMessage::LeftDown, std::nullopt},
        {"*MR(", MouseMessage::MiddleDown, std::nullopt},
        // The user moved on to another cell: the click is not taken.
        {"abc", MouseMessage::LeftDown, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        MemoryHooks hooks;
        MouseCapture capture;
        ASSERT_TRUE(capture.Arm(&hooks));
        ASSERT_TRUE(hooks.IsRunning(Hook::Mouse));
        EXPECT_EQ(capture.Click(c.click, QString::fromUtf8(c.cell), {412, 230}), c.filled);
        // Filled: disarmed and the hook stopped; otherwise still waiting for the right click.
        EXPECT_EQ(capture.armed(), !c.filled.has_value());
        EXPECT_EQ(hooks.IsRunning(Hook::Mouse), !c.filled.has_value());
    }
}

TEST(MouseCapture, ArmsOnlyWhenTheMouseHookStarts) {
    MemoryHooks hooks;
    hooks.FailStart(Hook::Mouse, 5, u"refused"_s);
    MouseCapture capture;
    EXPECT_FALSE(capture.Arm(&hooks));
    EXPECT_FALSE(capture.armed());
    EXPECT_EQ(capture.Click(MouseMessage::LeftDown, u"*ML("_s, {1, 2}), std::nullopt);
    EXPECT_FALSE(capture.Arm(nullptr));

    MemoryHooks working;
    {
        MouseCapture armed;
        ASSERT_TRUE(armed.Arm(&working));
    }
    EXPECT_FALSE(working.IsRunning(Hook::Mouse));
}

} // namespace
} // namespace qv
