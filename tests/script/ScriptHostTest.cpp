// The script host's life with a real php: starting, the temporary script, stopping, dying, bad
// and oversized output, and what it reports when php cannot run at all.
#include "ScriptHostFixture.h"

#include <QCryptographicHash>
#include <QDir>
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

    QFile saved(host.TemporaryScriptPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?php\r\n"));
    EXPECT_TRUE(bytes.endsWith("}\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // The program folder is writable here: the script and php's working folder are its PHP
    // folder.
    const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
    EXPECT_EQ(host.TemporaryScriptPath(), phpFolder + U("/qvtempfile.php"));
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

    // A script php cannot even parse: php's message lands in the error lists.
    errors.clear();
    stops.clear();
    ASSERT_TRUE(host.Start(QStringLiteral("<?php\nthis is not php;\n")));
    ASSERT_TRUE(ServeUntil([&] { return !stops.isEmpty(); }));
    EXPECT_EQ(stops, QStringList{kTerminated});
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.join(u'\n').contains(U("Parse error"))) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(errors.join(u'\n').contains(U("\n\n")));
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
             host.TemporaryScriptPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFailures.clear();
        marks.clear();
        host.SetPhpProgram(c.php);
        const QString script = host.TemporaryScriptPath();
        if (c.blockScriptFile) {
            QFile::remove(script);
            QDir().mkpath(script + U("/inside")); // a folder where the file should be
        }
        EXPECT_FALSE(host.Start(Harness()));
        EXPECT_FALSE(host.IsRunning());
        EXPECT_EQ(startFailures, QStringList{c.message});
        EXPECT_TRUE(stops.isEmpty());
        EXPECT_FALSE(marks.contains(U("errors cleared")));
        if (c.blockScriptFile) {
            QDir(script).removeRecursively();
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
