// The script host's life with a real php: starting, the temporary script, stopping, dying, bad
// and oversized output, and what it reports when php cannot run at all.
#include "ScriptHostFixture.h"
#include "platform/HookCounters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>

namespace qv::test {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kTerminated = QStringLiteral("PHP script has unexpectedly terminated!");

// The harness writes these bytes to its output as they are.
QString Raw(const QString& bytes) {
    return QStringLiteral("RAW ") + QString::fromLatin1(bytes.toUtf8().toHex());
}

TEST_F(ScriptHostTest, SavesTheScriptAsUtf8WithCrLfAndRunsItInThePhpFolder) {
    StartHarness(QStringLiteral("$cfg['name'] = 'first';"));
    EXPECT_TRUE(host.IsRunning());
    EXPECT_EQ(marks.mid(0, 3),
              (QStringList{U("hourglass"), U("errors cleared"), U("info cleared")}));

    const QString firstScript = host.TemporaryScriptPath();
    QFile saved(firstScript);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // No byte-order mark: php would print it before the script's first statement.
    EXPECT_TRUE(bytes.startsWith("<?php\r\n"));
    EXPECT_TRUE(bytes.endsWith("}\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // The program folder is writable here: the script and php's working folder are its PHP
    // folder, the script in a file of this run's own.
    const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
    EXPECT_TRUE(
        QRegularExpression(
            QRegularExpression::anchoredPattern(
                QRegularExpression::escape(phpFolder) +
                U("/qvtempfile-%1-[0-9a-f]+\\.php").arg(QCoreApplication::applicationPid())))
            .match(firstScript)
            .hasMatch())
        << firstScript.toStdString();
    host.CallScript(QStringLiteral("WHO"));
    EXPECT_EQ(info, QStringList{U("first ") + phpFolder});

    // A restart is a new process reading the edited script.
    const qint64 firstProcess = host.ProcessId();
    info.clear();
    ASSERT_TRUE(host.Restart(Harness(QStringLiteral("$cfg['name'] = 'second';"))));
    EXPECT_NE(host.ProcessId(), firstProcess);
    host.CallScript(QStringLiteral("WHO"));
    EXPECT_EQ(info, QStringList{U("second ") + phpFolder});
    EXPECT_EQ(stops, QStringList{QString()});
    // The first run's file went with its php; the second goes with its own.
    EXPECT_FALSE(QFile::exists(firstScript));
    const QString secondScript = host.TemporaryScriptPath();
    EXPECT_TRUE(QFile::exists(secondScript));
    host.Stop();
    EXPECT_FALSE(QFile::exists(secondScript));
}

TEST_F(ScriptHostTest, ScriptsThatMustStartWithTheirFirstStatementRun) {
    // declare(strict_types=1) and namespace are fatal after any output, a byte-order mark too.
    ASSERT_TRUE(
        host.Start(U("<?php\ndeclare(strict_types=1);\nnamespace Orders;\n"
                     "$in = fread(STDIN, 100);\n"
                     "fwrite(STDOUT, \"MSG\\x1Fstrict \" . __NAMESPACE__ . \"\\x1CDONE\\x1C\");\n"
                     "fread(STDIN, 100);\n")));
    host.CallScript(U("OnOpenFile"));
    EXPECT_EQ(info, QStringList{U("strict Orders")});
    EXPECT_TRUE(host.FailureText().isEmpty()) << host.FailureText().toStdString();
}

TEST_F(ScriptHostTest, RunsStartedTogetherKeepTheirOwnScriptAndLeaveOthersFilesAlone) {
    const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
    QDir().mkpath(phpFolder);
    // A file of a run whose process is gone, and one of a run that still goes on (this one).
    const QString stale = phpFolder + U("/qvtempfile-999999999-0badf00d.php");
    const QString living =
        phpFolder + U("/qvtempfile-%1-0000beef.php").arg(QCoreApplication::applicationPid());
    for (const QString& path : {stale, living}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    LoadDocument otherLoad(ScriptTestDefaults());
    otherLoad.NewLoad();
    ScriptHost other(otherLoad, AppPaths(programFolder, dataFolder));
    QStringList otherInfo;
    QObject::connect(&other, &ScriptHost::infoLine, [&](const QString& t) { otherInfo << t; });
    StartHarness(U("$cfg['name'] = 'first';"));
    ASSERT_TRUE(other.Start(Harness(U("$cfg['name'] = 'second';"))));
    EXPECT_NE(host.TemporaryScriptPath(), other.TemporaryScriptPath());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(living));
    host.CallScript(U("WHO"));
    other.CallScript(U("WHO"));
    EXPECT_EQ(info, QStringList{U("first ") + phpFolder});
    EXPECT_EQ(otherInfo, QStringList{U("second ") + phpFolder});
    QObject::connect(&other, &ScriptHost::waitingForExit, &other, &ScriptHost::ForceStop);
    other.Stop();
    QFile::remove(living);
}

TEST_F(ScriptHostTest, PhpFindsTheOracleAliasesOfTheConnectionDialog) {
    const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
    QDir().mkpath(phpFolder);
    QFile aliases(phpFolder + U("/tnsnames.ora"));
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
    aliases.close();
    qunsetenv("TNS_ADMIN");
    StartHarness(U("$cfg['name'] = getenv('TNS_ADMIN');"));
    host.CallScript(U("WHO"));
    EXPECT_EQ(info, QStringList{phpFolder + u' ' + phpFolder});
    host.Stop();

    // One the user set is left as it is.
    info.clear();
    qputenv("TNS_ADMIN", "/etc/oracle");
    StartHarness(U("$cfg['name'] = getenv('TNS_ADMIN');"));
    host.CallScript(U("WHO"));
    qunsetenv("TNS_ADMIN");
    EXPECT_EQ(info, QStringList{U("/etc/oracle ") + phpFolder});
}

TEST_F(ScriptHostTest, ACallEndsOnEscOnTheTimeOrWhenTheProgramEnds) {
    HookCounters counters;
    host.SetStopSource(&counters);
    StartHarness();

    // Esc pressed during the call ends its wait, while the script still works on it.
    QTimer::singleShot(50, &host, [&] { counters.RequestStop(); });
    host.CallScript(U("SLEEP 1500"));
    EXPECT_FALSE(info.contains(U("slept")));
    EXPECT_TRUE(host.IsRunning());
    EXPECT_TRUE(host.FailureText().isEmpty());
    // Its late DONE ends no other call; and Esc that was already down when a call began does not
    // end that call.
    host.CallScript(U("OnRow(1)"));
    EXPECT_EQ(info, (QStringList{U("slept"), U("EV:OnRow(1)")}));
    counters.ClearStop();

    // Silence past the time fails the script, naming the event and what it began to write.
    host.SetAnswerTimeout(500);
    host.CallScript(U("MUMBLE starting up"));
    EXPECT_FALSE(host.IsAwaitingReply());
    const QString failure = host.FailureText();
    EXPECT_TRUE(failure.startsWith(U("The PHP script did not answer the event 'MUMBLE starting "
                                     "up' within 1 seconds.")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(U("It wrote, without ending the message: starting up")))
        << failure.toStdString();
    // A failed script is called no more.
    info.clear();
    host.CallScript(U("OnRow(2)"));
    EXPECT_TRUE(info.isEmpty());

    // The program's end: no call waits, not even one begun after it.
    host.SetAnswerTimeout(0);
    ASSERT_TRUE(host.Restart(Harness()));
    EXPECT_TRUE(host.FailureText().isEmpty());
    counters.RequestTermination();
    host.CallScript(U("OnRow(3)"));
    EXPECT_FALSE(host.IsAwaitingReply());
    EXPECT_FALSE(info.contains(U("EV:OnRow(3)")));
}

TEST_F(ScriptHostTest, FramingOfTheScriptsMessages) {
    struct Case {
        const char* name;
        QString raw; // written by the script as it is, before "MSG after raw" and "DONE"
        QStringList info;
    };
    const Case cases[] = {
        {"DONE with a line break does not end the wait", U("DONE\n\x1C"), {}},
        {"leading blanks and line breaks are dropped", U(" \r\n\tMSG\x1Fx\x1C"), {U("x")}},
        {"a message of blanks only is dropped", U(" \r\n\x1C\x1C\x1C"), {}},
        {"several messages in one write",
         U("MSG\x1F"
           "a\x1CMSG\x1F"
           "b\x1C"),
         {U("a"), U("b")}},
        {"an unknown command gets no reply",
         U("WHAT\x1F"
           "1\x1C"),
         {}},
    };
    StartHarness();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info.clear();
        tabLines.clear();
        host.CallScript(Raw(c.raw));
        EXPECT_EQ(info, c.info + QStringList{U("after raw")});
        EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
        EXPECT_TRUE(host.IsRunning());
    }
}

TEST_F(ScriptHostTest, AnEventRaisedWhileAnotherWaitsIsDropped) {
    StartHarness();
    QStringList nested;
    QTimer::singleShot(0, &host, [&] {
        EXPECT_TRUE(host.IsAwaitingReply());
        host.CallScript(QStringLiteral("OnRow(9)")); // returns at once, sends nothing
        nested << U("returned");
    });
    host.CallScript(Raw(U("MSG\x1Fslow\x1C")));
    host.CallScript(QStringLiteral("OnRow(1)"));
    EXPECT_EQ(nested, QStringList{U("returned")});
    EXPECT_EQ(info, (QStringList{U("slow"), U("after raw"), U("EV:OnRow(1)")}));
}

TEST_F(ScriptHostTest, StopReleasesAScriptThatNeverAnswers) {
    StartHarness();
    QTimer::singleShot(0, &host, [&] { host.Stop(); });
    host.CallScript(QStringLiteral("NEVER"));
    EXPECT_FALSE(host.IsRunning());
    EXPECT_FALSE(host.IsAwaitingReply());
    EXPECT_EQ(stops, QStringList{QString()});
    // Nothing is sent to a stopped script, and a call returns at once.
    host.CallScript(QStringLiteral("OnRow(1)"));
    EXPECT_EQ(stops.size(), 1);
}

TEST_F(ScriptHostTest, AScriptIgnoringExitIsWaitedForUntilAborted) {
    StartHarness();
    int waits = 0;
    QObject::connect(&host, &ScriptHost::waitingForExit, &host, [&] {
        ++waits;
        EXPECT_TRUE(host.IsProcessAlive());
        host.ForceStop();
    });
    QTimer::singleShot(0, &host, [&] { host.Stop(); });
    host.CallScript(QStringLiteral("HANG"));
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(host.IsProcessAlive());
    EXPECT_EQ(stops, QStringList{QString()});
}

TEST_F(ScriptHostTest, AScriptKilledFromOutsideIsReportedAndReleasesTheCall) {
    StartHarness();
    const qint64 pid = host.ProcessId();
    ASSERT_GT(pid, 0);
    QTimer::singleShot(0, &host, [pid] { ::kill(pid_t(pid), SIGKILL); });
    host.CallScript(QStringLiteral("NEVER"));
    EXPECT_FALSE(host.IsRunning());
    EXPECT_EQ(stops, QStringList{kTerminated});
}

TEST_F(ScriptHostTest, AScriptEndingOnItsOwnIsReportedWithWhatItWroteLast) {
    StartHarness();
    host.CallScript(Raw(U("ERR\x1Flast words\x1C")));
    host.CallScript(QStringLiteral("QUIT 4"));
    EXPECT_FALSE(host.IsRunning());
    EXPECT_EQ(stops, QStringList{kTerminated});
    EXPECT_TRUE(errors.contains(U("last words")));
    EXPECT_EQ(host.FailureText(),
              U("The PHP script ended unexpectedly (exit status 4).\nIt said:\nlast words"));

    // A script php cannot even parse: php's message lands in the error lists.
    errors.clear();
    stops.clear();
    ASSERT_TRUE(host.Start(QStringLiteral("<?php\nthis is not php;\n")));
    ASSERT_TRUE(ServeUntil([&] { return !stops.isEmpty(); }));
    EXPECT_EQ(stops, QStringList{kTerminated});
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.join(u'\n').contains(U("Parse error"))) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(errors.join(u'\n').contains(U("\n\n")));
    // php's words name the file as the user knows it, in the failure the load reports too.
    EXPECT_TRUE(host.FailureText().contains(U("Parse error")));
    EXPECT_TRUE(host.FailureText().contains(U("qvtempfile.php on line 2")))
        << host.FailureText().toStdString();

    // Text printed without the end byte, as php prints why it could not open a file.
    errors.clear();
    ASSERT_TRUE(host.Start(U("<?php\necho \"Could not open input file: x.php\";\n")));
    ASSERT_TRUE(ServeUntil([&] { return !host.IsRunning(); }));
    EXPECT_TRUE(errors.contains(U("The script wrote: Could not open input file: x.php")))
        << errors.join(u'\n').toStdString();
}

TEST_F(ScriptHostTest, MessagesOfAMebibyteTravelBothWays) {
    StartHarness();
    QString big;
    big.reserve(1 << 20);
    for (int i = 0; big.size() < (1 << 20); ++i) {
        big += QStringLiteral("row %1 \u00e4\u65e5 \x1E;").arg(i);
    }
    const QByteArray utf8 = big.toUtf8();
    host.CallScript(QStringLiteral("SIZE ") + big);
    EXPECT_EQ(info, QStringList{
                        QStringLiteral("%1 %2")
                            .arg(utf8.size())
                            .arg(QString::fromLatin1(
                                QCryptographicHash::hash(utf8, QCryptographicHash::Md5).toHex()))});

    host.CallScript(QStringLiteral("FILL 1048576"));
    EXPECT_EQ(load.main().GetCells(1, 1), QString(1 << 20, u'x'));

    info.clear();
    load.main().SetCells(1, 1, big);
    host.CallScript(QStringLiteral("FETCH"));
    EXPECT_EQ(info, QStringList{
                        QStringLiteral("%1 %2")
                            .arg(utf8.size())
                            .arg(QString::fromLatin1(
                                QCryptographicHash::hash(utf8, QCryptographicHash::Md5).toHex()))});
    EXPECT_TRUE(tabLines.isEmpty());
}

TEST_F(ScriptHostTest, FloodsAndOversizedOutputLeaveTheHostWorking) {
    StartHarness();
    // Many messages: all served, the event still ends with its DONE.
    host.CallScript(QStringLiteral("FLOODOUT 200000"));
    EXPECT_TRUE(host.IsRunning());
    EXPECT_TRUE(tabLines.isEmpty());
    // They are no commands: the first are shown, the rest summed up.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), U("The script wrote: NOSUCHCOMMAND\x1F"
                                "1"));
    EXPECT_LT(errors.size(), 100);
    EXPECT_EQ(errors.last(), U("(more messages of the script that are no command not shown)"));
    errors.clear();

    // One message beyond what the host keeps: refused with its start, and the next one served.
    host.CallScript(QStringLiteral("ENDLESS 70"));
    EXPECT_EQ(tabLines, QStringList{U("PHPHandler Exception: ") + QString(100, u'y')});
    EXPECT_TRUE(host.IsRunning());

    // php's own warnings go to the error lists, never into the conversation.
    tabLines.clear();
    host.CallScript(QStringLiteral("WARN"));
    ASSERT_TRUE(ServeUntil([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.first().contains(U("undefinedVariable"))) << errors.first().toStdString();
    EXPECT_TRUE(tabLines.isEmpty());
    host.CallScript(QStringLiteral("OnRow(1)"));
    EXPECT_EQ(info.last(), U("EV:OnRow(1)"));

    // A flood of error output: shown in part and summed up, and the host goes on.
    errors.clear();
    host.CallScript(QStringLiteral("FLOODERR 100000"));
    host.CallScript(QStringLiteral("OnRow(2)"));
    EXPECT_EQ(info.last(), U("EV:OnRow(2)"));
    host.Stop(); // takes in the rest of the error output
    EXPECT_EQ(errors.first(), U("error line 0"));
    EXPECT_LT(errors.size(), 100000);
    EXPECT_TRUE(
        errors.join(u'\n').contains(U("more lines of the script's error output not shown")));
}

TEST_F(ScriptHostTest, WhenPhpCannotRunTheStartFailsWithItsReason) {
    const QString notExecutable = programFolder + U("/not-executable-php");
    {
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    struct Case {
        const char* name;
        QString php;
        bool blockScriptFile;
        QString message;
    };
    const Case cases[] = {
        {"php missing", programFolder + U("/no-such-php"), false,
         U("Unable to find the PHP executable. Is the PHP scripting option installed?")},
        {"php not executable", notExecutable, false, U("Unable to create PHP script process.")},
        {"script file not writable", QString(), true,
         U("Unable to write the file named below - the script will not start. Ensure you can "
           "write to the PHP directory and to this file then start this script.\n\n") +
             QDir(programFolder).filePath(U("PHP/qvtempfile.php"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFailures.clear();
        marks.clear();
        host.SetPhpProgram(c.php);
        const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
        if (c.blockScriptFile) {
            QDir(phpFolder).removeRecursively();
            QFile blocker(phpFolder); // a file where the script's folder should be
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        EXPECT_FALSE(host.Start(Harness()));
        EXPECT_FALSE(host.IsRunning());
        EXPECT_EQ(startFailures, QStringList{c.message});
        EXPECT_TRUE(stops.isEmpty());
        EXPECT_FALSE(marks.contains(U("errors cleared")));
        if (c.blockScriptFile) {
            QFile::remove(phpFolder);
        }
    }
    // With php back the host starts normally.
    host.SetPhpProgram(QString());
    StartHarness();
    host.CallScript(QStringLiteral("OnRow(2)"));
    EXPECT_EQ(info, QStringList{U("EV:OnRow(2)")});
}

TEST(ScriptHostStatic, ScriptsThatStartWithThePhpTag) {
    const std::pair<const char*, bool> cases[] = {
        {"<?php echo 1;", true},
        {"\r\n\t  <?PHP\n", true},
        {"<?Php", true},
        {"// x\n<?php", false},
        {"", false},
        {"<?ph", false},
    };
    for (const auto& [text, starts] : cases) {
        EXPECT_EQ(ScriptHost::StartsWithPhpTag(QString::fromUtf8(text)), starts) << text;
    }
}

} // namespace
} // namespace qv::test
