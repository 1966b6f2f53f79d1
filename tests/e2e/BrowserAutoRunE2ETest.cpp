// `quorvane -AUTO` with Browser Control: Quorvane's own browser (started as Tools > Browser
// Control > Open Browser starts it) fills a two-page web form on a private X server, and the
// server side receives exactly the rows of the sheet.
#include "TestEnvironment.h"
#include "TestHttpServer.h"
#include "XServer.h"
#include "browser/BrowserLauncher.h"
#include "browser/BrowserSettings.h"
#include "browser/CdpBrowser.h"
#include "browser/model/HTMLInfo.h"
#include "core/AppPaths.h"
#include "loadfile/LoadDocument.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

HTMLInfo Field(const QString& tag, const QString& id, const QString& name, const QString& type) {
    HTMLInfo info;
    info.Tag = tag;
    info.ID = id;
    info.Name = name;
    info.Type = type;
    return info;
}

class BrowserAutoRunE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = test::XServer::Start(true, &error);
        ASSERT_TRUE(server) << error.toStdString();
        qputenv("DISPLAY", server->display());
        // The profile every Quorvane process of this user attaches to.
        profile = AppPaths::forRunningProgram().userDataFolder() + u"Browser"_s;
        QString problem;
        ASSERT_TRUE(BrowserLauncher::StartWithPort(BrowserSettings{}.ResolvedPath(), profile,
                                                   http.Url(u"order.html"_s), problem))
            << problem.toStdString();
        watcher = std::make_unique<CdpBrowser>(nullptr, BrowserSettings{}, profile);
        ASSERT_TRUE(watcher->IsAvailable()) << watcher->Problem().toStdString();
        browserPid = watcher->BrowserProcessId();
        ASSERT_GT(browserPid, 0);
    }
    void TearDown() override {
        watcher.reset();
        if (browserPid > 0) {
            ::kill(static_cast<pid_t>(browserPid), SIGTERM);
            // Gone before the test's folders are removed: it writes its profile until it ends.
            QDeadlineTimer deadline(10000);
            while (::kill(static_cast<pid_t>(browserPid), 0) == 0 && !deadline.hasExpired()) {
                QThread::msleep(20);
            }
        }
    }

    // Runs the program to its end while this process keeps serving the pages.
    QPair<int, QString> RunAutomatic(const QString& path) {
        QProcess process;
        process.setProcessEnvironment(server->Environment());
        process.start(QStringLiteral(QV_QUORVANE), {u"-AUTO"_s, path});
        EXPECT_TRUE(process.waitForStarted(10000));
        QDeadlineTimer deadline(180000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForFinished(5);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
            return {-1, u"(the run did not end)"_s};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    test::XServer* Server() { return server.get(); }

    std::unique_ptr<test::XServer> server;
    TestHttpServer http{QStringLiteral(QV_BROWSER_PAGES)};
    QString profile;
    std::unique_ptr<CdpBrowser> watcher;
    qint64 browserPid = 0;
};

TEST_F(BrowserAutoRunE2E, FillsATwoPageFormForTwentyRowsExactly) {
    LoadDocument load{LoadDefaults{}};
    load.NewLoad();
    load.targetWindow = u"Order Entry - Chromium"_s;
    load.options.progressBar = false;
    load.options.autoTab = false;
    load.options.pasteLoad = true; // data cells go into the fields, not typed
    load.runLoad.useBC = true;
    load.runLoad.ieOnly = false;
    load.runLoad.stopIfNotIE = true;
    load.delays.cellDelay = 0;
    load.delays.formDelay = 0;
    load.delays.dataDelay = 0;
    SheetModel& main = load.main();
    main.SetColCount(8);
    main.SetTitleObject(
        2, std::make_unique<HTMLInfo>(Field(u"INPUT"_s, {}, u"customer"_s, u"text"_s)));
    main.SetTitleObject(
        3, std::make_unique<HTMLInfo>(Field(u"INPUT"_s, u"qty{$RowNum}"_s, u"*"_s, u"*"_s)));
    main.SetTitleObject(4, std::make_unique<HTMLInfo>(Field(u"INPUT"_s, u"next"_s, {}, {})));
    main.SetTitleObject(5,
                        std::make_unique<HTMLInfo>(Field(u"SELECT"_s, u"*"_s, u"priority"_s, {})));
    main.SetTitleObject(7, std::make_unique<HTMLInfo>(Field(u"INPUT"_s, u"submit"_s, {}, {})));
    const QStringList colours{u"Red"_s, u"Green"_s, u"Blue"_s};
    const QStringList priorities{u"low"_s, u"NORMAL"_s, u"High"_s};
    QList<QList<std::pair<QString, QString>>> expected;
    for (int r = 1; r <= 20; ++r) {
        const QString customer = u"Zoë Müller & Søn 東京 №%1"_s.arg(r);
        const QString quantity = QString::number(r * 3);
        main.SetCells(1, r, u"GOURL("_s + http.Url(u"order.html"_s) + u')');
        main.SetCells(2, r, customer);
        main.SetCells(3, r, quantity);
        main.SetCells(4, r, u"*ML"_s);
        main.SetCells(5, r, priorities[r % 3]);
        main.SetCells(6, r, u"*LOV("_s + colours[r % 3].toUpper() + u')');
        main.SetCells(7, r, u"*ML"_s);
        static const QStringList kPriorityText{u"Low"_s, u"Normal"_s, u"High"_s};
        expected.append({{u"customer"_s, customer},
                         {u"line"_s, QString::number(r)},
                         {u"qty"_s, quantity},
                         {u"colour"_s, colours[r % 3]},
                         {u"priority"_s, kPriorityText[r % 3]}});
    }
    const QString path = test::MakeTempFolder(u"browser-autorun"_s) + u"/orders.qvn"_s;
    ASSERT_TRUE(SaveLoadFile(load, path, false).saved);

    const auto [exitCode, report] = RunAutomatic(path);
    EXPECT_EQ(exitCode, 0) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Quorvane completed successfully"_s)) << report.toStdString();
    // The last submission may still be on its way when the program ends.
    QDeadlineTimer settle(5000);
    while (http.posts().size() < expected.size() && !settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(http.posts().size(), expected.size()) << report.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(http.posts()[i], expected[i]) << "row " << i + 1;
    }
}

} // namespace
} // namespace qv
