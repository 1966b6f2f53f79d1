// `quorvane -AUTO` with a load that carries a PHP script, on a real X server and a real php: the
// script runs with the load (the user asked for that load), unless --no-script is given.
#include "TestEnvironment.h"
#include "XServer.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

} // namespace
} // namespace qv
