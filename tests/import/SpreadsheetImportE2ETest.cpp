// Excel Import from the real LibreOffice Calc and Gnumeric on a private X server with a window
// manager, run by a probe program the way the main window runs it: the system's desktop,
// clipboard and clipboard watch, a real sheet and its paste.
#include "SpreadsheetProcess.h"
#include "TestEnvironment.h"
#include "core/Settings.h"
#include "import/SpreadsheetImportSettings.h"
#include "macro/KeySender.h"
#include "platform/Waiter.h"
#include "platform/x11/X11ClipboardWatch.h"
#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv::test {
namespace {

// The prepared sheet: non-ASCII text, a cell with a line break, one with a tab, quotes, numbers
// and dates. The first cell names the program that holds the file, so that an import tells
// where its cells came from.
const QList<QStringList> kRows = {
    {u"PROGRAM"_s, u"Amount"_s, u"When"_s, u"Note"_s},
    {u"Zoë Ångström"_s, u"42"_s, u"2024-03-15"_s, u"two\nlines"_s},
    {u"Łódź"_s, u"3.25"_s, u"2023-12-31"_s, u"tab\there"_s},
    {u"plain"_s, u"-7"_s, u"2022-01-02"_s, u"quote \"q\""_s},
    {u"日本語"_s, u"1234.5"_s, u"2021-06-30"_s, u"end"_s},
};

using Program = SpreadsheetProgram;

// A list of cells as one readable line, for comparisons that print well.
std::string Show(const QStringList& cells) {
    QStringList shown;
    for (QString cell : cells) {
        shown << cell.replace(u"\r"_s, u"\\r"_s)
                     .replace(u"\n"_s, u"\\n"_s)
                     .replace(u"\t"_s, u"\\t"_s);
    }
    return u"["_s.append(shown.join(u" | "_s)).append(u"]"_s).toStdString();
}

QString Name(Program program) {
    return program == Program::Calc ? u"Calc"_s : u"Gnumeric"_s;
}

// What the sheet holds for a spreadsheet's cell: line breaks as CR LF.
QString SheetText(Program program, int row, int col) {
    QString text = row == 0 && col == 0 ? Name(program) : kRows[row][col];
    return text.replace(u"\n"_s, u"\r\n"_s);
}

// The block of the prepared sheet from (row, col) to (lastRow, lastCol), as the probe lists it.
QStringList Expected(Program program, int row, int col, int lastRow, int lastCol) {
    QStringList cells;
    for (int r = row; r <= lastRow; ++r) {
        for (int c = col; c <= lastCol; ++c) {
            cells << SheetText(program, r, c);
        }
    }
    return cells;
}

QString WriteCsv(const QString& folder, Program program) {
    QString csv;
    for (int r = 0; r < kRows.size(); ++r) {
        QStringList fields;
        for (int c = 0; c < kRows[r].size(); ++c) {
            QString field = r == 0 && c == 0 ? Name(program) : kRows[r][c];
            fields << u"\""_s + field.replace(u"\""_s, u"\"\""_s) + u"\""_s;
        }
        csv += fields.join(u',') + u"\n"_s;
    }
    const QString path = folder + u"/"_s + Name(program).toLower() + u"-data.csv"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0) {
        return {};
    }
    return path;
}

// The test's server, the probe and the desktop the test selects cells with.
class ImportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = XServer::Start(true, &error);
        ASSERT_TRUE(server) << error.toStdString();
        desktop = X11Desktop::Open(server->display());
        ASSERT_TRUE(desktop);
        watch = X11ClipboardWatch::Open(server->display());
        ASSERT_TRUE(watch);
        folder = MakeTempFolder(u"spreadsheet-import"_s);
        SetTimeouts(20000);
        probe = std::make_unique<Target>(*server, QStringLiteral(QV_IMPORT_PROBE), QStringList());
        ASSERT_FALSE(probe->WaitForLine("ready", 20000).isEmpty())
            << probe->Transcript().toStdString();
        probeWindow = WaitForTitle(u"Import Probe"_s);
        ASSERT_NE(probeWindow, 0u);
    }

    // The probe reads the settings at every import.
    static void SetTimeouts(int copyMs) {
        SpreadsheetImportSettings settings;
        settings.copyTimeoutMs = copyMs;
        settings.transferTimeoutMs = 20000;
        const auto user = OpenSettings(SettingsScope::User);
        settings.Write(*user);
        user->sync();
    }

    WindowId WaitForTitle(const QString& title) {
        QDeadlineTimer deadline(20000);
        do {
            for (const WindowInfo& w : desktop->TopLevelWindows()) {
                if (w.title == title && w.visible) {
                    return w.id;
                }
            }
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return 0;
    }

    WindowId Start(std::unique_ptr<SpreadsheetProcess>& process, Program program) {
        process = std::make_unique<SpreadsheetProcess>(*server, program, WriteCsv(folder, program),
                                                       folder);
        EXPECT_TRUE(process->started()) << Name(program).toStdString() << " does not start";
        return process->started() ? process->WaitForWindow(*desktop) : 0;
    }

    // Keys into a spreadsheet window, as a user would press them there: a moment between them,
    // since Calc takes a key pressed again at the very time of its release for a repeat. A
    // program just started may take a moment before it accepts the focus.
    void Keys(WindowId window, const QStringList& keys) {
        QDeadlineTimer deadline(30000);
        while (!desktop->SetForegroundWindow(window) && !deadline.hasExpired()) {
            QThread::msleep(100);
        }
        ASSERT_EQ(desktop->ForegroundWindow(), window);
        KeySender sender(*desktop, waiter, nullptr);
        for (const QString& key : keys) {
            sender.SendKeys(key, false);
            waiter.Wait(50);
        }
    }

    void ActivateProbe() {
        QDeadlineTimer deadline(30000);
        while (!desktop->SetForegroundWindow(probeWindow) && !deadline.hasExpired()) {
            QThread::msleep(100);
        }
        ASSERT_EQ(desktop->ForegroundWindow(), probeWindow);
    }

    void TearDown() override {
        if (HasFailure() && probe) {
            std::cerr << "probe said:\n" << probe->Transcript().toStdString();
        }
    }

    QByteArray Ask(const QByteArray& command, const QByteArray& answer, int timeoutMs = 10000) {
        probe->Send(command);
        return probe->WaitForLine(answer, timeoutMs);
    }

    struct Imported {
        bool pasted = false;
        bool loadStarted = false;
        QStringList told;
    };
    Imported Import(int source, int importLoad = 0, bool macro = true) {
        probe->Send("import " + QByteArray::number(source) + ' ' + QByteArray::number(importLoad) +
                    ' ' + (macro ? "1" : "0"));
        Imported out;
        for (;;) {
            const QByteArray line = probe->WaitForLine("", 120000);
            if (line.isEmpty() || line.startsWith("imported ")) {
                out.pasted = line.startsWith("imported 1");
                return out;
            }
            if (line.startsWith("told ")) {
                out.told << QUrl::fromPercentEncoding(line.mid(5));
            } else if (line == "load") {
                out.loadStarted = true;
            }
        }
    }

    QStringList Cells(int left, int top, int right, int bottom) {
        const QByteArray line =
            Ask("cells " + QByteArray::number(left) + ' ' + QByteArray::number(top) + ' ' +
                    QByteArray::number(right) + ' ' + QByteArray::number(bottom),
                "cells");
        QStringList cells;
        const QList<QByteArray> words = line.split(' ');
        for (qsizetype i = 1; i < words.size(); ++i) {
            cells << QUrl::fromPercentEncoding(words[i]).mid(1);
        }
        return cells;
    }

    QByteArray Extent() { return Ask("extent", "extent"); }

    // Nobody's text is left on the clipboard: no owner, or one offering the empty text.
    bool ClipboardEmpty() {
        const ClipboardPlainText text = watch->ReadText(waiter, 10000);
        return text.status == ClipboardReadStatus::NoOwner ||
               (text.status == ClipboardReadStatus::Ok && text.text.isEmpty());
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<X11ClipboardWatch> watch;
    std::unique_ptr<Target> probe;
    WindowId probeWindow = 0;
    QString folder;
    SystemClock clock;
    Waiter waiter{clock, nullptr};
};

// Select A2:D3 (the rows of Zoë and Łódź) with the program's own keys.
const QStringList kSelectBlock = {u"^{HOME}"_s,  u"{DOWN}"_s,   u"+{RIGHT}"_s,
                                  u"+{RIGHT}"_s, u"+{RIGHT}"_s, u"+{DOWN}"_s};

class EachProgram : public ImportE2E, public ::testing::WithParamInterface<Program> {};

TEST_P(EachProgram, SelectedDataBringsTheBlockAndAllDataTheWholeSheet) {
    std::unique_ptr<SpreadsheetProcess> sheet;
    const WindowId window = Start(sheet, GetParam());
    ASSERT_NE(window, 0u);

    Keys(window, kSelectBlock);
    ActivateProbe();
    ASSERT_EQ(Ask("current 2 3", "current"), "current 2 3");
    Imported r = Import(0);
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(Show(r.told), Show({}));
    // Exactly the block, from the current cell on.
    EXPECT_EQ(Show(Cells(2, 3, 5, 4)), Show(Expected(GetParam(), 1, 0, 2, 3)));
    EXPECT_EQ(Extent(), "extent 4 5");
    EXPECT_EQ(desktop->ForegroundWindow(), probeWindow);
    EXPECT_TRUE(ClipboardEmpty());

    // Now the whole used area, though the block is still selected over there.
    ASSERT_EQ(Ask("clear", "cleared"), "cleared");
    ASSERT_EQ(Ask("current 1 1", "current"), "current 1 1");
    r = Import(1);
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(Show(r.told), Show({}));
    EXPECT_EQ(Show(Cells(1, 1, 4, 5)), Show(Expected(GetParam(), 0, 0, 4, 3)));
    EXPECT_EQ(Extent(), "extent 5 4");
    EXPECT_EQ(desktop->ForegroundWindow(), probeWindow);
    EXPECT_TRUE(ClipboardEmpty());
}

TEST_P(EachProgram, TheTextOfAnOpenCellEditorIsNotTakenForCells) {
    std::unique_ptr<SpreadsheetProcess> sheet;
    const WindowId window = Start(sheet, GetParam());
    ASSERT_NE(window, 0u);
    // F2 edits the cell: Ctrl+A and Ctrl+C then copy the editor's text, not cells.
    Keys(window, {u"^{HOME}"_s, u"{DOWN}"_s, u"{F2}"_s});
    ActivateProbe();
    ASSERT_EQ(Ask("current 1 1", "current"), "current 1 1");
    const Imported r = Import(1);
    EXPECT_FALSE(r.pasted);
    EXPECT_EQ(Show(r.told), Show({u"Quorvane Error: Quorvane Import error 60."_s}));
    EXPECT_EQ(Extent(), "extent 0 0");
    EXPECT_EQ(desktop->ForegroundWindow(), probeWindow);
}

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, ::testing::Values(Program::Calc, Program::Gnumeric),
                         [](const ::testing::TestParamInfo<Program>& param) {
                             return Name(param.param).toStdString();
                         });

// Under a layout without Latin letters the spreadsheet's select-all and copy keys (Ctrl+A,
// Ctrl+C) are the keys that carry those letters elsewhere, or spare keys lent them.
TEST_F(ImportE2E, CopiesTheWholeSheetUnderALayoutWithoutLatinLetters) {
    std::unique_ptr<SpreadsheetProcess> gnumeric;
    const WindowId window = Start(gnumeric, Program::Gnumeric);
    ASSERT_NE(window, 0u);
    for (const QString& layouts : {u"ru"_s, u"gr"_s}) {
        SCOPED_TRACE(layouts.toStdString());
        ASSERT_TRUE(server->SetKeyboardLayout(layouts));
        ActivateProbe();
        ASSERT_EQ(Ask("clear", "cleared"), "cleared");
        ASSERT_EQ(Ask("current 1 1", "current"), "current 1 1");
        const Imported r = Import(1);
        EXPECT_TRUE(r.pasted);
        EXPECT_EQ(Show(r.told), Show({}));
        EXPECT_EQ(Show(Cells(1, 1, 4, 5)), Show(Expected(Program::Gnumeric, 0, 0, 4, 3)));
    }
    ASSERT_TRUE(server->SetKeyboardLayout(u"us"_s));
}

TEST_F(ImportE2E, TakesTheMostRecentlyActiveSpreadsheet) {
    std::unique_ptr<SpreadsheetProcess> calc;
    std::unique_ptr<SpreadsheetProcess> gnumeric;
    const WindowId calcWindow = Start(calc, Program::Calc);
    const WindowId gnumericWindow = Start(gnumeric, Program::Gnumeric);
    ASSERT_NE(calcWindow, 0u);
    ASSERT_NE(gnumericWindow, 0u);
    for (const auto& [last, program] :
         {std::pair{gnumericWindow, Program::Gnumeric}, std::pair{calcWindow, Program::Calc}}) {
        Keys(last, {u"^{HOME}"_s});
        ActivateProbe();
        ASSERT_EQ(Ask("current 1 1", "current"), "current 1 1");
        const Imported r = Import(1);
        EXPECT_TRUE(r.pasted) << r.told.join(u"; "_s).toStdString();
        EXPECT_EQ(Show(Cells(1, 1, 1, 1)), Show({Name(program)}));
    }
}

TEST_F(ImportE2E, ImportAndStartLoadStartsNoLoadInFormsPlaybackMode) {
    std::unique_ptr<SpreadsheetProcess> gnumeric;
    const WindowId window = Start(gnumeric, Program::Gnumeric);
    ASSERT_NE(window, 0u);
    ActivateProbe();
    Imported r = Import(1, 1, false);
    EXPECT_TRUE(r.pasted);
    EXPECT_FALSE(r.loadStarted);
    // The same import in macro mode starts the load.
    r = Import(1, 1, true);
    EXPECT_TRUE(r.pasted);
    EXPECT_TRUE(r.loadStarted);
}

TEST_F(ImportE2E, AHangingSpreadsheetGivesTheMessageAndChangesNothing) {
    std::unique_ptr<SpreadsheetProcess> gnumeric;
    const WindowId window = Start(gnumeric, Program::Gnumeric);
    ASSERT_NE(window, 0u);
    SetTimeouts(3000);
    ActivateProbe();
    ASSERT_EQ(Ask("current 2 2", "current"), "current 2 2");
    ::kill(pid_t(gnumeric->pid()), SIGSTOP);
    const Imported r = Import(0);
    // Checked before the spreadsheet wakes up: it then handles the focus it was given late.
    EXPECT_EQ(desktop->ForegroundWindow(), probeWindow);
    watch->Arm();
    ::kill(pid_t(gnumeric->pid()), SIGCONT);
    EXPECT_FALSE(r.pasted);
    EXPECT_EQ(Show(r.told), Show({u"Quorvane Error: Quorvane Import error 80."_s}));
    EXPECT_EQ(Extent(), "extent 0 0");
    // Woken up, the spreadsheet still makes the copy it was asked for; the sheet stays as it was.
    EXPECT_EQ(waiter.WaitUntil([this] { return watch->NewOwnerAnnounced(); }, 20000),
              WaitResult::Met);
    EXPECT_EQ(Extent(), "extent 0 0");
}

TEST_F(ImportE2E, WithoutASpreadsheetTellsSoAndChangesNothing) {
    ASSERT_EQ(Ask("current 2 2", "current"), "current 2 2");
    ActivateProbe();
    const Imported r = Import(0, 1, true);
    EXPECT_FALSE(r.pasted);
    EXPECT_FALSE(r.loadStarted);
    EXPECT_EQ(Show(r.told), Show({u"Quorvane Error: Excel is not currently running. Please start "
                                  u"Excel before using the import function."_s}));
    EXPECT_EQ(Extent(), "extent 0 0");
    EXPECT_EQ(desktop->ForegroundWindow(), probeWindow);
}

} // namespace
} // namespace qv::test
