// `quorvane -AUTO` with a load that carries a PHP script, on a real X server and a real php: the
// script runs with the load (the user asked for that load), unless --no-script is given.
#include "AutomaticRunProcess.h"
#include "ShippedLoad.h"
#include "TestEnvironment.h"
#include "XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Writes every event it gets to a log file beside the load, one per line, and takes Start Load
// over (CANCELMACRO) so that nothing is typed.
QString LoggingScript(const QString& log) {
    return uR"(<?php
$in = fopen('php://stdin', 'r');
while (($m = stream_get_line($in, 0, "\x1C")) !== false) {
    if ($m === 'EXIT') {
        break;
    }
    file_put_contents('%1', $m . "\n", FILE_APPEND);
    if ($m === 'OnStartLoad') {
        fwrite(STDOUT, "CANCELMACRO\x1C");
        stream_get_line($in, 0, "\x1C");
    }
    fwrite(STDOUT, "DONE\x1C");
}
)"_s.arg(log);
}

class ScriptAutoRunE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(u"php"_s).isEmpty()) << "php is needed";
        QString error;
        server = test::XServer::Start(false, &error);
        ASSERT_TRUE(server) << error.toStdString();
        folder = test::MakeTempFolder(u"script-autorun"_s);
        log = folder + u"/events.log"_s;
        LoadDocument load{LoadDefaults{}};
        load.NewLoad();
        // No such window: a load that really types stops with an error.
        load.targetWindow = u"No window has this title"_s;
        load.delays.cwTimeout = 1;
        load.main().SetCells(1, 1, u"value"_s);
        load.script = LoggingScript(log);
        path = folder + u"/scripted.qvn"_s;
        ASSERT_TRUE(SaveLoadFile(load, path, false).saved);
    }

    int Run(const QStringList& arguments, QString* report) {
        QProcess process;
        process.setProcessEnvironment(server->Environment());
        process.start(QStringLiteral(QV_QUORVANE), arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        *report = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    QStringList Events() const {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<test::XServer> server;
    QString folder;
    QString log;
    QString path;
};

TEST_F(ScriptAutoRunE2E, TheScriptRunsWithTheAutomaticLoad) {
    QString report;
    EXPECT_EQ(Run({u"-AUTO"_s, path}, &report), 0) << report.toStdString();
    EXPECT_EQ(Events(), (QStringList{u"OnOpenFile"_s, u"OnStartLoad"_s, u"OnCloseFile"_s}))
        << report.toStdString();
}

TEST_F(ScriptAutoRunE2E, NoScriptRunsTheLoadWithoutIt) {
    QString report;
    // The keystroke load runs (and finds no window); the script never starts.
    EXPECT_EQ(Run({u"-AUTO"_s, u"--no-script"_s, path}, &report), 2) << report.toStdString();
    EXPECT_TRUE(report.contains(u"The specified Window does not exist."_s)) << report.toStdString();
    EXPECT_FALSE(QFile::exists(log));
}

// --- Scripts that fail, ask or take over, with a real target ----------------------------------

const QString kQuorvane = QStringLiteral(QV_QUORVANE);
const QString kOrderForm = QStringLiteral(QV_ORDER_FORM);
const QString kForm = u"Scripted Orders"_s;
constexpr int kRows = 4;

// A script on the helper library: it writes its process id to `pidFile` first, then `body`.
QString LibraryScript(const QString& pidFile, const QString& body) {
    return u"<?php\nrequire_once 'quorvane.php';\nfile_put_contents('%1', getmypid());\n%2\n"
           "qv_run();\n"_s.arg(pidFile, body);
}

// Whether process `pid` is gone (a zombie left to a parent that does not reap counts as gone).
bool ProcessGone(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool Eventually(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

class ScriptFailureE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(u"php"_s).isEmpty()) << "php is needed";
        QString error;
        server = test::XServer::Start(false, &error);
        ASSERT_TRUE(server) << error.toStdString();
        folder = test::MakeTempFolder(u"script-failure"_s);
        pidFile = folder + u"/php.pid"_s;
        form =
            std::make_unique<test::Target>(*server, kOrderForm, QStringList{u"--title"_s, kForm});
        ASSERT_TRUE(form->started());
        ASSERT_FALSE(form->WaitForLine("ready").isEmpty());
    }

    // Rows 1..4: "row N" into the customer box, then the save key.
    QString SaveLoad(const QString& script, const QString& name = u"orders.qvn"_s) {
        auto load = test::NewShippedLoad(kForm, false);
        for (int r = 1; r <= kRows; ++r) {
            load->main().SetCells(1, r, u"row %1"_s.arg(r));
            load->main().SetCells(2, r, u"*SAVE"_s);
        }
        load->script = script;
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(SaveLoadFile(*load, path, false).saved);
        return path;
    }

    std::unique_ptr<QProcess> Start(const QString& path, const QStringList& options = {}) {
        return test::StartAutomaticRun(*server, kQuorvane, path, options);
    }

    // The customers of the orders the form saved, in order.
    QStringList Orders() {
        form->Send("dump");
        form->WaitForLine("fields");
        QStringList customers;
        const QRegularExpression order(u"^order \\d+ customer=(\\S*)"_s,
                                       QRegularExpression::MultilineOption);
        for (auto it = order.globalMatch(form->Transcript()); it.hasNext();) {
            customers << QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
        }
        return customers;
    }

    static QStringList Customers(int first, int last) {
        QStringList customers;
        for (int r = first; r <= last; ++r) {
            customers << u"row %1"_s.arg(r);
        }
        return customers;
    }

    qint64 PhpPid() const {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    // The script files a run of `pid` left in the program's PHP folder.
    static QStringList ScriptFilesOf(qint64 pid) {
        const QString phpFolder = QFileInfo(kQuorvane).absolutePath() + u"/PHP"_s;
        return QDir(phpFolder).entryList({u"qvtempfile-%1-*.php"_s.arg(pid)}, QDir::Files);
    }

    std::unique_ptr<test::XServer> server;
    std::unique_ptr<test::Target> form;
    QString folder;
    QString pidFile;
};

TEST_F(ScriptFailureE2E, EveryWayTheScriptFailsStopsTheLoadWithItsReason) {
    struct Case {
        const char* name;
        QString script; // empty: the library script with `body`
        QString body;
        QStringList options;
        int status;
        QStringList orders;
        QStringList said; // in the report, each
    };
    const Case cases[] = {
        {"a parse error",
         u"<?php\nrequire_once 'quorvane.php';\nthis is not php;\n"_s,
         {},
         {},
         2,
         {},
         {u"Parse error"_s, u"qvtempfile.php on line 3"_s, u"nothing was loaded"_s}},
        {"exit in a row's event",
         {},
         u"function OnRow($row) { if ($row == 2) { exit(3); } }"_s,
         {},
         2,
         Customers(1, 2),
         {u"The PHP script ended unexpectedly (exit status 3)."_s,
          u"Stopped at: main sheet, row 3"_s, u"To continue: "_s}},
        {"an error in a cell's event",
         {},
         u"function OnCell($col, $row) { if ($row == 3) { no_such_function(); } }"_s,
         {},
         2,
         Customers(1, 2),
         {u"Call to undefined function no_such_function()"_s, u"in OnCell(1,3)"_s,
          u"To continue: "_s}},
        {"silence past the time-out",
         {},
         u"function OnRow($row) { if ($row == 2) { sleep(600); } }"_s,
         {u"--script-timeout"_s, u"2"_s},
         2,
         Customers(1, 2),
         {u"did not answer the event 'OnRow(2)' within 2 seconds"_s}},
        {"a question nobody answers",
         {},
         u"function OnStartLoad() { qv_msbx('Load the orders?', 'Orders', QV_MB_YESNO); }"_s,
         {},
         2,
         {},
         {u"asked a question"_s, u"\"Orders: Load the orders?\""_s}},
        {"a question answered on the command line",
         {},
         u"function OnStartLoad() { if (qv_msbx('Load the orders?', 'Orders', QV_MB_YESNO) != "
         "QV_IDYES) { qv_cancelmacro('no'); } }"_s,
         {u"--answer"_s, u"yes"_s},
         0,
         Customers(1, kRows),
         {u"Orders: Load the orders? (answered 6)"_s, u"Quorvane completed successfully"_s}},
        {"a box that only informs",
         {},
         u"function OnStartLoad() { qv_msbx('Orders go in now', 'Orders', QV_MB_OK); }"_s,
         {},
         0,
         Customers(1, kRows),
         {u"Orders: Orders go in now"_s}},
        {"the script takes the load over",
         {},
         u"function OnStartLoad() { qv_cancelmacro(); }"_s,
         {},
         0,
         {},
         {u"took the load over"_s}},
        {"the script refuses the load",
         {},
         u"function OnStartLoad() { qv_cancelmacro('Orders are closed today'); }"_s,
         {},
         4,
         {},
         {u"refused the load: Orders are closed today"_s}},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        const QString path =
            SaveLoad(c.script.isEmpty() ? LibraryScript(pidFile, c.body) : c.script);
        auto run = Start(path, c.options);
        const qint64 runPid = run->processId();
        const test::RunResult result = test::FinishAutomaticRun(*run, 90000);
        EXPECT_EQ(result.exitCode, c.status) << result.report.toStdString();
        for (const QString& words : c.said) {
            EXPECT_TRUE(result.report.contains(words)) << words.toStdString() << "\n"
                                                       << result.report.toStdString();
        }
        EXPECT_FALSE(result.report.contains(u"completed successfully"_s) && c.status != 0);
        // Exactly the rows before the failure reached the form, and nothing after it.
        const QStringList orders = Orders();
        EXPECT_EQ(orders.mid(saved), c.orders) << form->Transcript().toStdString();
        saved = int(orders.size());
        // Nothing of the run is left: not its php, not its script file.
        if (const qint64 php = PhpPid(); php > 0) {
            EXPECT_TRUE(Eventually([php] { return ProcessGone(php); })) << php;
        }
        EXPECT_TRUE(ScriptFilesOf(runPid).isEmpty());
        // The form starts the next case with empty boxes.
        form->Send("dump");
        const QByteArray fields = form->WaitForLine("fields");
        if (!fields.contains("customer= ")) {
            auto clear = test::NewShippedLoad(kForm, false);
            clear->main().SetCells(1, 1, u"*SAVE"_s);
            const QString clearPath = folder + u"/clear.qvn"_s;
            ASSERT_TRUE(SaveLoadFile(*clear, clearPath, false).saved);
            EXPECT_EQ(test::FinishAutomaticRun(*Start(clearPath), 30000).exitCode, 0);
            ASSERT_FALSE(form->WaitForLine("order ", 10000).isEmpty());
            saved = int(Orders().size());
        }
    }
}

TEST_F(ScriptFailureE2E, SignalsEndTheWaitForTheScriptAndPhpGoesWithTheProgram) {
    const QString hang = u"function OnRow($row) { if ($row == 2) { sleep(600); } }"_s;
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "TERM" : "KILL");
        QFile::remove(pidFile);
        auto run = Start(SaveLoad(LibraryScript(pidFile, hang)), {u"--script-timeout"_s, u"600"_s});
        ASSERT_FALSE(form->WaitForLine("order ", 30000).isEmpty());
        ASSERT_FALSE(form->WaitForLine("order ", 30000).isEmpty());
        ASSERT_TRUE(Eventually([&] { return PhpPid() > 0; }));
        const qint64 php = PhpPid();
        QThread::msleep(200); // in the script's row event now
        ::kill(pid_t(run->processId()), signal);
        const test::RunResult result = test::FinishAutomaticRun(*run, 20000);
        if (signal == SIGTERM) {
            EXPECT_EQ(result.exitCode, 1) << result.report.toStdString();
            EXPECT_TRUE(result.report.contains(u"the TERM signal asked the program to end"_s))
                << result.report.toStdString();
        }
        // php never outlives the program, however it ends.
        EXPECT_TRUE(Eventually([php] { return ProcessGone(php); })) << php;
        EXPECT_TRUE(form->WaitForLine("order ", 300).isEmpty());
    }
}

TEST_F(ScriptFailureE2E, RunsStartedTogetherRunTheirOwnScript) {
    // Each script writes whose it is and the load's own first cell, and takes the load over: no
    // key is sent, the focus is not involved.
    const auto save = [&](const QString& name) {
        LoadDocument load{LoadDefaults{}};
        load.NewLoad();
        load.main().SetCells(1, 1, name);
        load.script = u"<?php\nrequire_once 'quorvane.php';\nfunction OnStartLoad() {\n"
                      "file_put_contents('%1/seen-%2.txt', 'script=%2 cell=' . "
                      "qv_getcelldata(QV_MAIN, 1, 1) . \"\\n\", FILE_APPEND);\n"
                      "qv_cancelmacro();\n}\nqv_run();\n"_s.arg(folder, name);
        const QString path = folder + u"/%1.qvn"_s.arg(name);
        EXPECT_TRUE(SaveLoadFile(load, path, false).saved);
        return path;
    };
    const QString a = save(u"a"_s);
    const QString b = save(u"b"_s);
    constexpr int kPairs = 10;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kPairs; ++i) {
        runs.push_back(Start(a));
        runs.push_back(Start(b));
    }
    for (auto& run : runs) {
        const test::RunResult result = test::FinishAutomaticRun(*run, 120000);
        EXPECT_EQ(result.exitCode, 0) << result.report.toStdString();
    }
    for (const QString& name : {u"a"_s, u"b"_s}) {
        QFile seen(folder + u"/seen-%1.txt"_s.arg(name));
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(seen.readAll()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, QStringList(kPairs, u"script=%1 cell=%1"_s.arg(name)));
    }
}

TEST_F(ScriptFailureE2E, AStopAtACellThatCallsTheScriptContinuesWithIt) {
    auto load = test::NewShippedLoad(kForm, false);
    load->main().SetCells(1, 1, u"row 1"_s);
    load->main().SetCells(2, 1, u"*SAVE"_s);
    load->main().SetCells(1, 2, u"PHP(check)"_s);
    load->script = LibraryScript(pidFile, u"function check() {}"_s);
    const QString path = folder + u"/checked.qvn"_s;
    ASSERT_TRUE(SaveLoadFile(*load, path, false).saved);
    const test::RunResult result =
        test::FinishAutomaticRun(*Start(path, {u"--no-script"_s}), 60000);
    EXPECT_EQ(result.exitCode, 2) << result.report.toStdString();
    EXPECT_TRUE(result.report.contains(u"calls the script, but no script is running"_s));
    const QRegularExpressionMatch line =
        QRegularExpression(u"\nTo continue: ([^\n]+)\n"_s).match(result.report);
    ASSERT_TRUE(line.hasMatch()) << result.report.toStdString();
    EXPECT_FALSE(line.captured(1).contains(u"--no-script"_s)) << line.captured(1).toStdString();
    // The line, run, goes on with the script: the rest of the load is done.
    QProcess shell;
    shell.setProcessEnvironment(server->Environment());
    shell.start(u"sh"_s, {u"-c"_s, line.captured(1)});
    const test::RunResult continued = test::FinishAutomaticRun(shell, 60000);
    EXPECT_EQ(continued.exitCode, 0) << continued.report.toStdString();
    EXPECT_EQ(Orders(), QStringList{u"row 1"_s});
}

TEST_F(ScriptFailureE2E, TheGuidesExampleSendsOnlyTheOrderColumns) {
    const QString guide = [] {
        QFile file(QStringLiteral(QUORVANE_SOURCE_ROOT "/data/help/index.htm"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const QString open = u"<pre id=\"scripting-example\">"_s;
    const qsizetype begin = guide.indexOf(open);
    ASSERT_GE(begin, 0);
    QString script =
        guide.mid(begin + open.size(), guide.indexOf(u"</pre>"_s, begin) - begin - open.size());
    script.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);

    struct Case {
        const char* name;
        QString item;
        int status;
        QString fields; // the form's boxes after the run
    };
    const Case cases[] = {
        {"a row the script refuses", u"ab-1"_s, 4,
         u"customer= date= reference= item= quantity= notes="_s},
        {"a row that is right", u"AB-1234"_s, 0,
         u"customer=AB-1234 date=2 reference=9.50 item= quantity= notes="_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto load = test::NewShippedLoad(kForm, true); // Auto Tab: a Tab after every cell
        load->main().SetCells(1, 1, c.item);
        load->main().SetCells(2, 1, u"2"_s);
        load->main().SetCells(3, 1, u"9.50"_s);
        // A status an earlier check left in the sheet: never sent.
        load->main().SetCells(4, 0, u"Status"_s);
        load->main().SetCells(4, 1, u"OK"_s);
        load->script = script;
        const QString path = folder + u"/example.qvn"_s;
        ASSERT_TRUE(SaveLoadFile(*load, path, false).saved);
        const test::RunResult result = test::FinishAutomaticRun(*Start(path), 60000);
        EXPECT_EQ(result.exitCode, c.status) << result.report.toStdString();
        form->Send("dump");
        const QString fields = QUrl::fromPercentEncoding(form->WaitForLine("fields"));
        EXPECT_TRUE(fields.contains(c.fields)) << fields.toStdString();
        if (c.status == 4) {
            EXPECT_TRUE(result.report.contains(
                u"refused the load: 1 of 1 rows have a problem: see the Status column."_s))
                << result.report.toStdString();
        }
    }
}

} // namespace
} // namespace qv
