// The file commands of the executable, run as a separate process the way scripts use them.
#include "TestEnvironment.h"
#include "core/TextFile.h"
#include "loadfile/LoadFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct ProcessRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProcessRun Quorvane(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUORVANE_EXECUTABLE), args);
    ProcessRun run;
    if (!process.waitForFinished(30000)) {
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString WriteSampleLoad(const QString& folder) {
    const QString path = folder + u"/orders load.qvn"_s;
    const QStringList lines{
        u"begindelays"_s,
        u"DataDelay=0"_s,
        u"CellDelay=0.5"_s,
        u"enddelays"_s,
        u"beginheader"_s,
        u"Order\tQty\tNotes"_s,
        u""_s,
        u"1\u001F0\u001F3\u001F2\u001F1\u001F500\u001E0\u001F0\u001F0\u001F0\u001F\u001F"_s,
        u"endheader"_s,
        u"beginother"_s,
        u"Window=Sales Orders"_s,
        u"Description=first%CRLF%second"_s,
        u"CommandGroup="_s,
        u"endother"_s,
        u"begindata"_s,
        u"SO-1\t5\ta%TB%b"_s,
        u"SO-2\t7"_s,
        u"enddata"_s,
        u"beginoptions"_s,
        u"AutoTab=true"_s,
        u"endoptions"_s,
        u"beginformat"_s,
        u"ColumnWidth3=150"_s,
        u"Comment2,2=check%CRLF%this"_s,
        u"endformat"_s};
    EXPECT_TRUE(WriteTextFileLines(path, lines));
    return path;
}

TEST(FileCommands, DumpDescribesTheLoadAsJson) {
    const QString folder = test::MakeTempFolder(u"dump"_s);
    const ProcessRun run = Quorvane({u"--dump"_s, WriteSampleLoad(folder)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonObject dump = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject main = dump[u"sheets"_s][u"main"_s].toObject();
    EXPECT_EQ(main[u"titles"_s].toArray().first().toString(), u"Order"_s);
    EXPECT_EQ(main[u"cells"_s][0][2].toString(), u"a\tb"_s);
    EXPECT_EQ(main[u"cells"_s][1][0].toString(), u"SO-2"_s);
    EXPECT_EQ(main[u"comments"_s][0][u"text"_s].toString(), u"check\r\nthis"_s);
    EXPECT_EQ(main[u"columnWidths"_s][u"3"_s].toInt(), 150);
    EXPECT_EQ(main[u"rules"_s][0][u"max"_s].toString(), u"500"_s);
    EXPECT_TRUE(main[u"rules"_s][0][u"notNull"_s].toBool());
    EXPECT_EQ(dump[u"notes"_s].toString(), u"first\r\nsecond"_s);
    EXPECT_EQ(dump[u"window"_s].toString(), u"Sales Orders"_s);
    EXPECT_TRUE(dump[u"options"_s][u"AutoTab"_s].toBool());
    EXPECT_EQ(dump[u"delays"_s][u"CellDelay"_s].toDouble(), 0.5);
    EXPECT_EQ(dump[u"mode"_s].toString(), u"macro"_s);
    EXPECT_EQ(dump[u"protection"_s][u"flags"_s].toArray().size(), 44);
}

TEST(FileCommands, DumpNeverShowsThePassword) {
    const QString folder = test::MakeTempFolder(u"dumppw"_s);
    LoadDefaults defaults;
    defaults.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    LoadDocument load(defaults);
    load.protection.password = u"Hunter2-secret"_s;
    load.protection.setAllowed(ProtectionRec::Options, false);
    ASSERT_TRUE(SaveLoadFile(load, folder + u"/protected.qvn"_s, false).saved);

    const ProcessRun run = Quorvane({u"--dump"_s, folder + u"/protected.qvn"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("Hunter2"));
    const QJsonObject protection =
        QJsonDocument::fromJson(run.out).object()[u"protection"_s].toObject();
    EXPECT_TRUE(protection[u"hasPassword"_s].toBool());
    EXPECT_FALSE(protection[u"flags"_s][ProtectionRec::Options - 1].toBool());
}

TEST(FileCommands, DumpOfABadFileFailsWithTheMessage) {
    const QString folder = test::MakeTempFolder(u"dumpbad"_s);
    const ProcessRun missing = Quorvane({u"--dump"_s, folder + u"/none.qvn"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.trimmed(), QByteArray("The requested file does not exist."));
    EXPECT_TRUE(missing.out.isEmpty());

    ASSERT_TRUE(WriteTextFileLines(folder + u"/bad.qvn"_s, {u"begindelays"_s, u"x=1"_s}));
    const ProcessRun bad = Quorvane({u"--dump"_s, folder + u"/bad.qvn"_s});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.startsWith("Failed to open the file or an error occurred"));

    const ProcessRun usage = Quorvane({u"--dump"_s});
    EXPECT_EQ(usage.exitCode, 64);
}

TEST(FileCommands, ConvertEnciphersAndBackByTheOutputsExtension) {
    const QString folder = test::MakeTempFolder(u"convert"_s);
    const QString in = WriteSampleLoad(folder);
    const ProcessRun toCipher = Quorvane({u"--convert"_s, in, folder + u"/secret.qvnx"_s});
    ASSERT_EQ(toCipher.exitCode, 0) << toCipher.err.toStdString();
    QFile cipher(folder + u"/secret.qvnx"_s);
    ASSERT_TRUE(cipher.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cipher.readAll().contains("SO-1"));

    const ProcessRun back =
        Quorvane({u"--convert"_s, folder + u"/secret.qvnx"_s, folder + u"/plain"_s});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out.trimmed(), (folder + u"/plain.qvn"_s).toUtf8());

    const ProcessRun a = Quorvane({u"--dump"_s, in});
    const ProcessRun b = Quorvane({u"--dump"_s, folder + u"/plain.qvn"_s});
    ASSERT_EQ(b.exitCode, 0);
    // The same load, except that the copy from the enciphered file was read as enciphered.
    QJsonObject da = QJsonDocument::fromJson(a.out).object();
    QJsonObject db = QJsonDocument::fromJson(b.out).object();
    da.remove(u"enciphered"_s);
    db.remove(u"enciphered"_s);
    EXPECT_EQ(da, db);

    const ProcessRun unwritable = Quorvane({u"--convert"_s, in, folder + u"/no/such/out.qvn"_s});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_EQ(unwritable.err.trimmed(), QByteArray("Failed to save the file."));
}

QString Recording(const char* name) {
    return QStringLiteral(QUORVANE_SOURCE_ROOT "/tests/forms/data/") + QString::fromLatin1(name);
}

TEST(FileCommands, DumpOfAFormsRecordingNeedsItsRepeatingSection) {
    const ProcessRun unanswered = Quorvane({u"--dump"_s, Recording("po_three_lines.frp")});
    EXPECT_NE(unanswered.exitCode, 0);
    EXPECT_TRUE(unanswered.out.isEmpty());
    EXPECT_TRUE(unanswered.err.contains("does not mark its repeating section: give --first N "
                                        "--last M"))
        << unanswered.err.toStdString();
    EXPECT_TRUE(unanswered.err.contains("  8: item number - \"CM13139\""));
    // The recorded login password is not written to the log.
    EXPECT_TRUE(unanswered.err.contains("  2: password - ********"));
    EXPECT_FALSE(unanswered.err.contains("welcome"));

    const ProcessRun run = Quorvane(
        {u"--dump"_s, Recording("po_three_lines.frp"), u"--first"_s, u"8"_s, u"--last"_s, u"11"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(dump[u"mode"_s].toString(), u"forms playback"_s);
    EXPECT_EQ(dump[u"sheets"_s][u"main"_s][u"cells"_s][2][0].toString(), u"CM13141"_s);
    const QJsonObject forms = dump[u"forms"_s].toObject();
    EXPECT_EQ(forms[u"firstValue"_s].toInt(), 8);
    EXPECT_EQ(forms[u"lastValue"_s].toInt(), 11);
    EXPECT_EQ(forms[u"recordValueEnd"_s].toInt(), 4);
    EXPECT_EQ(forms[u"recordLines"_s].toArray().size(), 6);
    EXPECT_EQ(forms[u"exitLines"_s].toArray().first().toString(), u"KEY Exit"_s);
    EXPECT_EQ(forms[u"columnFields"_s][u"Main4"_s].toString(), u"POXPOEPO:PO_LINES.TAXABLE_FLAG"_s);
    EXPECT_EQ(forms[u"headerLines"_s].toArray().size(), 17);
}

TEST(FileCommands, ConvertWritesAPlaybackFileThatOpensWithoutQuestions) {
    const QString folder = test::MakeTempFolder(u"convertfrp"_s);
    const ProcessRun run =
        Quorvane({u"--convert"_s, Recording("po_distributions.frp"), folder + u"/playback"_s,
                  u"--first"_s, u"2"_s, u"--last"_s, u"4"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), (folder + u"/playback.frp"_s).toUtf8());
    const ProcessRun again = Quorvane({u"--dump"_s, folder + u"/playback.frp"_s});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QJsonObject forms = QJsonDocument::fromJson(again.out).object()[u"forms"_s].toObject();
    EXPECT_EQ(forms[u"firstValue"_s].toInt(), 2);
    EXPECT_EQ(forms[u"fixedBlocks"_s].toArray(), QJsonArray{u"PO_DISTRIBUTIONS"_s});
    EXPECT_EQ(forms[u"windowChanges"_s][0][u"line"_s].toInt(), 3);
    EXPECT_EQ(forms[u"windowDecreases"_s].toArray(), QJsonArray{5});
    EXPECT_EQ(forms[u"exitLines"_s].toArray(), QJsonArray{u"##MENU MAGIC MAGIC QUIT"_s});
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(FileCommands, DumpAndConvertNeverStartTheLoadsScript) {
    const QString folder = test::MakeTempFolder(u"no-script"_s);
    const QString marker = folder + u"/script-ran"_s;
    LoadDocument load{LoadDefaults{}};
    load.script = u"<?php\nfile_put_contents('%1', 'ran');\n"_s.arg(marker);
    const QString path = folder + u"/scripted.qvn"_s;
    ASSERT_TRUE(SaveLoadFile(load, path, false).saved);

    const ProcessRun dump = Quorvane({u"--dump"_s, path});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const ProcessRun convert = Quorvane({u"--convert"_s, path, folder + u"/copy.qvn"_s});
    EXPECT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
    // The copy still carries the script.
    LoadDocument copy{LoadDefaults{}};
    ASSERT_TRUE(OpenLoadFile(copy, folder + u"/copy.qvn"_s, nullptr).opened);
    EXPECT_EQ(copy.script, load.script.trimmed());

    // The script does write the marker when php runs it.
    QProcess php;
    php.start(u"php"_s, {u"-r"_s, u"?>"_s + copy.script});
    ASSERT_TRUE(php.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
} // namespace qv
