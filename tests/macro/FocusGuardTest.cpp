// The focus guard on the in-memory desktop and a fake clock: which windows may hold the focus
// while a load types, and that nothing more is sent once another application has it.
#include "macro/FocusGuard.h"

#include "FakeLoadHost.h"
#include "FakeLoadUi.h"
#include "ScriptedScope.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadRun.h"
#include "macro/LoadSetup.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

constexpr qint64 kTargetProcess = 4100;
constexpr qint64 kOtherProcess = 4200;
const QString kForeignTitle = u"Team Chat - 3 new messages"_s;
const QString kStopFirstLine =
    u"Load stopped - the active window does not belong to the target application"_s;

class FocusGuardLoad : public ::testing::Test {
protected:
    FocusGuardLoad() : load(LoadDefaults{}) {
        load.NewLoad();
        load.targetWindow = u"Orders"_s;
        load.options.pasteLoad = false; // keystrokes: every character is an event of its own
        load.delays.cellDelay = 0.25;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.delays.hourGlass = 0;
        target = desktop.AddWindow(u"Orders"_s);
        desktop.SetProcess(target, kTargetProcess);
        progress = desktop.AddWindow(u"Quorvane: Esc to stop load"_s);
        desktop.SetOwnProcess(progress, true);
        other = desktop.AddWindow(u"Invoices"_s);
        desktop.SetProcess(other, kOtherProcess);
        foreign = desktop.AddWindow(kForeignTitle);
        desktop.SetProcess(foreign, kOtherProcess + 1);
        dialog = desktop.AddWindow(u"Decimal Places"_s);
        desktop.SetProcess(dialog, kTargetProcess);
        desktop.SetForeground(other);
        counters.Attach(hooks);
        host.automatic = true;
        desktop.SetInputListener([this](const QString& action) {
            log << QStringLiteral("%1 %2").arg(desktop.ForegroundWindow()).arg(action);
            if (action.startsWith(u"chardown") || action.startsWith(u"down")) {
                ++presses;
            }
            if (onInput) {
                onInput(action);
            }
        });
    }

    void Rows(int count, const QString& cell) {
        for (int row = 1; row <= count; ++row) {
            load.main().SetCells(1, row, cell);
        }
    }

    LoadReport Start(bool guard = true) {
        runner = std::make_unique<LoadRunner>(
            load, LoadEnvironment{desktop, clipboard, counters, clock, &hooks, &ui});
        runner->SetFocusGuard(guard);
        return StartLoad(*runner, host, scope);
    }

    // The key presses that reached `window`.
    int PressesIn(WindowId window) const {
        int n = 0;
        const QString prefix = QString::number(window) + u' ';
        for (const QString& line : log) {
            if (line.startsWith(prefix) &&
                (line.contains(u" chardown ") || line.contains(u" down "))) {
                ++n;
            }
        }
        return n;
    }

    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryHooks hooks;
    HookCounters counters;
    test::FakeLoadUi ui;
    test::FakeLoadHost host;
    test::ScriptedScope scope;
    LoadDocument load;
    std::unique_ptr<LoadRunner> runner;
    WindowId target = 0;
    WindowId progress = 0;
    WindowId other = 0;
    WindowId foreign = 0;
    WindowId dialog = 0;
    QStringList log; // "<foreground> <action>" for every key event
    int presses = 0;
    std::function<void(const QString&)> onInput;
};

// What takes the focus after the first row's keys, while the cell delay runs.
struct Situation {
    const char* name;
    enum class To { Target, Dialog, Progress, Foreign, Other, Nothing } to;
    bool stops;
    QString secondLine;
};

class FocusSituations : public FocusGuardLoad, public ::testing::WithParamInterface<Situation> {};

TEST_P(FocusSituations, StopBeforeTheNextCellOnlyWhenTheFocusLeftTheTargetApplication) {
    const Situation& s = GetParam();
    Rows(3, u"abc"_s);
    const WindowId to = s.to == Situation::To::Target     ? target
                        : s.to == Situation::To::Dialog   ? dialog
                        : s.to == Situation::To::Progress ? progress
                        : s.to == Situation::To::Foreign  ? foreign
                        : s.to == Situation::To::Other    ? other
                                                          : 0;
    onInput = [&](const QString& action) {
        if (presses == 3 && action == u"charup c") {
            desktop.SetForeground(to);
        }
    };
    const LoadReport report = Start();
    if (s.stops) {
        EXPECT_EQ(report.result, LoadResult::Failed);
        EXPECT_EQ(report.errorText, kStopFirstLine + u'\n' + s.secondLine);
        EXPECT_EQ(presses, 3);
        EXPECT_EQ(report.rows, 1);
        EXPECT_TRUE(report.text.startsWith(u"Load stopped with an error\n\n"_s + kStopFirstLine));
    } else {
        EXPECT_EQ(report.result, LoadResult::Completed) << report.errorText.toStdString();
        EXPECT_EQ(presses, 9);
        EXPECT_EQ(PressesIn(to), to == target ? 9 : 6);
    }
    if (to != target) {
        EXPECT_EQ(PressesIn(target), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusSituations,
    ::testing::Values(
        Situation{"TheTargetItself", Situation::To::Target, false, {}},
        Situation{"ADialogOfTheTargetProcess", Situation::To::Dialog, false, {}},
        Situation{"OurOwnProgressWindow", Situation::To::Progress, false, {}},
        Situation{"AWindowOfAnotherProcess", Situation::To::Foreign, true, kForeignTitle},
        Situation{"AnotherApplicationTheLoadNeverActivated", Situation::To::Other, true,
                  u"Invoices"_s},
        Situation{"NoWindowAtAll", Situation::To::Nothing, true, u"(no window is active)"_s}),
    [](const ::testing::TestParamInfo<Situation>& c) { return std::string(c.param.name); });

TEST_F(FocusGuardLoad, AMomentWithoutAnyActiveWindowWhileADialogClosesIsNoStop) {
    Rows(2, u"x"_s);
    onInput = [&](const QString& action) {
        if (action == u"charup x" && presses == 1) {
            desktop.SetForeground(0);
            // The target takes the focus back after the cell delay; nothing is sent meanwhile.
            clock.After(400, [&] { desktop.SetForeground(dialog); });
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Completed) << report.errorText.toStdString();
    EXPECT_EQ(PressesIn(dialog), 1);
    EXPECT_EQ(PressesIn(0), 0);
}

TEST_F(FocusGuardLoad,
       AWindowThatDoesNotTellItsProcessIsForeignEvenWhenTheTargetDoesNotTellEither) {
    desktop.SetProcess(target, 0);
    desktop.SetProcess(foreign, 0);
    Rows(2, u"x"_s);
    onInput = [&](const QString& action) {
        if (action == u"charup x") {
            desktop.SetForeground(foreign);
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_EQ(PressesIn(foreign), 0);
}

TEST_F(FocusGuardLoad, AWindowAChangeWindowCommandActivatedIsTheTargetFromThenOn) {
    load.main().SetCells(1, 1, u"a"_s);
    load.main().SetCells(2, 1, u"*CW(Invoices)"_s);
    load.main().SetCells(3, 1, u"b"_s);
    load.main().SetCells(1, 2, u"c"_s);
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Completed) << report.errorText.toStdString();
    EXPECT_EQ(PressesIn(target), 1);
    EXPECT_EQ(PressesIn(other), 2);

    // After the change, the former target's application is another application.
    log.clear();
    presses = 0;
    onInput = [&](const QString& action) {
        if (action == u"charup b") {
            desktop.SetForeground(dialog);
        }
    };
    const LoadReport second = Start();
    EXPECT_EQ(second.result, LoadResult::Failed);
    EXPECT_EQ(second.errorText, kStopFirstLine + u"\nDecimal Places"_s);
    EXPECT_EQ(PressesIn(dialog), 0);
}

TEST_F(FocusGuardLoad, PromptsAndStepModeAreNoForeignWindows) {
    const WindowId prompt = desktop.AddWindow(u"Quorvane Prompt"_s);
    desktop.SetOwnProcess(prompt, true);
    const WindowId step = desktop.AddWindow(u"Step Mode"_s);
    desktop.SetOwnProcess(step, true);
    load.main().SetCells(1, 1, u"PROMPT(Check the total)"_s);
    load.main().SetCells(2, 1, u"x"_s);
    load.main().SetCells(1, 2, u"y"_s);
    ui.onPrompt = [&] {
        desktop.SetForeground(prompt);
    };
    ui.onStep = [&] {
        desktop.SetForeground(step);
    };
    scope.answer = [](LoadParamsRec& params) {
        params.stepMode = true;
        return true;
    };
    host.automatic = false;
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Completed) << report.errorText.toStdString();
    EXPECT_EQ(PressesIn(target), 2);
    EXPECT_EQ(ui.events.count(u"step?"_s), 4);
}

TEST_F(FocusGuardLoad, NotOneKeyPressOnceTheForeignFocusIsSeenInsideALongKeystrokeCell) {
    Rows(2, u"{RIGHT 1000}"_s);
    int switchedAt = -1;
    onInput = [&](const QString& action) {
        if (presses == 100 && action.startsWith(u"down") && switchedAt < 0) {
            desktop.SetForeground(foreign);
            switchedAt = int(log.size());
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_EQ(report.errorText, kStopFirstLine + u'\n' + kForeignTitle);
    ASSERT_GT(switchedAt, 0);
    // The key in flight is let go; nothing else follows.
    EXPECT_EQ(log.mid(switchedAt), QStringList{QString::number(foreign) + u" up Right ext"_s});
    EXPECT_EQ(presses, 100);
    // Between keys only the desktop's focus events are looked at: no question per key.
    EXPECT_LE(desktop.focusTokenQueries(), 3);
}

TEST_F(FocusGuardLoad, TheModifiersHeldWhenTheFocusLeftAreReleasedAndNothingIsPressed) {
    Rows(1, u"+{RIGHT}+{RIGHT}+{RIGHT}"_s);
    int switchedAt = -1;
    onInput = [&](const QString& action) {
        if (action == u"up Right ext" && switchedAt < 0) {
            desktop.SetForeground(foreign);
            switchedAt = int(log.size());
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Failed);
    ASSERT_GT(switchedAt, 0);
    EXPECT_TRUE(log.contains(QString::number(target) + u" down Shift"_s));
    EXPECT_EQ(log.mid(switchedAt), QStringList{QString::number(foreign) + u" up Shift"_s});
}

TEST_F(FocusGuardLoad, OneFocusQuestionPerCellWhileTheFocusStaysInTheTarget) {
    Rows(20, u"ab"_s);
    load.main().SetCells(2, 1, u"cd"_s);
    for (int row = 1; row <= 20; ++row) {
        load.main().SetCells(2, row, u"cd"_s);
    }
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Completed);
    // The first cell judges the target closely (and asks once more to remember it); every
    // other cell asks once.
    EXPECT_EQ(desktop.focusTokenQueries(), 40 + 1);
    EXPECT_EQ(desktop.followedWindows().first(), target);
}

TEST_F(FocusGuardLoad, SwitchedOffTheLoadGoesOnAsItAlwaysDid) {
    Rows(3, u"abc"_s);
    onInput = [&](const QString& action) {
        if (presses == 3 && action == u"charup c") {
            desktop.SetForeground(foreign);
        }
    };
    const LoadReport report = Start(false);
    EXPECT_EQ(report.result, LoadResult::Completed);
    EXPECT_EQ(PressesIn(foreign), 6);
    EXPECT_EQ(desktop.focusTokenQueries(), 0);
}

TEST_F(FocusGuardLoad, APasteWhoseKeysWereCutShortDoesNotWaitForTheTargetToFetchIt) {
    load.options.pasteLoad = true;
    load.runLoad.loadControl = true;
    Rows(2, u"value"_s);
    onInput = [&](const QString& action) {
        if (action == u"down LCtrl") {
            desktop.SetForeground(foreign);
            hooks.RaiseKeyPress();
        } else if (action.startsWith(u"up")) {
            hooks.RaiseKeyRelease();
        } else if (action.startsWith(u"down")) {
            hooks.RaiseKeyPress();
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_EQ(PressesIn(foreign), 0);
    EXPECT_LT(clock.NowMs(), 10'000);
}

TEST(FocusGuardMessage, NamesTheActiveWindowOrNone) {
    EXPECT_EQ(FocusGuard::StopMessage(7, u"xterm"_s), kStopFirstLine + u"\nxterm"_s);
    EXPECT_EQ(FocusGuard::StopMessage(0, QString()), kStopFirstLine + u"\n(no window is active)"_s);
}

} // namespace
} // namespace qv
