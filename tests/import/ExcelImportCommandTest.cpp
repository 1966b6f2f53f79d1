#include "import/ui/ExcelImportCommand.h"

#include "ScriptedPrompts.h"
#include "core/Settings.h"
#include "grid/SheetModel.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryClipboardWatch.h"
#include "platform/memory/MemoryDesktop.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QString kTsvc = u"application/x-libreoffice-tsvc"_s;

// The main window's side of Excel Import: a desktop with Calc behind the program's window, which
// copies its cells on Ctrl+C (or its own copy key), and counters for the pastes and loads.
struct CommandFixture : ::testing::Test {
    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryClipboardWatch watch;
    SheetModel sheet;
    test::ScriptedPrompts prompts;
    ExcelImportCommand command{prompts, nullptr};
    WindowId own = 0;
    WindowId calc = 0;
    int loads = 0;
    int pastes = 0;
    bool copies = true;
    // The main window's paste found the block too large for the sheet.
    bool pasteRefuses = false;
    QStringList keys;

    CommandFixture() {
        own = desktop.AddWindow(u"Quorvane"_s);
        desktop.SetOwnProcess(own, true);
        calc = desktop.AddWindow(u"Book - LibreOffice Calc"_s, u"libreoffice-calc"_s);
        desktop.RaiseWindow(own);
        desktop.SetForeground(own);
        command.SetClipboardWatch(&watch);
        desktop.SetInputListener([this](const QString& action) {
            keys << action;
            const bool ctrlC = action == u"down key:C"_s && desktop.IsKeyDown(Key::LeftCtrl);
            if (copies && desktop.ForegroundWindow() != own && (ctrlC || action == u"down F9"_s)) {
                clock.After(100, [this] { watch.Offer({{kTsvc, "1\t2\n"}}, u"1 2"_s); });
            }
        });
    }

    ExcelImportRec Rec(int importLoad = 1, bool macroMode = true) {
        ExcelImportRec rec;
        rec.desktop = &desktop;
        rec.clipboard = &clipboard;
        rec.clock = &clock;
        rec.importLoad = importLoad;
        rec.macroMode = macroMode;
        rec.sheet = &sheet;
        rec.paste = [this] {
            ++pastes;
            return !pasteRefuses && !sheet.Paste(clipboard.text()).Refused;
        };
        rec.startLoad = [this] {
            ++loads;
        };
        return rec;
    }
};

struct LoadCase {
    const char* name;
    int importLoad;
    bool macroMode;
    std::function<void(CommandFixture&)> arrange;
    int loads;
    QStringList told;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class StartLoadAfterImport : public CommandFixture,
                             public ::testing::WithParamInterface<LoadCase> {};

TEST_P(StartLoadAfterImport, OnlyAfterCellsWerePastedInMacroMode) {
    const LoadCase& c = GetParam();
    c.arrange(*this);
    command.Run(Rec(c.importLoad, c.macroMode));
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(prompts.script().told, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLoadAfterImport,
    ::testing::Values(
        LoadCase{"ImportOnly", 0, true, [](CommandFixture&) {}, 0, {}},
        LoadCase{"ImportAndStartLoad", 1, true, [](CommandFixture&) {}, 1, {}},
        LoadCase{"FormsPlaybackMode", 1, false, [](CommandFixture&) {}, 0, {}},
        // The load would type the sheets as they were before the import.
        LoadCase{"SpreadsheetNotRunning",
                 1,
                 true,
                 [](CommandFixture& f) { f.desktop.SetOwnProcess(f.calc, true); },
                 0,
                 {u"Quorvane Error: Excel is not currently running. Please start Excel before "
                  u"using the import function."_s}},
        LoadCase{"CopyTimesOut",
                 1,
                 true,
                 [](CommandFixture& f) { f.copies = false; },
                 0,
                 {u"Quorvane Error: Quorvane Import error 80."_s}},
        // The paste told its own message.
        LoadCase{"PasteRefused", 1, true, [](CommandFixture& f) { f.pasteRefuses = true; }, 0, {}}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

TEST_F(CommandFixture, PastesTheSpreadsheetsCellsIntoTheSheet) {
    sheet.MoveCurrent(2, 3);
    const SpreadsheetImportResult r = command.Run(Rec(0));
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(pastes, 1);
    EXPECT_EQ(sheet.GetCells(2, 3), u"1"_s);
    EXPECT_EQ(sheet.GetCells(3, 3), u"2"_s);
    EXPECT_TRUE(prompts.script().told.isEmpty());
}

TEST_F(CommandFixture, AllDataSendsTheSelectAllKeysFirst) {
    ExcelImportRec rec = Rec(0);
    rec.dataSource = 1;
    ASSERT_TRUE(command.Run(rec).pasted);
    EXPECT_EQ(keys.mid(0, 4),
              QStringList({u"down LCtrl"_s, u"down key:A"_s, u"up key:A"_s, u"up LCtrl"_s}));
}

TEST_F(CommandFixture, WithoutADesktopTellsThatTheSpreadsheetCannotBeReached) {
    ExcelImportRec rec = Rec();
    rec.desktop = nullptr;
    EXPECT_FALSE(command.Run(rec).pasted);
    EXPECT_EQ(prompts.script().told,
              QStringList(u"Quorvane Error: Unable to retrieve pointer to object, is Excel "
                          u"running?"_s));
    EXPECT_EQ(pastes, 0);
    EXPECT_EQ(loads, 0);
}

TEST_F(CommandFixture, WithoutTheSystemsClipboardWatchTellsThatTheInterfaceIsMissing) {
    // The tests run on the offscreen platform, where no other program owns a clipboard.
    ExcelImportCommand system(prompts, nullptr);
    EXPECT_FALSE(system.Run(Rec()).pasted);
    EXPECT_EQ(prompts.script().told,
              QStringList(u"Quorvane Error: The specified interface is not supported."_s));
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(loads, 0);
}

TEST_F(CommandFixture, ASecondImportWhileOneRunsDoesNothing) {
    ExcelImportRec rec = Rec(0);
    SpreadsheetImportResult inner;
    rec.paste = [&] {
        ++pastes;
        inner = command.Run(Rec(1));
        return !sheet.Paste(clipboard.text()).Refused;
    };
    EXPECT_FALSE(command.running());
    EXPECT_TRUE(command.Run(rec).pasted);
    EXPECT_FALSE(inner.pasted);
    EXPECT_TRUE(inner.message.isEmpty());
    EXPECT_EQ(pastes, 1);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(command.running());
}

TEST_F(CommandFixture, TakesTheProgramsAndKeysFromTheUsersSettings) {
    SpreadsheetImportSettings settings;
    settings.programs = {{u"MySheet"_s, u"^a"_s, u"{F9}"_s, QString()}};
    settings.Write(*OpenSettings(SettingsScope::User));
    const WindowId mine = desktop.AddWindow(u"Book1"_s, u"MySheet"_s);
    desktop.RaiseWindow(own);
    const SpreadsheetImportResult r = command.Run(Rec(0));
    OpenSettings(SettingsScope::User)->remove(u"SpreadsheetImport"_s);
    ASSERT_TRUE(r.pasted) << r.message.toStdString();
    EXPECT_TRUE(desktop.actions().contains(u"foreground "_s + QString::number(mine)));
    EXPECT_FALSE(desktop.actions().contains(u"foreground "_s + QString::number(calc)));
    EXPECT_TRUE(keys.contains(u"down F9"_s));
}

} // namespace
} // namespace qv
