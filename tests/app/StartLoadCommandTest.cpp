// Tools > Start Load in the main window: the Run Load dialog, the main window hidden and brought
// back, the report, on the in-memory desktop.
#include "app/StartLoadCommand.h"

#include "MemoryLoadDesktop.h"
#include "ScriptedPrompts.h"
#include "WhenShown.h"
#include "app/TfrmQuorvane.h"
#include "core/DebugLog.h"
#include "core/Settings.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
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
        auto hooks = std::make_unique<MemoryHooks>();
        hooks_ = hooks.get();
        rec.hooks = std::move(hooks);
        rec.clipboard = std::move(clipboard);
        rec.clock = std::move(clock);
        window.SetLoadDesktop(std::move(rec));
        return d;
    }

    std::shared_ptr<test::ScriptedPrompts::State> state;
    const QStringList& told = state->told;
    QStringList pasted;
    MemoryClipboard* clipboard_ = nullptr;
    MemoryHooks* hooks_ = nullptr;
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

TEST_F(StartLoadCommandTest, AStoppedLoadIsOfferedToContinueAndLogsEveryRow) {
    MemoryDesktop& desktop = GiveDesktop();
    LoadDocument& load = window.Load();
    load.header().SetCells(1, 1, u"H"_s);
    for (int row = 1; row <= 6; ++row) {
        load.main().SetCells(1, row, u"r%1"_s.arg(row));
        load.main().SetCells(2, row, u"x%1"_s.arg(row));
    }
    QTemporaryDir folder;
    load.currentFile = folder.filePath(u"orders.qvn"_s);
    SetRowLogSetting(*OpenSettings(SettingsScope::User), true);
    desktop.SetInputListener([&](const QString& a) {
        if (a == u"down key:V") {
            pasted << clipboard_->text();
            if (clipboard_->text() == u"r4"_s) {
                hooks_->RaiseEsc();
            }
        }
    });
    const auto clickOK = [](QWidget* dialog) {
        dialog->findChild<QPushButton*>(u"btnOK"_s)->click();
    };
    test::WhenShown(u"frmSelection"_s, clickOK);
    const LoadReport stopped = window.mnuSendDataClick();
    EXPECT_EQ(stopped.result, LoadResult::Stopped);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(u"Stopped at: main sheet, row 4, column 1\nRow 4 of the main "
                                     "sheet may have been sent in part"_s))
        << told.last().toStdString();

    // The next Start Load presets the rest and says so; OK sends it.
    desktop.SetInputListener([&](const QString& a) {
        if (a == u"down key:V") {
            pasted << clipboard_->text();
        }
    });
    pasted.clear();
    QString notice;
    QStringList scope;
    test::WhenShown(u"frmSelection"_s, [&](QWidget* dialog) {
        auto* label = dialog->findChild<QLabel*>(u"lblContinue"_s);
        notice = label->isVisible() ? label->text() : QString();
        scope << dialog->findChild<QComboBox*>(u"cmbHeader"_s)->currentText()
              << dialog->findChild<QComboBox*>(u"cmbMain"_s)->currentText()
              << dialog->findChild<QLineEdit*>(u"txtRow1"_s)->text()
              << dialog->findChild<QLineEdit*>(u"txtRow2"_s)->text();
        clickOK(dialog);
    });
    EXPECT_EQ(window.mnuSendDataClick().result, LoadResult::Completed);
    EXPECT_TRUE(notice.startsWith(u"Continuing the stopped load: main sheet rows 4 to 6. The "
                                  "header sheet was sent already. Row 4 of the main sheet may "
                                  "have been sent in part"_s))
        << notice.toStdString();
    EXPECT_EQ(scope, (QStringList{u"Don't Load"_s, u"These rows:"_s, u"4"_s, u"6"_s}));
    EXPECT_EQ(pasted, (QStringList{u"r4"_s, u"x4"_s, u"r5"_s, u"x5"_s, u"r6"_s, u"x6"_s}));

    // A completed load offers nothing more.
    test::WhenShown(u"frmSelection"_s, [&](QWidget* dialog) {
        notice = dialog->findChild<QLabel*>(u"lblContinue"_s)->isVisible() ? u"shown"_s : QString();
        dialog->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    window.mnuSendDataClick();
    EXPECT_TRUE(notice.isEmpty());

    QFile log(folder.filePath(u"orders.rows.csv"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList results;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u"\r\n"_s)) {
        results << line.section(u',', 0, 2);
    }
    EXPECT_EQ(results, (QStringList{u"sheet,row,result"_s, u"header,1,sent"_s, u"main,1,sent"_s,
                                    u"main,2,sent"_s, u"main,3,sent"_s, u"main,4,stopped"_s,
                                    u"main,4,sent"_s, u"main,5,sent"_s, u"main,6,sent"_s, u""_s}));
    SetRowLogSetting(*OpenSettings(SettingsScope::User), false);
}

TEST_F(StartLoadCommandTest, ANewLoadForgetsTheContinuation) {
    GiveDesktop().SetInputListener([this](const QString& a) {
        if (a == u"down key:V") {
            hooks_->RaiseEsc();
        }
    });
    window.Load().main().SetCells(1, 1, u"r1"_s);
    window.Load().main().SetCells(1, 2, u"r2"_s);
    test::WhenShown(u"frmSelection"_s,
                    [](QWidget* dialog) { dialog->findChild<QPushButton*>(u"btnOK"_s)->click(); });
    ASSERT_EQ(window.mnuSendDataClick().result, LoadResult::Stopped);
    state->answers.push_back(QMessageBox::No); // not saved
    window.NewLoad(LoadMode::Macro);
    window.Load().main().SetCells(1, 1, u"n1"_s);
    window.Load().targetWindow = u"Orders"_s;
    window.Load().commandGroup = u"Generic Window"_s;
    bool noticeShown = true;
    test::WhenShown(u"frmSelection"_s, [&](QWidget* dialog) {
        noticeShown = dialog->findChild<QLabel*>(u"lblContinue"_s)->isVisible();
        dialog->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    window.mnuSendDataClick();
    EXPECT_FALSE(noticeShown);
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
