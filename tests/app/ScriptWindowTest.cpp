// The load's PHP script in the main window, with a real php: the Script menu and toolbar, the
// error lists, the events the window sends, the dialogs a script opens, and the question before
// an opened file's script starts.
#include "MemoryLoadDesktop.h"
#include "ScriptWindowFixture.h"
#include "WhenShown.h"
#include "app/ScriptStartConsent.h"
#include "app/WindowScriptSurface.h"
#include "core/TextFile.h"
#include "db/ui/TfrmDatabases.h"
#include "forms/ui/TfrmLOV.h"
#include "macro/LoadSetup.h"
#include "platform/SystemDesktop.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"
#include "script/ui/ScriptCommands.h"
#include "script/ui/ScriptEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WaitUntil;

// Tells the console about every message it gets and answers it.
const QString kEchoScript = uR"(<?php
$in = fopen('php://stdin', 'r');
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        break;
    }
    fwrite(STDOUT, "MSG\x1F" . $m . "\x1C");
    fwrite(STDOUT, "DONE\x1C");
}
)"_s;

// Adds a ready-made memory-desktop load and a one-string snapshot of the script controls to the
// window fixture.
class ScriptWindowTest : public test::ScriptWindowFixture {
protected:
    // Two rows into a memory desktop's "Orders" window, nothing that waits.
    void PrepareTwoRowLoad() {
        // Works on the window's own load document, so the settings take effect in the next Start
        // Load.
        LoadDocument& load = window->Load();
        // A header row and one command under the "Generic Window" group, which commandGroup
        // selects.
        load.commands = CommandTable::fromLines(
            {u"Command\tGeneric Window\tDescription"_s, u"*SAVE\t\\^s\tSave"_s});
        load.commandGroup = u"Generic Window"_s;
        load.targetWindow = u"Orders"_s;
        // All delays are zero, so the load against the memory desktop finishes without real waits.
        load.delays.cellDelay = 0;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.options.progressBar = false;
        // The memory desktop's window carries the same name as targetWindow, so the load finds its
        // target without a real desktop.
        window->SetLoadDesktop(test::MemoryLoadDesktop(u"Orders"_s));
        // The second number is the row, as the load events OnCell(1,2) then OnRow(2) show.
        load.main().SetCells(1, 1, u"first"_s);
        load.main().SetCells(1, 2, u"second"_s);
    }

    // The Script menu's items and the toolbar's buttons, and Start Load.
    QString Controls() const {
        // Turns each state into "1" or "0", so all seven states compare as one string and a
        // failure prints every one of them.
        const auto bit = [](bool on) {
            return on ? u"1"_s : u"0"_s;
        };
        // Menu items are judged by whether they are visible, toolbar buttons and Start Load by
        // whether they are enabled.
        return u"menu start %1 restart %2 stop %3 | buttons start %4 restart %5 stop %6 | "
               u"start load %7"_s.arg(bit(Item(u"mnuStartScript"_s)->isVisible()))
                   .arg(bit(Item(u"mnuReloadRestartScript"_s)->isVisible()))
                   .arg(bit(Item(u"mnuStopScript"_s)->isVisible()))
                   .arg(bit(Tab()->icnStartScript()->isEnabled()))
                   .arg(bit(Tab()->icnRestartScript()->isEnabled()))
                   .arg(bit(Tab()->icnStopScript()->isEnabled()))
                   .arg(bit(window->StartLoadAction()->isEnabled()));
    }
};

// With macro loads off, Start Load stays disabled while the script is stopped.
const QString kStopped = u"menu start 1 restart 0 stop 0 | buttons start 1 restart 0 stop 0 | "
                         u"start load 0"_s;
const QString kRunning = u"menu start 0 restart 1 stop 1 | buttons start 0 restart 1 stop 1 | "
                         u"start load 1"_s;

// Each of the six Script controls is triggered once, in the menu and on the toolbar, and each step
// is checked against the expected control state.
TEST_F(ScriptWindowTest, StartRestartAndStopSwitchTheMenuTheButtonsAndStartLoad) {
    // Without macro loads only a running script makes Start Load useful.
    window->Load().options.enableMacro = false;
    // Switching the option alone does not update the controls; EnableByMode works them out again.
    window->EnableByMode();
    Type(kEchoScript);
    EXPECT_EQ(Controls(), kStopped);
    struct Step {
        QString control;
        QString controls;
    } const steps[] = {
        {u"mnuStartScript"_s, kRunning},   {u"mnuReloadRestartScript"_s, kRunning},
        {u"icnStopScript"_s, kStopped},    {u"icnStartScript"_s, kRunning},
        {u"icnRestartScript"_s, kRunning}, {u"mnuStopScript"_s, kStopped},
    };
    // Zero before any start, so the first running step must report a real process id that differs
    // from it.
    qint64 process = 0;
    for (const Step& step : steps) {
        Item(step.control)->trigger();
        EXPECT_EQ(Controls(), step.controls) << step.control.toStdString();
        // Restart is also a running step, so it too must produce a fresh process id and a console
        // holding only the opening event.
        if (step.controls == kRunning) {
            // Every start is a new php that first hears "OnOpenFile" (the console starts empty).
            EXPECT_NE(Host().ProcessId(), process) << step.control.toStdString();
            process = Host().ProcessId();
            EXPECT_EQ(ConsoleInfo(), QStringList{u"OnOpenFile"_s}) << step.control.toStdString();
        }
    }
    // The last step is a stop, so no script is left running.
    EXPECT_FALSE(Host().IsRunning());
    // Starting, restarting and stopping open no message box.
    EXPECT_TRUE(state->boxes.isEmpty()) << state->boxes.join(u'\n').toStdString();
}

TEST_F(ScriptWindowTest, TheScriptMenuBelongsToTheScriptTab) {
    // The Script menu is visible only while the Script tab is the current tab.
    QAction* menu = Item(u"mnuScript"_s);
    EXPECT_FALSE(menu->isVisible());
    Tabs()->setCurrentWidget(Tab());
    EXPECT_TRUE(menu->isVisible());
    Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(menu->isVisible());
    // A new load goes back to the sheets, and the menu goes with the Script tab.
    Tabs()->setCurrentWidget(Tab());
    // NewLoad moves the window back to the sheets, so the menu hides without a tab being picked by
    // hand.
    EXPECT_TRUE(window->NewLoad());
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ScriptWindowTest, WhatTheScriptReportsAsErrorsReachesTheTabAndTheConsole) {
    // The script produces errors through three routes: raw stderr before any message, an ERR
    // reply, and a PHP warning each time it reads the undefined variable.
    Type(uR"(<?php
fwrite(STDERR, "written to standard error\x1C");
fwrite(STDOUT, "ERR\x1Freported with ERR\x1C");
$in = fopen('php://stdin', 'r');
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        break;
    }
    echo $no_such_variable;
    fwrite(STDOUT, "DONE\x1C");
}
)"_s);
    Item(u"mnuStartScript"_s)->trigger();
    // The PHP warning is matched with filter because php wraps that text in more words; the other
    // two lines must match exactly.
    const auto hasAll = [this](const QStringList& lines) {
        return lines.contains(u"written to standard error"_s) &&
               lines.contains(u"reported with ERR"_s) &&
               !lines.filter(u"Undefined variable $no_such_variable"_s).isEmpty();
    };
    // Both lists fill from the process output as it arrives, so each one is awaited on its own.
    EXPECT_TRUE(WaitUntil([&] { return hasAll(ScriptErrors()); }))
        << ScriptErrors().join(u'\n').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return hasAll(ConsoleErrors()); }))
        << ConsoleErrors().join(u'\n').toStdString();
    // None of these errors ends the script.
    EXPECT_TRUE(Host().IsRunning());
}

TEST_F(ScriptWindowTest, AScriptThatDoesNotParseEndsWithItsErrorShown) {
    // The faulty statement sits on the script's second line, which is the line ScriptLineOf must
    // find below.
    Type(u"<?php\nthis is not php;\n"_s);
    Item(u"mnuStartScript"_s)->trigger();
    // The error output and the end of the process arrive on two pipes, in either order.
    EXPECT_TRUE(WaitUntil([&] {
        // Waits for both the unexpected-end message and the parse error, because neither is
        // guaranteed to come first.
        return !state->told.isEmpty() && !ScriptErrors().filter(u"Parse error"_s).isEmpty();
    }));
    // Exactly one message is shown, and it is the unexpected-end notice.
    EXPECT_EQ(state->told, QStringList{u"Quorvane: PHP script has unexpectedly terminated!"_s});
    const QStringList parseErrors = ScriptErrors().filter(u"Parse error"_s);
    ASSERT_FALSE(parseErrors.isEmpty()) << ScriptErrors().join(u'\n').toStdString();
    // php's own words name the script's line, which a double click goes to.
    EXPECT_EQ(ScriptTab::ScriptLineOf(parseErrors.first()), 2) << parseErrors.first().toStdString();
    // After the crash the controls return to the stopped state; macro loads are turned off so that
    // Start Load also matches kStopped.
    window->Load().options.enableMacro = false;
    window->EnableByMode();
    EXPECT_EQ(Controls(), kStopped);
}

TEST_F(ScriptWindowTest, StoppingAScriptThatIgnoresExitWaitsUntilAbort) {
    // On EXIT the script sleeps forever instead of leaving, so only the abort dialog can end it.
    Type(uR"(<?php
$in = fopen('php://stdin', 'r');
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        while (true) {
            sleep(1);
        }
    }
    fwrite(STDOUT, "DONE\x1C");
}
)"_s);
    Item(u"mnuStartScript"_s)->trigger();
    ASSERT_TRUE(Host().IsRunning());
    QString caption;
    bool aliveWhileShown = false;
    // Registered before the stop, because the wait dialog appears and is handled inside the
    // trigger call; the callback records the caption and whether the process was still alive
    // before it clicks Abort.
    test::WhenShown(u"frmPHPAbort"_s, [&](QWidget* wait) {
        caption = wait->windowTitle();
        aliveWhileShown = Host().IsProcessAlive();
        wait->findChild<QPushButton*>(u"btnAbort"_s)->click();
    });
    Item(u"mnuStopScript"_s)->trigger();
    EXPECT_EQ(caption, u"Waiting for PHP to shutdown..."_s);
    // The process is still alive while the dialog is up, which shows the stop waited for php
    // rather than killing it at once.
    EXPECT_TRUE(aliveWhileShown);
    // After Abort the process is gone and the host no longer counts it as running.
    EXPECT_FALSE(Host().IsProcessAlive());
    EXPECT_FALSE(Host().IsRunning());
    EXPECT_TRUE(Item(u"mnuStartScript"_s)->isVisible());
    // An abort the user chose does not produce the unexpected-termination message.
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
}

// Tells the console about every event; sets a cell while a save and while a close is
// announced.
const QString kEventScript = uR"(<?php
$in = fopen('php://stdin', 'r');
function ask($in, $message) {
    fwrite(STDOUT, $message . "\x1C");
    return stream_get_line($in, 0, "\x1C");
}
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        break;
    }
    fwrite(STDOUT, "MSG\x1F" . $m . "\x1C");
    if ($m === 'OnSaveFile') {
        ask($in, "SETCELLDATA\x1F1\x1F1\x1Fset while saving\x1F1");
    }
    if ($m === 'OnCloseFile') {
        ask($in, "SETCELLDATA\x1F2\x1F1\x1Fset while closing\x1F1");
    }
    fwrite(STDOUT, "DONE\x1C");
}
)"_s;

TEST_F(ScriptWindowTest, SavesAndNewLoadsAreAnnouncedToTheScriptFirst) {
    Type(kEventScript);
    Item(u"mnuStartScript"_s)->trigger();
    ASSERT_TRUE(Host().IsRunning());

    // The save is announced before its dialog, and what the script sets then is saved.
    const QString path = folder + u"/saved.qvn"_s;
    // Answers the save dialog that SaveLoadFile opens below.
    state->files.push_back(UserPrompts::FileChoice{path, 1});
    // The script hears OnSaveFile and replies with SETCELLDATA before the file is written, so the
    // saved file holds the cell the script set.
    ASSERT_TRUE(window->SaveLoadFile(true));
    EXPECT_EQ(ConsoleInfo(), (QStringList{u"OnOpenFile"_s, u"OnSaveFile"_s}));
    LoadDocument saved{LoadDefaults{}};
    // Reopening the file from disk proves the cell and the script were both written, and not only
    // changed in memory.
    ASSERT_TRUE(qv::OpenLoadFile(saved, path, nullptr).opened);
    EXPECT_EQ(saved.main().GetCells(1, 1), u"set while saving"_s);
    EXPECT_TRUE(ScriptHost::StartsWithPhpTag(saved.script));

    // Announced even when the save is then cancelled.
    state->files.push_back(std::nullopt);
    // The cancelled save still sends OnSaveFile first, so the console gains a second OnSaveFile.
    EXPECT_FALSE(window->SaveLoadFile(true));
    EXPECT_EQ(ConsoleInfo().last(), u"OnSaveFile"_s);

    // New: the close comes before the save question (the cell the script sets makes the load
    // changed, hence the question); Cancel keeps the load and the script.
    window->SetModified(false);
    state->answers.push_back(QMessageBox::Cancel);
    // Cancel keeps the load: NewLoad returns false and the script keeps running.
    EXPECT_FALSE(window->NewLoad());
    EXPECT_EQ(ConsoleInfo().last(), u"OnCloseFile"_s);
    EXPECT_EQ(state->asked,
              QStringList{u"Quorvane: Do you want to save the current spreadsheet?"_s});
    EXPECT_TRUE(Host().IsRunning());

    // No discards the load, and the script stops with it.
    state->answers.push_back(QMessageBox::No);
    // No discards the load; the script heard OnCloseFile once for each attempt, and the new load
    // has an empty script.
    EXPECT_TRUE(window->NewLoad());
    EXPECT_EQ(ConsoleInfo(), (QStringList{u"OnOpenFile"_s, u"OnSaveFile"_s, u"OnSaveFile"_s,
                                          u"OnCloseFile"_s, u"OnCloseFile"_s}));
    EXPECT_FALSE(Host().IsRunning());
    EXPECT_TRUE(Tab()->Script().isEmpty());
}

TEST_F(ScriptWindowTest, OpeningAFileAsksOnceBeforeItsScriptStarts) {
    // Writes a load file whose script is the echo script, so opening it raises the start question.
    const QString path = SaveLoadWithScript(u"orders.qvn"_s, kEchoScript);
    // ScriptedPrompts records each question as caption, colon, then text, so the expected line is
    // built the same way.
    const QString question = u"Quorvane: "_s + ScriptStartConsent::Question(path);

    // Asked, and No: the script is there, not running. Enter answers No.
    state->answers.push_back(QMessageBox::No);
    window->OpenLoadFile(path);
    EXPECT_EQ(state->asked, QStringList{question});
    // The question's default button is No, so pressing Enter declines.
    EXPECT_EQ(state->defaultButtons, QList<QMessageBox::StandardButton>{QMessageBox::No});
    EXPECT_FALSE(Host().IsRunning());
    EXPECT_TRUE(ScriptHost::StartsWithPhpTag(Tab()->Script()));

    // The same file again: the answer stands.
    window->OpenLoadFile(path);
    EXPECT_EQ(state->asked.size(), 1);
    EXPECT_FALSE(Host().IsRunning());

    // A changed script is asked about again; Yes starts it and it hears "OnOpenFile".
    const QString changed = kEchoScript + u"// changed\n"_s;
    // Overwrites the same file with a different script, which the remembered answer does not
    // cover.
    SaveLoadWithScript(u"orders.qvn"_s, changed);
    state->answers.push_back(QMessageBox::Yes);
    window->OpenLoadFile(path);
    EXPECT_EQ(state->asked, (QStringList{question, question}));
    EXPECT_EQ(state->defaultButtons,
              (QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::No}));
    ASSERT_TRUE(Host().IsRunning());
    EXPECT_EQ(ConsoleInfo(), QStringList{u"OnOpenFile"_s});
    // Starting the script on open does not mark the load as changed.
    EXPECT_FALSE(window->Modified());

    // Opened again: the old script closes, the new one starts without a question.
    const qint64 before = Host().ProcessId();
    // The same path and script again: the remembered Yes applies, so the old php is replaced by a
    // new one without a question.
    window->OpenLoadFile(path);
    EXPECT_EQ(state->asked.size(), 2);
    ASSERT_TRUE(Host().IsRunning());
    EXPECT_NE(Host().ProcessId(), before);
    // The Yes is stored for this path together with the current script text.
    EXPECT_EQ(ScriptStartConsent::Remembered(path, Tab()->Script()), true);
    // One answer per file: going back to the first script asks again.
    EXPECT_FALSE(ScriptStartConsent::Remembered(path, kEchoScript).has_value());
}

TEST_F(ScriptWindowTest, TheTagMayFollowBlankLinesInAnyCase) {
    struct Case {
        QString script;
        bool asked;
    } const cases[] = {
        {u"\n\n   <?PHP\n"_s + kEchoScript.mid(6), true},
        {u"<?php"_s + kEchoScript.mid(5), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file name, so an answer remembered for one case cannot carry over
        // to the next, and the count of questions rises by one per case.
        const QString path = SaveLoadWithScript(u"tag%1.qvn"_s.arg(++n), c.script);
        state->answers.push_back(QMessageBox::Yes);
        window->OpenLoadFile(path);
        EXPECT_EQ(state->asked.size(), n) << c.script.left(12).toStdString();
        EXPECT_TRUE(Host().IsRunning()) << c.script.left(12).toStdString();
    }
}

TEST_F(ScriptWindowTest, WithoutTheAutomaticStartNothingIsAskedOrStarted) {
    const QString path = SaveLoadWithScript(u"quiet.qvn"_s, kEchoScript);
    // With the automatic start off, opening a file with a script neither asks nor starts.
    window->SetAutomaticScriptStart(false);
    window->OpenLoadFile(path);
    EXPECT_TRUE(state->asked.isEmpty());
    EXPECT_FALSE(Host().IsRunning());
    // The user may still start it.
    Item(u"mnuStartScript"_s)->trigger();
    EXPECT_TRUE(Host().IsRunning());
}

TEST_F(ScriptWindowTest, StartLoadSendsTheLoadsEventsToTheScript) {
    PrepareTwoRowLoad();

    Type(kEchoScript);
    Item(u"mnuStartScript"_s)->trigger();
    ASSERT_TRUE(Host().IsRunning());
    // The selection dialog is confirmed with OK as soon as it appears, so mnuSendDataClick runs
    // the load without waiting on a user.
    test::WhenShown(u"frmSelection"_s,
                    [](QWidget* dialog) { dialog->findChild<QPushButton*>(u"btnOK"_s)->click(); });
    EXPECT_TRUE(window->mnuSendDataClick().ran);
    // Both rows run in order: each cell event comes before its row event, framed by the start
    // event and the completion event.
    EXPECT_EQ(ConsoleInfo(),
              (QStringList{u"OnOpenFile"_s, u"OnStartLoad"_s, u"OnCell(1,1)"_s, u"OnRow(1)"_s,
                           u"OnCell(1,2)"_s, u"OnRow(2)"_s, u"OnCompleteLoad"_s}));
}

TEST_F(ScriptWindowTest, AScriptThatEndsDuringTheLoadStopsItBeforeTheNextRow) {
    PrepareTwoRowLoad();

    QString script = kEchoScript;
    // Inserts an exit with status 5 and a stderr line in front of the DONE reply to OnRow(1), so
    // the script dies while the load waits on it.
    script.replace(u"    fwrite(STDOUT, \"DONE\\x1C\");"_s,
                   u"    if ($m === 'OnRow(1)') {\n        fwrite(STDERR, \"giving up\\n\");\n"
                   "        exit(5);\n    }\n    fwrite(STDOUT, \"DONE\\x1C\");"_s);
    // Guards against the replace silently matching nothing, which would leave the script
    // unchanged.
    ASSERT_NE(script, kEchoScript);
    Type(script);
    Item(u"mnuStartScript"_s)->trigger();
    ASSERT_TRUE(Host().IsRunning());
    test::WhenShown(u"frmSelection"_s,
                    [](QWidget* dialog) { dialog->findChild<QPushButton*>(u"btnOK"_s)->click(); });
    const LoadReport report = window->mnuSendDataClick();
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.result, LoadResult::Failed);
    // The report carries the exit status and what the script wrote to stderr.
    EXPECT_TRUE(report.errorText.startsWith(
        u"The PHP script ended unexpectedly (exit status 5).\nIt said:\ngiving up"_s))
        << report.errorText.toStdString();
    // The load stops before row 2, so only one row counts and the cell event for row 2 is never
    // sent.
    EXPECT_TRUE(report.text.contains(u"Stopped at: main sheet, row 2"_s))
        << report.text.toStdString();
    EXPECT_EQ(report.rows, 1);
    EXPECT_FALSE(ConsoleInfo().contains(u"OnCell(1,2)"_s));
}

TEST_F(ScriptWindowTest, TheScriptsDialogsAreTheProgramsOwn) {
    // Each ask call sends a request, waits for the reply and turns its field separators into "|",
    // so every reply fits on one console line.
    Type(uR"(<?php
$in = fopen('php://stdin', 'r');
function ask($in, $message) {
    fwrite(STDOUT, $message . "\x1C");
    return str_replace("\x1F", "|", stream_get_line($in, 0, "\x1C"));
}
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        break;
    }
    fwrite(STDOUT, "MSG\x1Fbox=" . ask($in, "MSBX\x1FProceed?\x1F\x1F4") . "\x1C");
    fwrite(STDOUT, "MSG\x1Fquery=" . ask($in, "INPUTQUERY\x1FName\x1FYour name:\x1FBob") . "\x1C");
    fwrite(STDOUT, "MSG\x1Flov=" . ask($in, "LOV\x1FPick one\x1Fred\x1Egreen\x1Eblue") . "\x1C");
    fwrite(STDOUT, "MSG\x1Fdb=" . ask($in, "GETDBCONN") . "\x1C");
    fwrite(STDOUT, "DONE\x1C");
}
)"_s);
    // The Yes answers the message box, which comes back to the script as 6, the code the StyleFor
    // table below gives for Yes.
    state->answers.push_back(QMessageBox::Yes);
    // The queued text answers the input query; the reply pairs 1 with that text.
    state->texts.push_back(u"Ada"_s);
    QString lovCaption;
    test::WhenShown(u"frmLOV"_s, [&](QWidget* dialog) {
        auto* lov = static_cast<TfrmLOV*>(dialog);
        lovCaption = lov->windowTitle();
        // Picks "green" by exact match before OK, so the reply carries that value.
        lov->lstValues->setCurrentItem(lov->lstValues->findItems(u"green"_s, Qt::MatchExactly)[0]);
        lov->btnOK->click();
    });
    // The connection dialog, closed with Cancel, still tells the script what it showed.
    QString shown;
    test::WhenShown(u"frmDatabases"_s, [&](QWidget* dialog) {
        // The record is taken before Cancel; the script must still receive it after a 0.
        shown = static_cast<TfrmDatabases*>(dialog)->ScriptRecord().join(u'|');
        dialog->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    Item(u"mnuStartScript"_s)->trigger();
    // An empty record would mean the connection dialog never appeared.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(ConsoleInfo(),
              (QStringList{u"box=6"_s, u"query=1|Ada"_s, u"lov=1|green"_s, u"db=0|"_s + shown}));
    EXPECT_EQ(state->boxes.first(), u"Quorvane [Yes/No]: Proceed?"_s);
    EXPECT_EQ(state->textQuestions, QStringList{u"Name: Your name: [Bob]"_s});
    EXPECT_EQ(lovCaption, u"Pick one"_s);
}

TEST_F(ScriptWindowTest, LeavingTheEditedScriptOffersARestart) {
    Type(kEchoScript);
    Item(u"mnuStartScript"_s)->trigger();
    ASSERT_TRUE(Host().IsRunning());
    const qint64 before = Host().ProcessId();
    // The window is activated so that moving focus between its widgets delivers the focus events
    // the tab reacts to.
    window->activateWindow();
    Tabs()->setCurrentWidget(Tab());
    ScriptEditor* editor = Tab()->memPHPScript();
    editor->setFocus(Qt::OtherFocusReason);
    // Moves the caret to the end of the document so the typed text is appended after the script.
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(editor, u"// more"_s);
    state->answers.push_back(QMessageBox::Yes);
    // Moving focus away from the edited editor is what raises the restart question.
    Tab()->memPHPErrors()->setFocus(Qt::OtherFocusReason);
    // The question comes from an event, so the test pumps events until it has been asked.
    ASSERT_TRUE(WaitUntil([&] { return !state->asked.isEmpty(); }));
    EXPECT_EQ(
        state->asked,
        QStringList{u"Quorvane: The PHP scipt has changed. Load and run the updated script?"_s});
    ASSERT_TRUE(Host().IsRunning());
    EXPECT_NE(Host().ProcessId(), before);
    // Taking the change clears the editor's undo history.
    EXPECT_FALSE(editor->isUndoAvailable());
    // The change is taken: leaving the editor again asks nothing.
    editor->setFocus(Qt::OtherFocusReason);
    Tab()->memPHPErrors()->setFocus(Qt::OtherFocusReason);
    // Lets any focus handling run before the count is checked, so a second question would be
    // caught.
    QApplication::processEvents();
    EXPECT_EQ(state->asked.size(), 1);

    // A change left while no script runs asks nothing and cannot be undone afterwards.
    Item(u"mnuStopScript"_s)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !Host().IsRunning(); }));
    editor->setFocus(Qt::OtherFocusReason);
    // With the script stopped, an edit followed by leaving the editor asks nothing, yet it still
    // clears the undo history and keeps the text.
    QTest::keyClicks(editor, u"// stopped"_s);
    ASSERT_TRUE(editor->isUndoAvailable());
    Tab()->memPHPErrors()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(state->asked.size(), 1);
    EXPECT_FALSE(editor->isUndoAvailable());
    // Both edits remain, the one taken with the restart and the one made while stopped.
    EXPECT_TRUE(Tab()->Script().endsWith(u"// more// stopped"_s));
}

TEST_F(ScriptWindowTest, TheTemplateIsOfferedForAnEmptyScriptAndReplacesOnlyWhenConfirmed) {
    // The template file is written where ScriptCommands looks for it and is removed at the end of
    // the test.
    const QString path = ScriptCommands::InstallationFile(u"PHP/template.php"_s);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteTextFileLines(path, {u"<?php"_s, u"// the template"_s}));
    const QString question =
        u"Quorvane: No script exists. Would you like to load the template script?"_s;
    const QString replace = u"Quorvane: Are you sure you wish to replace the current script with "
                            u"the default template?"_s;

    // An empty script: the menu item does nothing, the tab offers the template.
    Item(u"mnuLoadTemplateScript"_s)->trigger();
    EXPECT_TRUE(state->asked.isEmpty());
    state->answers.push_back(QMessageBox::Yes);
    // Showing the tab with an empty script is what offers the template; Yes loads the file's lines
    // joined by newlines, with no trailing newline.
    Tabs()->setCurrentWidget(Tab());
    EXPECT_EQ(state->asked, QStringList{question});
    EXPECT_EQ(Tab()->Script(), u"<?php\n// the template"_s);
    EXPECT_TRUE(window->Modified());

    // A script of the user's own is replaced only after Yes.
    Type(u"<?php\n// mine"_s);
    // No to the replace question keeps the user's script; a second attempt answered Yes replaces
    // it.
    state->answers.push_back(QMessageBox::No);
    Item(u"mnuLoadTemplateScript"_s)->trigger();
    EXPECT_EQ(Tab()->Script(), u"<?php\n// mine"_s);
    state->answers.push_back(QMessageBox::Yes);
    Item(u"mnuLoadTemplateScript"_s)->trigger();
    EXPECT_EQ(Tab()->Script(), u"<?php\n// the template"_s);
    EXPECT_EQ(state->asked, (QStringList{question, replace, replace}));
    // Showing the tab again with a script asks nothing.
    Tabs()->setCurrentIndex(0);
    Tabs()->setCurrentWidget(Tab());
    EXPECT_EQ(state->asked.size(), 3);
    QFile::remove(path);
}

// Each row gives the style bits a script sends, the buttons, icon and default button they must
// produce, and the code the script gets back for a given press.
TEST(WindowScriptSurface, TheScriptsStyleBitsMakeTheMessageBox) {
    using B = QMessageBox;
    struct Case {
        int flags;
        QList<B::StandardButton> buttons;
        B::Icon icon;
        B::StandardButton defaultButton;
        B::StandardButton pressed;
        int code;
    } const cases[] = {
        {0x00, {B::Ok}, B::NoIcon, B::Ok, B::Ok, 1},
        {0x00, {B::Ok}, B::NoIcon, B::Ok, B::Escape, 1},
        {0x11, {B::Ok, B::Cancel}, B::Critical, B::Ok, B::Cancel, 2},
        {0x122, {B::Abort, B::Retry, B::Ignore}, B::Question, B::Retry, B::Abort, 3},
        {0x232, {B::Abort, B::Retry, B::Ignore}, B::Warning, B::Ignore, B::Ignore, 5},
        {0x43, {B::Yes, B::No, B::Cancel}, B::Information, B::Yes, B::Escape, 2},
        {0x124, {B::Yes, B::No}, B::Question, B::No, B::No, 7},
        {0x304, {B::Yes, B::No}, B::NoIcon, B::Yes, B::Yes, 6},
        {0x05, {B::Retry, B::Cancel}, B::NoIcon, B::Retry, B::Retry, 4},
    };
    for (const Case& c : cases) {
        const WindowScriptSurface::BoxStyle style = WindowScriptSurface::StyleFor(c.flags);
        EXPECT_EQ(style.buttons, c.buttons) << c.flags;
        EXPECT_EQ(style.icon, c.icon) << c.flags;
        EXPECT_EQ(style.defaultButton, c.defaultButton) << c.flags;
        // CodeFor uses the style as well as the pressed button, since the code for Escape depends
        // on which buttons the box has.
        EXPECT_EQ(WindowScriptSurface::CodeFor(c.pressed, style), c.code) << c.flags;
    }
}

} // namespace
} // namespace qv
