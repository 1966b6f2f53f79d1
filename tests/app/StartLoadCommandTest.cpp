// Tools > Start Load in the main window: the Run Load dialog, the main window hidden and brought
// back, the report, on the in-memory desktop.
#include "app/StartLoadCommand.h"

#include "MemoryLoadDesktop.h"
#include "ScriptedPrompts.h"
#include "WhenShown.h"
#include "app/TfrmQuorvane.h"
#include "core/DebugLog.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

LoadDefaults Defaults() {
    LoadDefaults d;
    d.commands = CommandTable::fromLines(
        {u"Command\tGeneric Window\tDescription"_s, u"*SAVE\t\\^s\tSave"_s});
    return d;
}

class StartLoadCommandTest : public ::testing::Test {
protected:
    StartLoadCommandTest()
        : state(std::make_shared<test::ScriptedPrompts::State>()),
          window(Defaults(), std::make_unique<test::ScriptedPrompts>(state)) {
        window.StartUp(QString());
        LoadDocument& load = window.Load();
        load.targetWindow = u"Orders"_s;
        load.commandGroup = u"Generic Window"_s;
        load.delays.cellDelay = 0;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.options.progressBar = false;
    }

    // Hands the window an in-memory desktop; answers what it holds.
    MemoryDesktop& GiveDesktop() {
        LoadDesktopRec rec;
        auto clock = std::make_unique<FakeClock>();
        auto desktop = std::make_unique<MemoryDesktop>(clock.get());
        MemoryDesktop& d = *desktop;
        d.SetForeground(d.AddWindow(u"Orders"_s));
        auto clipboard = std::make_unique<MemoryClipboard>();
        clipboard_ = clipboard.get();
        d.SetInputListener([this](const QString& a) {
            if (a == u"down key:V") {
                pasted << clipboard_->text();
            }
        });
        rec.desktop = std::move(desktop);
        rec.hooks = std::make_unique<MemoryHooks>();
        rec.clipboard = std::move(clipboard);
        rec.clock = std::move(clock);
        window.SetLoadDesktop(std::move(rec));
        return d;
    }

    std::shared_ptr<test::ScriptedPrompts::State> state;
    const QStringList& told = state->told;
    QStringList pasted;
    MemoryClipboard* clipboard_ = nullptr;
    TfrmQuorvane window;
};

TEST_F(StartLoadCommandTest, F5AsksForTheScopeRunsTheLoadAndReports) {
    GiveDesktop();
    window.Load().main().SetCells(1, 1, u"first"_s);
    window.Load().main().SetCells(1, 2, u"second"_s);
    ASSERT_TRUE(window.StartLoadAction()->isEnabled());
    EXPECT_EQ(window.StartLoadAction()->shortcut(), QKeySequence(Qt::Key_F5));
    bool hiddenDuringScope = true;
    test::WhenShown(u"frmSelection"_s, [&](QWidget* dialog) {
        hiddenDuringScope = window.isMinimized();
        dialog->findChild<QPushButton*>(u"btnOK"_s)->click();
    });
    const LoadReport report = window.mnuSendDataClick();
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.result, LoadResult::Completed);
    EXPECT_EQ(pasted, (QStringList{u"first"_s, u"second"_s}));
    EXPECT_FALSE(hiddenDuringScope); // the main window goes only once the scope is confirmed
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), u"Quorvane: "_s + report.text);
    EXPECT_TRUE(window.StartLoadAction()->isEnabled());
}

TEST_F(StartLoadCommandTest, TheRunLoadWindowBoxListsTheDesktopsWindowsButOurs) {
    MemoryDesktop& desktop = GiveDesktop();
    desktop.SetOwnProcess(desktop.AddWindow(u"Run Load"_s), true);
    desktop.AddWindow(u"Invoices"_s);
    EXPECT_EQ(window.StartLoader().ListWindows(window.windowTitle()),
              (QStringList{u"Invoices"_s, u"Orders"_s}));
}

TEST_F(StartLoadCommandTest, CancellingTheScopeRunsNothing) {
    GiveDesktop();
    window.Load().main().SetCells(1, 1, u"first"_s);
    test::WhenShown(u"frmSelection"_s, [](QWidget* dialog) {
        dialog->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    EXPECT_FALSE(window.mnuSendDataClick().ran);
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(window.StartLoadAction()->isEnabled());
}

TEST_F(StartLoadCommandTest, StartLoadFollowsTheModeAndTheMacroOption) {
    EXPECT_TRUE(window.StartLoadAction()->isEnabled());
    window.Load().options.enableMacro = false;
    window.EnableByMode();
    EXPECT_FALSE(window.StartLoadAction()->isEnabled());
    window.Load().options.enableMacro = true;
    window.NewLoad(LoadMode::FormsPlayback);
    EXPECT_FALSE(window.StartLoadAction()->isEnabled());
}

TEST_F(StartLoadCommandTest, WithoutADesktopItSaysSo) {
    window.Load().main().SetCells(1, 1, u"first"_s);
    EXPECT_FALSE(window.mnuSendDataClick().ran);
    EXPECT_EQ(told, QStringList{u"Quorvane Error: "_s + StartLoadCommand::NoDesktopMessage()});
}

// A clipboard that fails in a way no load expects.
class BrokenClipboard final : public Clipboard {
public:
    bool SetText(const QString&) override { throw 42; }
    bool AnnounceText(PendingPaste&) override { throw 42; }
};

TEST_F(StartLoadCommandTest, WhateverEscapesTheLoadGoesToOneLogForTheRun) {
    window.SetLoadDesktop(
        test::MemoryLoadDesktop(u"Orders"_s, std::make_unique<BrokenClipboard>()));
    window.Load().main().SetCells(1, 1, u"first"_s);
    const QString log = DebugLog::logFolder(AppPaths::forRunningProgram()) + u"/quorvane.log"_s;
    QFile::remove(log);
    for (int run = 0; run < 2; ++run) {
        test::WhenShown(u"frmSelection"_s, [](QWidget* dialog) {
            dialog->findChild<QPushButton*>(u"btnOK"_s)->click();
        });
        window.mnuSendDataClick();
        EXPECT_TRUE(window.StartLoadAction()->isEnabled()) << run;
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(file.readAll());
    EXPECT_EQ(text.count(u"Exception caught in SendData."_s), 2) << text.toStdString();
}

} // namespace
} // namespace qv
