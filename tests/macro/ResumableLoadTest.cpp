// Loads that stop and are continued, on the in-memory desktop and a fake clock: where the report
// says the load stopped, what the row log says about every row, and that continuing from the
// reported row sends each row whole.
#include "FakeLoadHost.h"
#include "FakeLoadUi.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadContinuation.h"
#include "macro/LoadRun.h"
#include "macro/LoadSetup.h"
#include "macro/RowLog.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

constexpr int kRows = 50;
constexpr int kCols = 3;
constexpr qint64 kTargetProcess = 4100;

// Lines of a CSV file without its byte order mark and line ends.
QStringList ReadLog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QStringList lines = text.split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

class ResumableLoad : public ::testing::Test {
protected:
    ResumableLoad() : load(LoadDefaults{}) {
        load.NewLoad();
        load.targetWindow = u"Orders"_s;
        load.options.pasteLoad = false;
        load.delays.cellDelay = 0.1;
        load.delays.formDelay = 0;
        load.delays.keyHold = 0;
        load.delays.systemHold = 0;
        load.delays.hourGlass = 0;
        // Each cell types "<row>.<col>;", so what the target received can be read back.
        load.header().SetCells(1, 1, u"H;"_s);
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col <= kCols; ++col) {
                load.main().SetCells(col, row, u"%1.%2;"_s.arg(row).arg(col));
            }
        }
        target = desktop.AddWindow(u"Orders"_s);
        desktop.SetProcess(target, kTargetProcess);
        chat = desktop.AddWindow(u"Team Chat"_s);
        desktop.SetProcess(chat, kTargetProcess + 1);
        desktop.SetForeground(target);
        counters.Attach(hooks);
        host.automatic = true;
        desktop.SetInputListener([this](const QString& action) {
            if (action.startsWith(u"chardown ") && desktop.ForegroundWindow() == target) {
                typed += action.mid(9);
                if (typed.endsWith(u';') && onCell) {
                    onCell(typed.section(u';', -2, -2));
                }
            }
        });
        logPath = folder.filePath(u"orders.rows.csv"_s);
    }

    LoadReport Start(LoadScopeAsker& scope) {
        runner = std::make_unique<LoadRunner>(
            load, LoadEnvironment{desktop, clipboard, counters, clock, &hooks, &ui});
        runner->SetFocusGuard(true);
        rowLog = std::make_unique<RowLog>(logPath, [this] {
            return QDateTime::fromMSecsSinceEpoch(1'800'000'000'000 + clock.NowMs(),
                                                  QTimeZone::utc());
        });
        runner->SetRowLog(rowLog.get());
        return StartLoad(*runner, host, scope);
    }

    // How often the target received each main sheet row whole, in the order of the rows.
    QList<int> WholeRowCounts() const {
        QList<int> counts(kRows + 1, 0);
        const QStringList cells = typed.split(u';', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + kCols <= cells.size(); ++i) {
            const int row = cells[i].section(u'.', 0, 0).toInt();
            bool whole = row >= 1 && row <= kRows;
            for (int col = 1; whole && col <= kCols; ++col) {
                whole = cells[i + col - 1] == u"%1.%2"_s.arg(row).arg(col);
            }
            if (whole) {
                ++counts[row];
                i += kCols - 1;
            }
        }
        return counts;
    }

    // The row log's lines as "sheet,row,result,message", without the time.
    QStringList LogWithoutTimes() const {
        QStringList out;
        const QRegularExpression time(u",\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,"_s);
        for (const QString& line : ReadLog(logPath)) {
            QString copy = line;
            copy.replace(time, u","_s);
            out << copy;
        }
        return out;
    }

    static QStringList SentLines(int first, int last) {
        QStringList lines;
        for (int row = first; row <= last; ++row) {
            lines << u"main,%1,sent,"_s.arg(row);
        }
        return lines;
    }

    QTemporaryDir folder;
    QString logPath;
    FakeClock clock;
    MemoryDesktop desktop{&clock};
    MemoryClipboard clipboard;
    MemoryHooks hooks;
    HookCounters counters;
    test::FakeLoadUi ui;
    test::FakeLoadHost host;
    LoadDocument load;
    std::unique_ptr<LoadRunner> runner;
    std::unique_ptr<RowLog> rowLog;
    WindowId target = 0;
    WindowId chat = 0;
    QString typed;
    std::function<void(const QString&)> onCell;
};

TEST_F(ResumableLoad, EscInARowIsReportedLoggedAndContinuedFromThatRow) {
    onCell = [this](const QString& cell) {
        if (cell == u"20.2") {
            hooks.RaiseEsc();
        }
    };
    AllCellsScope all(load);
    const LoadReport stopped = Start(all);
    EXPECT_EQ(stopped.result, LoadResult::Stopped);
    EXPECT_TRUE(stopped.text.contains(u"\n\nStopped at: main sheet, row 20, column 2\nRow 20 of "
                                      "the main sheet may have been sent in part"_s))
        << stopped.text.toStdString();
    ASSERT_TRUE(stopped.continuation);
    EXPECT_EQ(stopped.continuation->firstRow, 20);
    EXPECT_EQ(stopped.continuation->lastRow, kRows);
    EXPECT_TRUE(stopped.continuation->headerSent);
    EXPECT_EQ(ContinuationOptions(*stopped.continuation),
              (QStringList{u"--rows"_s, u"20-50"_s, u"--skip-header"_s}));
    const QStringList expected =
        QStringList{u"sheet,row,result,time,message"_s, u"header,1,sent,"_s} + SentLines(1, 19) +
        QStringList{u"main,20,stopped,Load stopped at user request"_s};
    EXPECT_EQ(LogWithoutTimes(), expected);

    // Continued as the report says: the header is not sent again, and the log goes on.
    onCell = {};
    RowsScope rest(load, 20, kRows, true);
    const LoadReport finished = Start(rest);
    EXPECT_EQ(finished.result, LoadResult::Completed);
    EXPECT_FALSE(finished.continuation);
    EXPECT_EQ(typed.count(u"H;"_s), 1);
    const QList<int> counts = WholeRowCounts();
    for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(counts[row], 1) << "row " << row;
    }
    const QStringList log = LogWithoutTimes();
    EXPECT_EQ(log.count(u"sheet,row,result,time,message"_s), 1);
    EXPECT_EQ(log.mid(22), SentLines(20, kRows));
}

TEST_F(ResumableLoad, AnErrorInARowIsLoggedWithItsMessageAndNothingFollows) {
    // Another application takes the focus while row 30's first cell is typed.
    onCell = [this](const QString& cell) {
        if (cell == u"30.1") {
            desktop.SetForeground(chat);
        }
    };
    AllCellsScope all(load);
    const LoadReport failed = Start(all);
    EXPECT_EQ(failed.result, LoadResult::Failed);
    EXPECT_TRUE(failed.text.contains(u"Stopped at: main sheet, row 30, column 1\n"_s))
        << failed.text.toStdString();
    EXPECT_FALSE(typed.contains(u"30.2"_s));
    const QStringList log = LogWithoutTimes();
    ASSERT_EQ(log.size(), 32);
    EXPECT_EQ(log.mid(2, 29), SentLines(1, 29));
    // The message keeps its line break inside the quotes of its field.
    EXPECT_EQ(log.last(), u"main,30,error,\"Load stopped - the active window does not belong to "
                          "the target application\nTeam Chat\""_s);
    EXPECT_EQ(failed.continuation->firstRow, 30);
}

TEST_F(ResumableLoad, AStopBeforeARowsFirstCellLeavesTheRowUntouched) {
    onCell = [this](const QString& cell) {
        if (cell == u"7.3") {
            hooks.RaiseEsc();
        }
    };
    AllCellsScope all(load);
    const LoadReport stopped = Start(all);
    EXPECT_TRUE(stopped.text.contains(u"Stopped at: main sheet, row 8, before its first cell\n\n"
                                      "Rows:"_s))
        << stopped.text.toStdString();
    EXPECT_TRUE(PartialRowText(stopped.continuation->stop).isEmpty());
    EXPECT_EQ(stopped.continuation->firstRow, 8);
}

TEST_F(ResumableLoad, EveryLineCarriesTheTimeItsRowEnded) {
    AllCellsScope all(load);
    Start(all);
    const QStringList lines = ReadLog(logPath);
    ASSERT_EQ(lines.size(), kRows + 2);
    // Three cells of 100 ms each per row, after the header's one.
    EXPECT_EQ(lines[1], u"header,1,sent,2027-01-15T08:00:00.100Z,"_s);
    EXPECT_EQ(lines[2], u"main,1,sent,2027-01-15T08:00:00.400Z,"_s);
    EXPECT_EQ(lines.last(), u"main,50,sent,2027-01-15T08:00:15.100Z,"_s);
}

TEST_F(ResumableLoad, ALogThatCannotBeWrittenSendsNothing) {
    logPath = folder.filePath(u"no-such-folder/orders.rows.csv"_s);
    AllCellsScope all(load);
    const LoadReport report = Start(all);
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_TRUE(report.errorText.startsWith(u"The row log "_s)) << report.errorText.toStdString();
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_FALSE(report.continuation);
}

TEST(RowLog, AddsToAnExistingLogWithOneHeaderAndQuotesWhatNeedsIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"log.csv"_s);
    const auto at = [] {
        return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 7), QTimeZone::utc());
    };
    for (int run = 0; run < 2; ++run) {
        RowLog log(path, at);
        ASSERT_TRUE(log.Open(nullptr));
        ASSERT_TRUE(log.Write(1, run + 1, RowLog::Result::Error, u"a \"b\", ü"_s));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "\xEF\xBB\xBFsheet,row,result,time,message\r\n"
              "main,1,error,2026-05-04T03:02:01.007Z,\"a \"\"b\"\", \xC3\xBC\"\r\n"
              "main,2,error,2026-05-04T03:02:01.007Z,\"a \"\"b\"\", \xC3\xBC\"\r\n");
}

TEST(LoadContinuation, WhatIsLeftDependsOnTheSheetThatStopped) {
    LoadParamsRec params;
    params.mainFirstRow = 5;
    params.mainLastRow = 900;
    params.mainFirstCol = 2;
    params.mainLastCol = 4;
    struct Case {
        LoadStopPoint stop;
        int firstRow;
        bool headerSent;
        bool mainSent;
        QStringList options;
    } const cases[] = {
        {{0, 1, 2}, 5, false, false, {u"--rows"_s, u"5-900"_s}},
        {{1, 417, 0}, 417, true, false, {u"--rows"_s, u"417-900"_s, u"--skip-header"_s}},
        {{2, 1, 1}, 5, true, true, {}},
    };
    for (const Case& c : cases) {
        const LoadContinuation next = ContinuationAfter(c.stop, params);
        EXPECT_EQ(next.firstRow, c.firstRow) << c.stop.sheet;
        EXPECT_EQ(next.lastRow, 900);
        EXPECT_EQ(next.firstCol, 2);
        EXPECT_EQ(next.lastCol, 4);
        EXPECT_EQ(next.headerSent, c.headerSent) << c.stop.sheet;
        EXPECT_EQ(next.mainSent, c.mainSent) << c.stop.sheet;
        EXPECT_EQ(ContinuationOptions(next), c.options) << c.stop.sheet;
    }
}

TEST(ShellQuoted, QuotesWhatAShellWouldSplitOrExpand) {
    const struct {
        QString word;
        QString quoted;
    } cases[] = {
        {u"/data/orders-2026_v1.qvn"_s, u"/data/orders-2026_v1.qvn"_s},
        {u"/data/my orders.qvn"_s, u"'/data/my orders.qvn'"_s},
        {u"/data/it's $HOME.qvn"_s, u"'/data/it'\\''s $HOME.qvn'"_s},
        {u"a;b|c&d`e`*?"_s, u"'a;b|c&d`e`*?'"_s},
        {u"Bestellungen für März.qvn"_s, u"'Bestellungen für März.qvn'"_s},
        {QString(), u"''"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word.toStdString();
    }
}

} // namespace
} // namespace qv
