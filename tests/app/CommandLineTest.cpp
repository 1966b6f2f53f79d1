#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(ParseCommandLine, JoinsTheArgumentsIntoOneFileName) {
    struct Case {
        QStringList args;
        bool automatic;
        QString file;
    } const cases[] = {
        {{}, false, {}},
        {{u"/data/orders.qvn"_s}, false, u"/data/orders.qvn"_s},
        {{u"/data/my"_s, u"orders.qvn"_s}, false, u"/data/my orders.qvn"_s},
        {{u"-AUTO"_s, u"/data/a.qvn"_s}, true, u"/data/a.qvn"_s},
        {{u"-auto"_s, u"/data/my"_s, u"load.qvn"_s}, true, u"/data/my load.qvn"_s},
        {{u"-Auto"_s}, true, {}},
        {{u"  spaced  "_s}, false, u"spaced"_s},
        {{u"x.qvn"_s, u"-AUTO"_s}, false, u"x.qvn -AUTO"_s}, // only the first argument counts
    };
    for (const auto& c : cases) {
        const CommandLineRec rec = ParseCommandLine(c.args);
        EXPECT_EQ(rec.action, CommandLineRec::Action::Open);
        EXPECT_EQ(rec.automaticRun, c.automatic) << c.args.join(u' ').toStdString();
        EXPECT_EQ(rec.file, c.file) << c.args.join(u' ').toStdString();
    }
}

TEST(ParseCommandLine, RunOptionsStandBeforeTheRunOrAfterTheFile) {
    struct Case {
        QStringList args;
        QString file;
        int firstRow;
        int lastRow;
        bool skipHeader;
        QString log;
        bool noScript;
    } const cases[] = {
        {{u"-AUTO"_s, u"/d/my"_s, u"orders.qvn"_s, u"--rows"_s, u"3417-5000"_s, u"--skip-header"_s},
         u"/d/my orders.qvn"_s,
         3417,
         5000,
         true,
         {},
         false},
        {{u"--rows"_s, u"7-"_s, u"--log"_s, u"/d/run log.csv"_s, u"-auto"_s, u"/d/a.qvn"_s},
         u"/d/a.qvn"_s,
         7,
         0,
         false,
         u"/d/run log.csv"_s,
         false},
        {{u"-AUTO"_s, u"a.qvn"_s, u"--no-script"_s, u"--log"_s, u"l.csv"_s},
         u"a.qvn"_s,
         0,
         0,
         false,
         u"l.csv"_s,
         true},
        {{u"-AUTO"_s, u"--skip-header"_s, u"a.qvn"_s}, u"a.qvn"_s, 0, 0, true, {}, false},
        // Only an exact option name ends the file name.
        {{u"-AUTO"_s, u"--rows-of"_s, u"a.qvn"_s}, u"--rows-of a.qvn"_s, 0, 0, false, {}, false},
        {{u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"5-5"_s}, u"a.qvn"_s, 5, 5, false, {}, false},
    };
    for (const auto& c : cases) {
        const QString line = c.args.join(u' ');
        const CommandLineRec rec = ParseCommandLine(c.args);
        EXPECT_EQ(rec.action, CommandLineRec::Action::Open) << line.toStdString();
        EXPECT_TRUE(rec.automaticRun) << line.toStdString();
        EXPECT_EQ(rec.file, c.file) << line.toStdString();
        EXPECT_EQ(rec.firstRow, c.firstRow) << line.toStdString();
        EXPECT_EQ(rec.lastRow, c.lastRow) << line.toStdString();
        EXPECT_EQ(rec.skipHeader, c.skipHeader) << line.toStdString();
        EXPECT_EQ(rec.logFile, c.log) << line.toStdString();
        EXPECT_EQ(rec.noScript, c.noScript) << line.toStdString();
    }

    const QList<QStringList> invalid{
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s},                    // no value
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"9-3"_s},          // reversed
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"0-3"_s},          // no row 0
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"12"_s},           // not a range
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"-3"_s},           // no first row
        {u"-AUTO"_s, u"a.qvn"_s, u"--rows"_s, u"1-x"_s},          // not a number
        {u"-AUTO"_s, u"a.qvn"_s, u"--skip-header"_s, u"b.qvn"_s}, // a word after options
        {u"-AUTO"_s, u"a.qvn"_s, u"--log"_s},                     // no log file
        {u"a.qvn"_s, u"--rows"_s, u"1-2"_s},                      // not an automatic run
        {u"--log"_s, u"l.csv"_s, u"a.qvn"_s},
        {u"-AUTO"_s, u"a.qvn"_s, u"--answer"_s, u"maybe"_s}, // no such answer
        {u"-AUTO"_s, u"a.qvn"_s, u"--answer"_s, u"YES"_s},
        {u"-AUTO"_s, u"a.qvn"_s, u"--script-timeout"_s, u"0"_s}, // at least a second
        {u"-AUTO"_s, u"a.qvn"_s, u"--script-timeout"_s, u"+5"_s},
        {u"-AUTO"_s, u"a.qvn"_s, u"--script-timeout"_s}, // no value
        {u"a.qvn"_s, u"--answer"_s, u"yes"_s},           // not an automatic run
    };
    for (const QStringList& args : invalid) {
        EXPECT_EQ(ParseCommandLine(args).action, CommandLineRec::Action::Invalid)
            << args.join(u' ').toStdString();
    }
}

TEST(ParseCommandLine, TheScriptsAnswerAndTimeOutOfAnAutomaticRun) {
    const CommandLineRec rec = ParseCommandLine(
        {u"--answer"_s, u"no"_s, u"-AUTO"_s, u"a.qvn"_s, u"--script-timeout"_s, u"2"_s});
    EXPECT_EQ(rec.action, CommandLineRec::Action::Open);
    EXPECT_EQ(rec.file, u"a.qvn"_s);
    EXPECT_EQ(rec.answer, u"no"_s);
    EXPECT_EQ(rec.scriptTimeoutSeconds, 2);
    const CommandLineRec plain = ParseCommandLine({u"-AUTO"_s, u"a.qvn"_s});
    EXPECT_TRUE(plain.answer.isEmpty());
    EXPECT_FALSE(plain.scriptTimeoutSeconds);
}

TEST(ParseCommandLine, VersionAndHelp) {
    EXPECT_EQ(ParseCommandLine({u"--version"_s}).action, CommandLineRec::Action::Version);
    EXPECT_EQ(ParseCommandLine({u"--help"_s}).action, CommandLineRec::Action::Help);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(ParseCommandLine, FileCommandsTakeTheHeaderAnswer) {
    const CommandLineRec dump = ParseCommandLine(
        {u"--dump"_s, u"po.frp"_s, u"--first"_s, u"8"_s, u"--last"_s, u"11"_s, u"--click-field"_s,
         u"HOLD.INV.AP"_s, u"--click-field"_s, u"TAX.LINES.PO"_s});
    EXPECT_EQ(dump.action, CommandLineRec::Action::Dump);
    EXPECT_EQ(dump.file, u"po.frp"_s);
    EXPECT_EQ(dump.firstValue, 8);
    EXPECT_EQ(dump.lastValue, 11);
    EXPECT_EQ(dump.clickFields, (QStringList{u"HOLD.INV.AP"_s, u"TAX.LINES.PO"_s}));

    const CommandLineRec convert = ParseCommandLine(
        {u"--convert"_s, u"--first"_s, u"2"_s, u"in.frp"_s, u"--last"_s, u"2"_s, u"out.frp"_s});
    EXPECT_EQ(convert.action, CommandLineRec::Action::Convert);
    EXPECT_EQ(convert.file, u"in.frp"_s);
    EXPECT_EQ(convert.output, u"out.frp"_s);

    const CommandLineRec plain = ParseCommandLine({u"--dump"_s, u"a.qvn"_s});
    EXPECT_FALSE(plain.firstValue);
    EXPECT_FALSE(plain.lastValue);

    const QList<QStringList> invalid{
        {u"--dump"_s, u"a.frp"_s, u"--first"_s, u"2"_s}, // no last
        {u"--dump"_s, u"a.frp"_s, u"--first"_s, u"x"_s, u"--last"_s, u"2"_s},
        {u"--dump"_s, u"a.frp"_s, u"--first"_s, u"0"_s, u"--last"_s, u"2"_s},
        {u"--dump"_s, u"a.frp"_s, u"--first"_s, u"3"_s, u"--last"_s, u"2"_s},
        {u"--dump"_s, u"a.frp"_s, u"--click-field"_s, u"A.B.C"_s}, // clicks without positions
        {u"--dump"_s, u"a.frp"_s, u"--last"_s},                    // value missing
        {u"--convert"_s, u"a.frp"_s, u"--first"_s, u"1"_s, u"--last"_s, u"1"_s},
        {u"--dump"_s, u"a.frp"_s, u"b.frp"_s},
    };
    for (const QStringList& args : invalid) {
        EXPECT_EQ(ParseCommandLine(args).action, CommandLineRec::Action::Invalid)
            << args.join(u' ').toStdString();
    }
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(ParseCommandLine, NoScriptIsAnOptionWhereverItStands) {
    struct Case {
        QStringList args;
        CommandLineRec::Action action;
        bool automatic;
        QString file;
    } const cases[] = {
        {{u"-AUTO"_s, u"--no-script"_s, u"/data/my"_s, u"load.qvn"_s},
         CommandLineRec::Action::Open,
         true,
         u"/data/my load.qvn"_s},
        {{u"--no-script"_s, u"-AUTO"_s, u"/data/a.qvn"_s},
         CommandLineRec::Action::Open,
         true,
         u"/data/a.qvn"_s},
        {{u"/data/a.qvn"_s, u"--no-script"_s},
         CommandLineRec::Action::Open,
         false,
         u"/data/a.qvn"_s},
        {{u"--dump"_s, u"--no-script"_s, u"a.qvn"_s},
         CommandLineRec::Action::Dump,
         false,
         u"a.qvn"_s},
    };
    for (const Case& c : cases) {
        const CommandLineRec rec = ParseCommandLine(c.args);
        const std::string label = c.args.join(u' ').toStdString();
        EXPECT_TRUE(rec.noScript) << label;
        EXPECT_EQ(rec.action, c.action) << label;
        EXPECT_EQ(rec.automaticRun, c.automatic) << label;
        EXPECT_EQ(rec.file, c.file) << label;
    }
    EXPECT_FALSE(ParseCommandLine({u"-AUTO"_s, u"/data/a.qvn"_s}).noScript);
    EXPECT_TRUE(UsageText().contains(u"--no-script"_s));
}

TEST(CommandLine, NoFocusGuardIsAnOptionBeforeAutoOrAfterTheFile) {
    const struct {
        QStringList args;
        QString file;
        bool noScript;
    } cases[] = {
        {{u"--no-focus-guard"_s, u"-AUTO"_s, u"/data/my"_s, u"load.qvn"_s},
         u"/data/my load.qvn"_s,
         false},
        {{u"-AUTO"_s, u"/data/my"_s, u"load.qvn"_s, u"--no-focus-guard"_s},
         u"/data/my load.qvn"_s,
         false},
        {{u"-AUTO"_s, u"/data/a.qvn"_s, u"--no-focus-guard"_s, u"--no-script"_s},
         u"/data/a.qvn"_s,
         true},
    };
    for (const auto& c : cases) {
        const CommandLineRec rec = ParseCommandLine(c.args);
        const std::string label = c.args.join(u' ').toStdString();
        EXPECT_TRUE(rec.noFocusGuard) << label;
        EXPECT_TRUE(rec.automaticRun) << label;
        EXPECT_EQ(rec.file, c.file) << label;
        EXPECT_EQ(rec.noScript, c.noScript) << label;
    }
    EXPECT_FALSE(ParseCommandLine({u"-AUTO"_s, u"/data/a.qvn"_s}).noFocusGuard);
    // Only the exact word: a file named like it in part stays a file.
    const CommandLineRec near = ParseCommandLine({u"-AUTO"_s, u"--no-focus-guard.qvn"_s});
    EXPECT_FALSE(near.noFocusGuard);
    EXPECT_EQ(near.file, u"--no-focus-guard.qvn"_s);
    EXPECT_TRUE(UsageText().contains(u"--no-focus-guard"_s));
}

} // namespace
} // namespace qv
