// The load run and Start Load on the in-memory desktop and a fake clock: what reaches the target,
// in which order, after which waits.
#include "macro/LoadRun.h"

#include "FakeLoadHost.h"
#include "FakeLoadUi.h"
#include "FakeScriptEvents.h"
#include "ScriptedScope.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadSetup.h"
#include "macro/ScriptEvents.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QRect>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv {
namespace {

LoadDefaults TestDefaults() {
    LoadDefaults d;
    d.commands = CommandTable::fromLines(
        {u"Command\tGeneric Window\tWeb Form\tDescription"_s, u"*SAVE\t\\^s\t{ENTER}\tSave"_s,
         u"*NOTHING\t\t\tSends nothing"_s, u"TAB\t\\{TAB}\t\\{TAB}\tNext field"_s});
    d.locale = QLocale::c();
    return d;
}

class LoadRunTest : public ::testing::Test {
protected:
    LoadRunTest() : load(TestDefaults()) {
        load.NewLoad();
        load.commandGroup = u"Generic Window"_s;
        load.targetWindow = u"Orders"_s;
        load.delays.cellDelay = 0;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.delays.hourGlass = 0;
        load.delays.SyncCommandDelays(load.commands.commandNames());
        target = desktop.AddWindow(u"Orders"_s);
        desktop.SetForeground(target);
        counters.Attach(hooks);
        desktop.SetInputListener([this](const QString& action) { Observe(action); });
    }

    LoadRunner& Runner() {
        if (!runner) {
            runner = std::make_unique<LoadRunner>(load, LoadEnvironment{desktop, clipboard,
                                                                        counters, clock, &hooks,
                                                                        &ui, &script, nullptr});
            runner->Prepare();
        }
        return *runner;
    }

    // One row of the main sheet.
    void Row(int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            load.main().SetCells(c + 1, row, cells[c]);
        }
    }

    LoadResult Run(int firstRow = 1, int lastRow = -1, QString* error = nullptr) {
        QString text;
        const LoadResult r = Runner().RunLoad(LoadDocument::Main, firstRow,
                                              lastRow < 0 ? load.main().LastRow() : lastRow, 1,
                                              load.main().LastCol(), text);
        if (error != nullptr) {
            *error = text;
        }
        return r;
    }

    // What the target saw, compactly: "paste:<text>", "type:<text>", "{TAB}", "+{TAB}", "^s"…
    void Observe(const QString& action) {
        if (action == u"down LCtrl") {
            ctrl = true;
        } else if (action == u"up LCtrl") {
            ctrl = false;
        } else if (action == u"down Shift") {
            shift = true;
        } else if (action == u"up Shift") {
            shift = false;
        } else if ((action == u"down key:V" && ctrl) || (action == u"down Insert ext" && shift)) {
            if (renderOnPaste) {
                clipboard.RequestRender();
            }
            seen << u"paste:"_s + clipboard.text();
        } else if (action.startsWith(u"down key:")) {
            const QString c = action.mid(9).toLower();
            if (ctrl) {
                seen << u"^"_s + c;
            } else {
                AppendTyped(shift ? c.toUpper() : c);
            }
        } else if (action.startsWith(u"chardown ")) {
            AppendTyped(action.mid(9));
        } else if (action.startsWith(u"down ")) {
            seen << (shift ? u"+{"_s : u"{"_s) + action.mid(5).toUpper() + u'}';
        }
        if (action.startsWith(u"down") && ackKeys) {
            hooks.RaiseKeyPress();
        } else if (action.startsWith(u"up") && ackKeys) {
            hooks.RaiseKeyRelease();
        }
        if (onInput) {
            onInput(action);
        }
    }
    void AppendTyped(const QString& c) {
        if (!seen.isEmpty() && seen.last().startsWith(u"type:")) {
            seen.last() += c;
        } else {
            seen << u"type:"_s + c;
        }
    }
    QStringList Pointer() const {
        QStringList out;
        for (const QString& a : desktop.actions()) {
            if (a.startsWith(u"move") || a.startsWith(u"button") || a.startsWith(u"lock") ||
                a == u"unlock") {
                out << a;
            }
        }
        return out;
    }

    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryHooks hooks;
    HookCounters counters;
    test::FakeLoadUi ui;
    test::FakeScriptEvents script;
    LoadDocument load;
    std::unique_ptr<LoadRunner> runner;
    WindowId target = 0;
    QStringList seen;
    bool ctrl = false;
    bool shift = false;
    bool renderOnPaste = false;
    bool ackKeys = false;
    std::function<void(const QString&)> onInput;
};

// --- Cells: data, keystrokes, prefixes, Auto Tab -----------------------------------------------

struct CellCase {
    const char* name;
    bool pasteLoad;
    bool autoTab;
    QString cell;
    QStringList expected;
};

TEST_F(LoadRunTest, EachKindOfCellReachesTheTargetAsTheLoadMethodSays) {
    const CellCase cases[] = {
        {"data pasted, then Tab", true, true, u"abc"_s, {u"paste:abc"_s, u"{TAB}"_s}},
        {"data pasted, no Auto Tab", true, false, u"abc"_s, {u"paste:abc"_s}},
        {"blank cell still tabs", true, true, u""_s, {u"{TAB}"_s}},
        {"blank cell, no Auto Tab", true, false, u""_s, {}},
        {"& drops the Tab and the &", true, true, u"&abc"_s, {u"paste:abc"_s}},
        {"& kept without Auto Tab", true, false, u"&abc"_s, {u"paste:&abc"_s}},
        {"\\ types instead, no Tab", true, true, u"\\ab{TAB}"_s, {u"type:ab"_s, u"{TAB}"_s}},
        {"\\\\ pastes one backslash", true, false, u"\\\\x"_s, {u"paste:\\x"_s}},
        {"keystroke mode types", false, true, u"ab+{TAB}+"_s, {u"type:ab"_s, u"+{TAB}"_s}},
        {"keystroke mode, blank sends nothing", false, true, u""_s, {}},
        {"keystroke mode, \\ pastes", false, true, u"\\abc"_s, {u"paste:abc"_s, u"{TAB}"_s}},
        {"keystroke mode, \\\\ types \\", false, false, u"\\\\a"_s, {u"type:\\a"_s}},
        {"command expands by group", true, false, u"*save"_s, {u"^s"_s}},
        {"command with empty text", true, false, u"*NOTHING"_s, {}},
        {"GOBACK without a browser is data", true, false, u"GOBACK"_s, {u"paste:GOBACK"_s}},
        {"accents and CJK pasted whole", true, false, u"Grüße 日本"_s, {u"paste:Grüße 日本"_s}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        load.main().ClearGrid();
        load.options.pasteLoad = c.pasteLoad;
        load.options.autoTab = c.autoTab;
        Row(1, {c.cell, u"end"_s});
        load.options.cellComment.clear();
        seen.clear();
        QString error;
        // Only the first column: the second marks the row as used.
        EXPECT_EQ(Runner().RunLoad(LoadDocument::Main, 1, 1, 1, 1, error), LoadResult::Completed);
        EXPECT_EQ(seen, c.expected);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(LoadRunTest, CommentCellsSendNothingWaitNothingAndCallNoCellHook) {
    load.options.cellComment = u"//"_s;
    load.delays.cellDelay = 1;
    Row(1, {u"//skip me"_s, u"x"_s});
    Row(2, {u"// also"_s, u"// and"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, QStringList{u"paste:x"_s});
    EXPECT_EQ(script.calls, (QStringList{u"OnCell(2,1)"_s, u"OnRow(1)"_s, u"OnRow(2)"_s}));
    EXPECT_EQ(clock.NowMs(), 1000); // the one cell delay, of the data cell
    EXPECT_EQ(Runner().rowsLoaded(), 2);
}

TEST_F(LoadRunTest, DelaysComeWhereTheyBelongAndAddUpInSeconds) {
    load.delays.cellDelay = 0.2;
    load.delays.dataDelay = 0.5;
    load.delays.SetDelay(u"*SAVE"_s, 0.0015);
    load.delays.SetDelay(u"TAB"_s, 0.3);
    load.options.autoTab = true;
    std::vector<qint64> at;
    onInput = [&](const QString& a) {
        if (a.startsWith(u"down") && a != u"down LCtrl") {
            at.push_back(clock.NowMs());
        }
    };
    Row(1, {u"a"_s, u"*SAVE"_s, u"*NOTHING"_s, u"b"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    ASSERT_EQ(seen, (QStringList{u"paste:a"_s, u"{TAB}"_s, u"^s"_s, u"paste:b"_s, u"{TAB}"_s}));
    // paste a at 0; Tab after the data delay; Tab's extra delay and the cell delay; *SAVE;
    // its cell delay plus extra (0.2015 s → 201 ms); *NOTHING sends nothing and waits nothing.
    EXPECT_EQ(at, (std::vector<qint64>{0, 500, 1000, 1201, 1701}));
    EXPECT_EQ(clock.NowMs(), 1701 + 300 + 200);
}

TEST_F(LoadRunTest, ACommandDelayThatIsNotANumberStopsTheLoadBeforeTheNextCell) {
    load.delays.SetDelay(u"*SAVE"_s, 0);
    for (auto& row : load.delays.commandDelays) {
        if (row.name == u"*SAVE") {
            row.value = u"soon"_s;
        }
    }
    Row(1, {u"*SAVE"_s, u"after"_s});
    QString error;
    EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
    EXPECT_EQ(seen, QStringList{u"^s"_s});
    EXPECT_EQ(error, u"The extra delay of the command '*SAVE' is not a number."_s);
}

TEST_F(LoadRunTest, ACharacterTheDesktopCannotTypeFailsTheLoadBeforeTheNextKey) {
    // Typed cells: one whose second character has no key left on the desktop.
    load.options.pasteLoad = false;
    desktop.SetUntypable(U'Ł', u"the keyboard mapping has no free keycode"_s);
    Row(1, {u"ab"_s, u"cd"_s});
    Row(2, {u"xŁy"_s, u"after"_s});
    QString error;
    EXPECT_EQ(Run(1, 2, &error), LoadResult::Failed);
    EXPECT_EQ(error, u"The character 'Ł' could not be typed: the keyboard mapping has no free "
                     u"keycode."_s);
    // The cell's typing ends at the character; neither its rest nor the next cell is sent.
    EXPECT_EQ(seen, QStringList{u"type:abcdx"_s});
}

TEST_F(LoadRunTest, PasteKeysTheDesktopCannotSendFailTheLoad) {
    // A layout whose keys carry no 'v' anywhere and no spare keycode for it: the paste never
    // happens, and the load must not go on as if it had.
    desktop.SetUntypable(U'v', u"the keyboard mapping has no free keycode"_s);
    Row(1, {u"ab"_s, u"cd"_s});
    QString error;
    EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
    EXPECT_EQ(error, u"The character 'v' could not be typed: the keyboard mapping has no free "
                     u"keycode."_s);
    EXPECT_FALSE(seen.contains(u"paste:cd"_s));
}

TEST_F(LoadRunTest, SleepCommandsWaitTheirSecondsOrNothing) {
    const std::pair<QString, qint64> cases[] = {
        {u"*SL(1.5)"_s, 1500}, {u"*SL2"_s, 2000}, {u"*sl(0.0004)"_s, 0},
        {u"*SL"_s, 0},         {u"*SL(x)"_s, 0},  {u"*SL()"_s, 0},
    };
    for (const auto& [cell, ms] : cases) {
        SCOPED_TRACE(cell.toStdString());
        load.main().ClearGrid();
        Row(1, {cell});
        seen.clear();
        const qint64 before = clock.NowMs();
        EXPECT_EQ(Run(), LoadResult::Completed);
        EXPECT_EQ(clock.NowMs() - before, ms);
        EXPECT_TRUE(seen.isEmpty());
    }
}

// --- Stopping -------------------------------------------------------------------------------

TEST_F(LoadRunTest, EscByTheHookOrByTheKeyStateStopsAtTheNextCell) {
    hooks.Start(InputHooks::Hook::Esc);
    Row(1, {u"a"_s, u"b"_s, u"c"_s});
    Row(2, {u"d"_s, u"e"_s, u"f"_s});
    onInput = [&](const QString& a) {
        if (a == u"up key:V" && seen.last() == u"paste:b") {
            hooks.RaiseEsc();
        }
    };
    EXPECT_EQ(Run(), LoadResult::Stopped);
    EXPECT_EQ(seen, (QStringList{u"paste:a"_s, u"paste:b"_s}));
    EXPECT_EQ(Runner().rowsLoaded(), 0);

    seen.clear();
    counters.ClearStop();
    onInput = [&](const QString& a) {
        if (a == u"up key:V" && seen.last() == u"paste:e") {
            desktop.SetKeyHeld(Key::Escape, true);
        }
    };
    EXPECT_EQ(Run(), LoadResult::Stopped);
    EXPECT_EQ(seen,
              (QStringList{u"paste:a"_s, u"paste:b"_s, u"paste:c"_s, u"paste:d"_s, u"paste:e"_s}));
}

TEST_F(LoadRunTest, TheEscKeyStateComesFromTheHooksWhenTheyFollowIt) {
    Row(1, {u"a"_s, u"b"_s, u"c"_s});
    hooks.SetKeyHeld(Key::Escape, false);
    desktop.SetKeyHeld(Key::Escape, true); // not asked while the hooks can tell
    onInput = [&](const QString& a) {
        if (a == u"up key:V" && seen.last() == u"paste:a") {
            hooks.SetKeyHeld(Key::Escape, true);
        }
    };
    EXPECT_EQ(Run(), LoadResult::Stopped);
    EXPECT_EQ(seen, QStringList{u"paste:a"_s});
}

TEST_F(LoadRunTest, AnEscTheLoadTypedItselfDoesNotStopIt) {
    hooks.Start(InputHooks::Hook::Esc);
    load.options.pasteLoad = false;
    onInput = [&](const QString& a) {
        if (a == u"down Esc") {
            hooks.RaiseEsc(); // the Esc hook sees the load's own key too
        }
    };
    Row(1, {u"{ESC}"_s, u"a"_s, u"b"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"{ESC}"_s, u"type:ab"_s}));
}

TEST_F(LoadRunTest, AStopDuringALongDelayEndsItAtOnce) {
    hooks.Start(InputHooks::Hook::Esc);
    load.delays.cellDelay = 3600;
    clock.At(250, [&] { hooks.RaiseEsc(); });
    Row(1, {u"a"_s, u"b"_s});
    EXPECT_EQ(Run(), LoadResult::Stopped);
    EXPECT_EQ(seen, QStringList{u"paste:a"_s});
    EXPECT_LE(clock.NowMs(), 252);
}

TEST_F(LoadRunTest, ABusyClipboardIsRetriedEveryTenMilliseconds) {
    clipboard.SetBusyFor(3);
    Row(1, {u"abc"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, QStringList{u"paste:abc"_s});
    EXPECT_EQ(clipboard.setTextCalls(), 4);
    EXPECT_EQ(clock.NowMs(), 30);
}

TEST_F(LoadRunTest, WhereThePasteIsFetchedFromUsItWaitsUntilTheTargetTookIt) {
    clipboard.SetOwnerServesPastes(true);
    renderOnPaste = false;
    // The target asks for the text 40 ms after the paste keys.
    onInput = [&](const QString& a) {
        if (a == u"up key:V") {
            clock.After(40, [&] { seen << u"fetched:"_s + clipboard.RequestRender(); });
        }
    };
    Row(1, {u"abc"_s, u"def"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:"_s, u"fetched:abc"_s, u"paste:"_s, u"fetched:def"_s}));
    EXPECT_EQ(clock.NowMs(), 80);

    // A target that never asks holds each cell for five seconds, no longer.
    onInput = nullptr;
    seen.clear();
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(clock.NowMs(), 80 + 2 * 5000);
}

// --- Commands -------------------------------------------------------------------------------

TEST_F(LoadRunTest, ChangeWindowMovesTheLoadOrFailsWithTheWindowsName) {
    const WindowId other = desktop.AddWindow(u"Invoices - Draft"_s);
    desktop.SetForeground(target);
    load.delays.formDelay = 0.25;
    Row(1, {u"a"_s, u"*CW(Invoices)"_s, u"b"_s, u"*CWOrders"_s, u"c"_s});
    std::vector<WindowId> where;
    onInput = [&](const QString& a) {
        if (a == u"down LCtrl") {
            where.push_back(desktop.ForegroundWindow());
        }
    };
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(where, (std::vector<WindowId>{target, other, target}));
    EXPECT_EQ(clock.NowMs(), 500); // the window delay after each change

    load.main().ClearGrid();
    load.delays.cwTimeout = 2;
    Row(1, {u"*CW(Nowhere,3)"_s, u"never"_s});
    seen.clear();
    const qint64 before = clock.NowMs();
    QString error;
    EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
    EXPECT_EQ(error, u"Unable to find window 'Nowhere,3'"_s);
    EXPECT_GE(clock.NowMs() - before, 3000);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(LoadRunTest, PromptShowsItsTextAndGivesTheFocusBack) {
    load.delays.formDelay = 0.25;
    const WindowId prompt = desktop.AddWindow(u"Quorvane Prompt"_s);
    ui.onPrompt = [&] {
        desktop.SetForeground(prompt);
    };
    Row(1, {u"PROMPT(Check the total)"_s, u"x"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_TRUE(ui.events.contains(u"prompt Check the total"_s));
    EXPECT_EQ(desktop.ForegroundWindow(), target);
    EXPECT_EQ(seen, QStringList{u"paste:x"_s});
    EXPECT_EQ(clock.NowMs(), 250);
}

TEST_F(LoadRunTest, MouseCommandsClickAtTheirPositionAndHideTheProgressWindowForLeftClicks) {
    ui.visible = true;
    load.delays.keyHold = 40;
    Row(1, {u"*ML(100,200)"_s, u"*ML(950,20)"_s, u"*MR(5,6)"_s, u"*DL(7,8)"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(Pointer(), (QStringList{u"move 100,200"_s, u"button Left down"_s, u"button Left up"_s,
                                      u"move 950,20"_s, u"button Left down"_s, u"button Left up"_s,
                                      u"move 5,6"_s, u"button Right down"_s, u"button Right up"_s,
                                      u"move 7,8"_s, u"button Left down"_s, u"button Left up"_s,
                                      u"button Left down"_s, u"button Left up"_s}));
    EXPECT_EQ(ui.events.count(u"progress off"_s), 1); // only the click over the window
    EXPECT_EQ(ui.events.count(u"progress on"_s), 1);
    EXPECT_EQ(clock.NowMs(), 4 * 40);
}

TEST_F(LoadRunTest, BrowserCommandsAreNeverTypedWhenNoBrowserPageIsInFront) {
    // A Browser Control load that goes on as a keystroke load (no browser in front, "Stop if
    // target window not IE" off): data is typed, but a cell that works on the browser stops it.
    load.runLoad.useBC = true;
    load.runLoad.stopIfNotIE = false;
    for (const QString& cell : {u"GOURL(https://example.org/orders)"_s, u"goback"_s, u"GOHOME"_s,
                                u"QUIT"_s, u"*LOV(Acme)"_s, u"*ML"_s, u"*CLEAR"_s}) {
        SCOPED_TRACE(cell.toStdString());
        load.main().ClearGrid();
        seen.clear();
        Row(1, {u"before"_s, cell, u"after"_s});
        QString error;
        EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
        EXPECT_EQ(seen, QStringList{u"paste:before"_s});
        EXPECT_EQ(error, u"The cell '%1' (main sheet, column 2, row 1) is a Browser Control "
                         "command, but no browser page is in front to carry it out."_s.arg(cell));
    }
    // The wait switch is the load's own: nothing to type, nothing to stop for.
    load.main().ClearGrid();
    seen.clear();
    Row(1, {u"WAITONBUSY(0)"_s, u"after"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, QStringList{u"paste:after"_s});
}

TEST_F(LoadRunTest, AMouseCommandWithoutWholeNumbersStopsTheLoadUnclicked) {
    for (const QString& cell : {u"*ML(10.5,20)"_s, u"*ML(x,20)"_s, u"*MR(10)"_s, u"*DL(,)"_s}) {
        SCOPED_TRACE(cell.toStdString());
        load.main().ClearGrid();
        desktop.ClearActions();
        Row(1, {cell, u"after"_s});
        QString error;
        EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
        EXPECT_TRUE(error.contains(cell)) << error.toStdString();
        EXPECT_TRUE(Pointer().isEmpty());
    }
}

TEST_F(LoadRunTest, ScriptCommandsAndHooksGoToARunningScriptOnly) {
    Row(1, {u"PHP(lookup(3))"_s, u"x"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(script.calls,
              (QStringList{u"lookup(3)"_s, u"OnCell(1,1)"_s, u"OnCell(2,1)"_s, u"OnRow(1)"_s}));
    EXPECT_EQ(seen, QStringList{u"paste:x"_s});

    // Without a script the call is not typed into the target: the load stops at that cell.
    script.running = false;
    Runner().Prepare(); // a load that begins without the script
    script.calls.clear();
    seen.clear();
    load.main().SetCells(1, 2, u"before"_s);
    load.main().SetCells(2, 2, u"php(check)"_s);
    QString failure;
    EXPECT_EQ(Run(2, 2, &failure), LoadResult::Failed);
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(seen, QStringList{u"paste:before"_s});
    EXPECT_EQ(failure, u"The cell 'php(check)' (main sheet, column 2, row 2) calls the script, but "
                       "no script is running."_s);
    EXPECT_TRUE(Runner().stoppedForScript());

    script.running = true;
    Runner().Prepare();
    script.calls.clear();
    load.header().SetCells(2, 1, u"h"_s);
    QString error;
    Runner().RunLoad(LoadDocument::Header, 1, 1, 1, 2, error);
    // An empty cell is processed too.
    EXPECT_EQ(script.calls,
              (QStringList{u"OnHeaderCell(1,1)"_s, u"OnHeaderCell(2,1)"_s, u"OnHeaderRow(1)"_s}));
}

TEST_F(LoadRunTest, AScriptThatFailsOrEndsDuringTheLoadStopsItBeforeTheNextKey) {
    struct Case {
        const char* name;
        QString failure; // set by the script during the first cell's event; empty: it ends
        QString error;
    };
    const Case cases[] = {
        {"fails",
         u"The PHP script ended unexpectedly (exit status 255).\nIt said:\nPHP Fatal "
         "error:  Uncaught Error in qvtempfile.php on line 4"_s,
         u"The PHP script ended unexpectedly (exit status 255).\nIt said:\nPHP Fatal error:  "
         "Uncaught Error in qvtempfile.php on line 4"_s},
        {"ends", QString(), u"The load's PHP script was stopped during the load."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load.main().ClearGrid();
        Row(1, {u"a"_s, u"b"_s});
        Row(2, {u"c"_s});
        script.running = true;
        script.failure.clear();
        Runner().Prepare();
        seen.clear();
        script.onCall = [&](const QString& call) {
            if (call == u"OnCell(1,1)") {
                script.failure = c.failure;
                script.running = !c.failure.isEmpty();
            }
        };
        QString error;
        EXPECT_EQ(Run(1, 2, &error), LoadResult::Failed);
        EXPECT_EQ(seen, QStringList{u"paste:a"_s});
        EXPECT_EQ(error, c.error);
        ASSERT_TRUE(Runner().stopPoint());
        EXPECT_EQ(Runner().stopPoint()->row, 1);
    }
    script.onCall = nullptr;
    script.failure.clear();
    script.running = true;

    // A PHP( cell whose call fails: the next cell is not sent.
    load.main().ClearGrid();
    Row(1, {u"PHP(check)"_s, u"after"_s});
    Runner().Prepare();
    seen.clear();
    script.onCall = [&](const QString& call) {
        if (call == u"check") {
            script.failure = u"The PHP script did not answer the event 'check' within 2 seconds."_s;
        }
    };
    QString error;
    EXPECT_EQ(Run(1, 1, &error), LoadResult::Failed);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(error, script.failure);
    script.onCall = nullptr;
    script.failure.clear();
}

// --- Step mode ------------------------------------------------------------------------------

TEST_F(LoadRunTest, StepModeAsksBeforeEachCellUntilRunToEndOrCancel) {
    Row(1, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    Runner().SetStepMode(true);
    ui.steps = {StepAnswer::NextStep, StepAnswer::RunToEnd};
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(ui.events.count(u"step?"_s), 2);
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(clock.NowMs(), 200); // 100 ms after each answer

    ui.events.clear();
    seen.clear();
    Runner().SetStepMode(true);
    ui.steps = {StepAnswer::NextStep, StepAnswer::CancelLoad};
    EXPECT_EQ(Run(), LoadResult::Stopped);
    EXPECT_EQ(seen, QStringList{u"paste:a"_s});
    EXPECT_FALSE(Runner().stepMode());
}

// --- Load Control ---------------------------------------------------------------------------

TEST_F(LoadRunTest, LoadControlRendersThePasteOnRequestAndWaitsForJavaEvents) {
    desktop.SetJava(target, true);
    hooks.Start(InputHooks::Hook::KeyMonitor);
    hooks.Start(InputHooks::Hook::JavaMonitor);
    Runner().SetLoadControl(true);
    ackKeys = true;
    renderOnPaste = true;
    clipboard.SetText(u"stale"_s);
    // The Java window produces its events (several per key) 30 ms after each key event.
    onInput = [&](const QString& a) {
        if (a.startsWith(u"down") || a.startsWith(u"up")) {
            clock.After(30, [&] {
                for (int i = 0; i < 5; ++i) {
                    hooks.RaiseJava();
                }
            });
        }
    };
    load.options.autoTab = true;
    Row(1, {u"abc"_s, u"def"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:abc"_s, u"{TAB}"_s, u"paste:def"_s, u"{TAB}"_s}));
    EXPECT_FALSE(Runner().pendingPaste().isPending());
    // Each cell waits until Java has seen the events its keys make, not for half a second of
    // quiet.
    EXPECT_LT(clock.NowMs(), 200);
}

TEST_F(LoadRunTest, WithoutJavaEventsTheCellWaitIsHalfASecondOfQuiet) {
    desktop.SetJava(target, true);
    hooks.Start(InputHooks::Hook::KeyMonitor);
    Runner().SetLoadControl(true);
    ackKeys = true;
    renderOnPaste = true;
    Row(1, {u"abc"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(clock.NowMs(), 500);
}

// A Java window behind a monitor that counts input events (as the X11 one does): each key or
// character event reaches it `perEventMs` after the one before it, as a window that handles its
// input in order; `drop` names events that never arrive (from 1, over the whole load).
class JavaInputEventsTest : public LoadRunTest {
protected:
    void SetUp() override {
        desktop.SetJava(target, true);
        hooks.SetJavaEventUnit(InputHooks::JavaEventUnit::InputEvents);
        hooks.Start(InputHooks::Hook::KeyMonitor);
        hooks.Start(InputHooks::Hook::JavaMonitor);
        Runner().SetLoadControl(true);
        ackKeys = true;
        renderOnPaste = true;
        load.options.autoTab = true;
        onInput = [this](const QString& action) {
            // The key monitor sees characters sent as themselves too.
            if (action.startsWith(u"chardown")) {
                hooks.RaiseKeyPress();
            } else if (action.startsWith(u"charup")) {
                hooks.RaiseKeyRelease();
            }
            ++sent;
            arrival = std::max(arrival, clock.NowMs()) + perEventMs;
            if (!drop.contains(sent)) {
                clock.After(arrival - clock.NowMs(), [this] { hooks.RaiseJava(); });
            }
        };
    }

    const qint64 perEventMs = 10;
    // After a cell's count, for Java to handle what was delivered, where the desktop cannot
    // tell when it has.
    static constexpr qint64 kSettleMs = 20;
    int sent = 0;
    qint64 arrival = 0;
    QList<int> drop;
};

TEST_F(JavaInputEventsTest, EachCellEndsWhenItsLastEventHasReachedTheJavaWindow) {
    // Pasted with Auto Tab: Ctrl and V down and up, Tab down and up (6 events). Typed: two
    // characters and Tab, each down and up (6).
    Row(1, {u"abc"_s, u"\\aB{TAB}"_s});
    Row(2, {u"def"_s, u"\\é+{TAB}"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:abc"_s, u"{TAB}"_s, u"type:aB"_s, u"{TAB}"_s,
                                 u"paste:def"_s, u"{TAB}"_s, u"type:é"_s, u"+{TAB}"_s}));
    EXPECT_EQ(sent, 24);
    // No cell starts before the previous one's sixth event has arrived and Java has had its
    // settling time, and none waits longer.
    EXPECT_EQ(clock.NowMs(), 4 * (6 * perEventMs + kSettleMs));
    EXPECT_EQ(Runner().javaCellWaits().onCount, 4);
    EXPECT_EQ(Runner().javaCellWaits().onQuiet, 0);
}

TEST_F(JavaInputEventsTest, AfterTheCountTheNextCellWaitsUntilJavaHasHandledItsInput) {
    // Java is busy with each event for 25 ms after it arrives.
    const auto inner = onInput;
    onInput = [this, inner](const QString& action) {
        inner(action);
        desktop.SetJavaBusyUntil(arrival + 25);
    };
    Row(1, {u"abc"_s, u"def"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:abc"_s, u"{TAB}"_s, u"paste:def"_s, u"{TAB}"_s}));
    // Each cell: its last event arrives after 60 ms, Java has handled it 25 ms later, and the
    // load goes on once Java has been seen waiting for 10 ms.
    EXPECT_EQ(clock.NowMs(), 2 * (6 * perEventMs + 25 + 10));
    EXPECT_EQ(Runner().javaCellWaits().onCount, 2);

    // A Java program that never gets through its input holds each cell for the quiet time.
    seen.clear();
    onInput = [this, inner](const QString& action) {
        inner(action);
        desktop.SetJavaBusyUntil(std::numeric_limits<qint64>::max());
    };
    const qint64 start = clock.NowMs();
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:abc"_s, u"{TAB}"_s, u"paste:def"_s, u"{TAB}"_s}));
    EXPECT_EQ(clock.NowMs() - start, 2 * (6 * perEventMs + 500));
}

TEST_F(JavaInputEventsTest, ACellWhoseEventIsLostEndsOnTheQuietRule) {
    drop = {5}; // the first cell's Tab press
    Row(1, {u"abc"_s, u"def"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:abc"_s, u"{TAB}"_s, u"paste:def"_s, u"{TAB}"_s}));
    // The first cell's last event arrives at 60 ms, and half a second of quiet follows; the
    // second cell then ends on its count, and Java settles.
    EXPECT_EQ(clock.NowMs(), 6 * perEventMs + 500 + 6 * perEventMs + kSettleMs);
    EXPECT_EQ(Runner().javaCellWaits().onCount, 1);
    EXPECT_EQ(Runner().javaCellWaits().onQuiet, 1);
}

TEST_F(JavaInputEventsTest, TheNotationsFiguresWouldNeverBeReachedByInputEvents) {
    // The same Java window behind a monitor taken to count in the notation's figures: a pasted
    // cell is expected to make 4 + 3 + 4 events but makes 6, so it ends on the quiet rule.
    hooks.SetJavaEventUnit(InputHooks::JavaEventUnit::NotationFigures);
    Row(1, {u"abc"_s});
    EXPECT_EQ(Run(), LoadResult::Completed);
    EXPECT_EQ(clock.NowMs(), 6 * perEventMs + 500);
    EXPECT_EQ(Runner().javaCellWaits().onQuiet, 1);
}

// --- Start Load -----------------------------------------------------------------------------

class StartLoadTest : public LoadRunTest {
protected:
    LoadReport Start() {
        ScopedScope();
        return StartLoad(Runner(), host, scope);
    }
    void ScopedScope() {}
    test::FakeLoadHost host;
    test::ScriptedScope scope;
};

TEST_F(StartLoadTest, RunsTheThreeSheetsInOrderAndReports) {
    load.header().SetCells(1, 1, u"H1"_s);
    load.header().SetCells(2, 1, u"H2"_s);
    load.header().SetCells(1, 2, u"not loaded"_s);
    Row(1, {u"m1"_s});
    Row(2, {u"m2"_s});
    load.footer().SetCells(1, 1, u"F"_s);
    load.options.progressBar = true;
    const LoadReport report = Start();
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.result, LoadResult::Completed);
    EXPECT_EQ(seen, (QStringList{u"paste:H1"_s, u"paste:H2"_s, u"paste:m1"_s, u"paste:m2"_s,
                                 u"paste:F"_s}));
    EXPECT_EQ(report.rows, 4);
    EXPECT_EQ(report.text, u"Quorvane completed successfully\n\nRows:\t4\nTime:\t0 mins, 0 secs"_s);
    EXPECT_EQ(host.events, (QStringList{u"disable"_s, u"rules?"_s, u"hide main"_s, u"main back"_s,
                                        u"report "_s + report.text, u"enable"_s, u"enable"_s}));
    EXPECT_EQ(script.calls.first(), u"OnStartLoad"_s);
    EXPECT_EQ(script.calls.last(), u"OnCompleteLoad"_s);
    EXPECT_TRUE(ui.events.contains(u"progress shown"_s));
    EXPECT_EQ(ui.events.last(), u"progress hidden"_s);
    EXPECT_FALSE(hooks.IsRunning(InputHooks::Hook::Esc));
}

TEST_F(StartLoadTest, AScriptThatFailsBeforeOrAtTheEndOfTheLoadMakesItAFailure) {
    Row(1, {u"m1"_s});
    const QString parse =
        u"The PHP script ended unexpectedly (exit status 255).\nIt said:\nPHP Parse error:  "
        "syntax error, unexpected end of file in qvtempfile.php on line 3"_s;
    struct Case {
        const char* name;
        QString failingCall;
        bool sent; // the cell went to the target
    };
    const Case cases[] = {
        {"in OnStartLoad", u"OnStartLoad"_s, false},
        {"in the last row's event", u"OnRow(1)"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        host.events.clear();
        script.running = true;
        script.failure.clear();
        script.onCall = [&](const QString& call) {
            if (call == c.failingCall) {
                script.failure = parse;
                script.running = false;
            }
        };
        const LoadReport report = Start();
        EXPECT_EQ(report.result, LoadResult::Failed);
        EXPECT_EQ(report.errorText, parse);
        EXPECT_TRUE(report.text.startsWith(u"Load stopped with an error\n\n"_s + parse))
            << report.text.toStdString();
        EXPECT_EQ(seen, c.sent ? QStringList{u"paste:m1"_s} : QStringList{});
        EXPECT_TRUE(host.events.contains(u"report "_s + report.text));
    }
    script.onCall = nullptr;
    script.failure.clear();
    script.running = true;
}

TEST_F(StartLoadTest, TheReportedTimeIncludesTheClosingEventAndTheMainWindowsReturn) {
    Row(1, {u"m1"_s});
    struct SlowScript final : public ScriptEvents {
        FakeClock& clock;
        QStringList& events;
        explicit SlowScript(FakeClock& c, QStringList& e) : clock(c), events(e) {}
        bool IsRunning() const override { return true; }
        void CallScript(const QString& call) override {
            if (call == u"OnCompleteLoad") {
                events << call;
                clock.Sleep(61'000);
            }
        }
        bool MacroCancelled() const override { return false; }
        QString MacroCancelReason() const override { return {}; }
        void ClearMacroCancel() override {}
        QString FailureText() const override { return {}; }
    } slow(clock, host.events);
    LoadRunner other(
        load, LoadEnvironment{desktop, clipboard, counters, clock, &hooks, &ui, &slow, nullptr});
    const LoadReport report = StartLoad(other, host, scope);
    EXPECT_EQ(report.elapsedMs, 61'000);
    EXPECT_TRUE(report.text.endsWith(u"Time:\t1 mins, 1 secs"_s)) << report.text.toStdString();
    const qsizetype back = host.events.indexOf(u"main back"_s);
    const qsizetype complete = host.events.indexOf(u"OnCompleteLoad"_s);
    const qsizetype shown = host.events.indexOf(u"report "_s + report.text);
    EXPECT_TRUE(back >= 0 && back < complete && complete < shown)
        << host.events.join(u", "_s).toStdString();
}

TEST_F(StartLoadTest, AStopInTheHeaderSkipsTheOtherSheets) {
    load.header().SetCells(1, 1, u"H1"_s);
    load.header().SetCells(2, 1, u"H2"_s);
    Row(1, {u"m1"_s});
    onInput = [&](const QString& a) {
        if (a == u"up key:V") {
            hooks.RaiseEsc();
        }
    };
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Stopped);
    EXPECT_EQ(seen, QStringList{u"paste:H1"_s});
    EXPECT_TRUE(report.text.startsWith(
        u"Load stopped at user request\n\nStopped at: header sheet, row 1, column 1\n"
        "Row 1 of the header sheet may have been sent in part"_s))
        << report.text.toStdString();
    EXPECT_TRUE(report.text.contains(u"\n\nRows:\t0\n"_s));
    // The header goes again: it went out in part; the main sheet is still to come.
    ASSERT_TRUE(report.continuation);
    EXPECT_FALSE(report.continuation->headerSent);
    EXPECT_EQ(report.continuation->firstRow, 1);
    EXPECT_EQ(report.continuation->lastRow, 1);
}

TEST_F(StartLoadTest, AMissingTargetWindowLoadsNothing) {
    load.targetWindow = u"Nowhere"_s;
    load.delays.cwTimeout = 1;
    Row(1, {u"m1"_s});
    const LoadReport report = Start();
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(report.text.startsWith(
        u"Load stopped with an error\n\nThe specified Window does not exist.\nPlease select a "
        "valid Window name from the Window Name drop down list.\n\nRows:\t0\n"_s));
}

TEST_F(StartLoadTest, DeclinedQuestionsAndNonMacroLoadsRunNothing) {
    Row(1, {u"m1"_s});
    host.brokenRulesAnswer = false;
    EXPECT_FALSE(Start().ran);
    EXPECT_EQ(host.events, (QStringList{u"disable"_s, u"rules?"_s, u"enable"_s}));

    host.brokenRulesAnswer = true;
    host.events.clear();
    scope.answer = [](LoadParamsRec&) {
        return false;
    };
    EXPECT_FALSE(Start().ran);
    EXPECT_EQ(host.events.last(), u"enable"_s);

    scope.answer = [](LoadParamsRec&) {
        return true;
    };
    script.calls.clear();
    script.running = true;
    // The script's CANCELMACRO during OnStartLoad.
    struct CancellingScript final : public ScriptEvents {
        test::FakeScriptEvents& base;
        explicit CancellingScript(test::FakeScriptEvents& s) : base(s) {}
        bool IsRunning() const override { return true; }
        void CallScript(const QString& call) override {
            base.calls << call;
            base.cancel = base.cancel || call == u"OnStartLoad";
        }
        bool MacroCancelled() const override { return base.cancel; }
        QString MacroCancelReason() const override { return {}; }
        void ClearMacroCancel() override { base.cancel = false; }
        QString FailureText() const override { return {}; }
    } cancelling(script);
    LoadRunner other(load, LoadEnvironment{desktop, clipboard, counters, clock, &hooks, &ui,
                                           &cancelling, nullptr});
    EXPECT_FALSE(StartLoad(other, host, scope).ran);
    EXPECT_EQ(script.calls, QStringList{u"OnStartLoad"_s});
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(StartLoadTest, TheScopeLimitsSheetsRowsAndColumns) {
    load.header().SetCells(1, 1, u"H1"_s);
    for (int r = 1; r <= 6; ++r) {
        Row(r, {u"a%1"_s.arg(r), u"b%1"_s.arg(r), u"c%1"_s.arg(r)});
    }
    load.footer().SetCells(1, 1, u"F"_s);
    scope.answer = [](LoadParamsRec& p) {
        p.headerScope = SheetScope::DontLoad;
        p.mainFirstRow = 5;
        p.mainLastRow = 900;
        p.mainFirstCol = 2;
        p.mainLastCol = 2;
        p.footerLastCol = 0;
        return true;
    };
    LoadParamsRec seenParams;
    const auto base = scope.answer;
    scope.answer = [&](LoadParamsRec& p) {
        base(p);
        seenParams = p;
        return true;
    };
    // Rows beyond the last used one are not run.
    const LoadReport report = Start();
    EXPECT_EQ(seen, (QStringList{u"paste:b5"_s, u"paste:b6"_s}));
    EXPECT_EQ(report.rows, 2);
    EXPECT_EQ(seenParams.mainLastRow, 900);
}

TEST_F(StartLoadTest, AnAutomaticRunAsksNothingAndShowsNoReport) {
    host.automatic = true;
    Row(1, {u"m1"_s});
    AllCellsScope all(load);
    const LoadReport report = StartLoad(Runner(), host, all);
    EXPECT_EQ(report.result, LoadResult::Completed);
    EXPECT_EQ(seen, QStringList{u"paste:m1"_s});
    EXPECT_EQ(host.events, (QStringList{u"disable"_s, u"hide main"_s, u"enable"_s, u"enable"_s}));
}

TEST_F(StartLoadTest, CapsLockIsTurnedOffBeforeTheFirstKey) {
    desktop.SetCapsLock(true);
    Row(1, {u"m1"_s});
    Start();
    EXPECT_EQ(seen.first(), u"{CAPSLOCK}"_s);
}

TEST(LoadReportText, SaysMinutesAndSeconds) {
    EXPECT_EQ(LoadReportText(LoadResult::Completed, {}, 12, (62 * 60 + 5) * 1000 + 999),
              u"Quorvane completed successfully\n\nRows:\t12\nTime:\t62 mins, 5 secs"_s);
    EXPECT_EQ(LoadReportText(LoadResult::Failed, u"Unable to find window 'X'"_s, 0, 59999),
              u"Load stopped with an error\n\nUnable to find window 'X'\n\nRows:\t0\nTime:\t0 "
              "mins, 59 secs"_s);
}

} // namespace
} // namespace qv
