#pragma once

// A script host running the test harness script on the real php, with the lists the widgets
// would show collected.
#include "TestEnvironment.h"
#include "loadfile/LoadDocument.h"
#include "script/ScriptHost.h"
#include "script/ScriptSurface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv::test {

// The program's dialogs and console as a script meets them: answers chosen by the test, calls
// recorded.
class FakeScriptSurface final : public ScriptSurface {
public:
    QStringList calls;
    int messageBoxAnswer = 1;
    std::optional<QString> inputAnswer;
    ScriptChoice listAnswer;
    // The fields the connection dialog shows when it closes, and whether it closed with OK.
    QStringList database;
    bool databaseOk = false;
    ScriptConsoleData console{3, 10, 4, 20, QStringLiteral("info"), QStringLiteral("Console")};

    int MessageBox(const QString& text, const QString& caption, int flags) override {
        calls << QStringLiteral("box %1|%2|%3").arg(text, caption).arg(flags);
        return messageBoxAnswer;
    }
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override {
        calls << QStringLiteral("query %1|%2|%3").arg(caption, prompt, value);
        return inputAnswer;
    }
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultValue) override {
        // The harness's probe after every command: always cancelled, never recorded.
        if (caption == u"@probe") {
            return std::nullopt;
        }
        calls << QStringLiteral("inputbox %1|%2|%3").arg(caption, prompt, defaultValue);
        return inputAnswer;
    }
    ScriptChoice ListOfValues(const QString& caption, const QStringList& items) override {
        calls << QStringLiteral("lov %1|%2").arg(caption, items.join(u'/'));
        return listAnswer;
    }
    bool DatabaseConnection(QStringList& fields) override {
        calls << QStringLiteral("database");
        fields = database;
        return databaseOk;
    }
    void ShowMainWindow() override { calls << QStringLiteral("main window"); }
    void ShowConsole() override { calls << QStringLiteral("show console"); }
    void HideConsole() override { calls << QStringLiteral("hide console"); }
    ScriptConsoleData ConsoleData() const override { return console; }
    void SetConsoleData(const ScriptConsoleData& data) override {
        console = data;
        calls << QStringLiteral("console %1/%2 %3/%4 %5|%6")
                     .arg(data.columnPosition)
                     .arg(data.columnCount)
                     .arg(data.rowPosition)
                     .arg(data.rowCount)
                     .arg(data.information, data.caption);
    }
    void ShowSheet(int sheet, bool show) override {
        calls << QStringLiteral("%1 sheet %2").arg(show ? u"show" : u"hide").arg(sheet);
    }
    void ApplyPermissions() override { calls << QStringLiteral("permissions"); }
};

inline LoadDefaults ScriptTestDefaults() {
    LoadDefaults d;
    d.locale = QLocale::c();
    return d;
}

// What the harness answered to one ASK: the replies to the command, and the lines the Script
// tab's error list got meanwhile.
struct Exchange {
    QStringList replies;
    QStringList failures; // "PHPHandler Exception: " lines
    QStringList tabLines; // every line of the Script tab's error list
    QStringList info;     // the console's information lines, the harness's report left out
    QStringList errors;   // the error lists' lines
};

class ScriptHostTest : public ::testing::Test {
protected:
    ScriptHostTest()
        : programFolder(MakeTempFolder(QStringLiteral("program"))),
          dataFolder(MakeTempFolder(QStringLiteral("data"))), load(ScriptTestDefaults()),
          host(load, AppPaths(programFolder, dataFolder)) {
        load.NewLoad();
        host.SetSurface(&surface);
        QObject::connect(&host, &ScriptHost::errorLine, [this](const QString& t) { errors << t; });
        QObject::connect(&host, &ScriptHost::scriptTabLine,
                         [this](const QString& t) { tabLines << t; });
        QObject::connect(&host, &ScriptHost::infoLine, [this](const QString& t) { info << t; });
        QObject::connect(&host, &ScriptHost::stopped, [this](const QString& r) { stops << r; });
        QObject::connect(&host, &ScriptHost::startFailed,
                         [this](const QString& m) { startFailures << m; });
        QObject::connect(&host, &ScriptHost::infoCleared,
                         [this] { marks << QStringLiteral("info cleared"); });
        QObject::connect(&host, &ScriptHost::errorsCleared,
                         [this] { marks << QStringLiteral("errors cleared"); });
        QObject::connect(&host, &ScriptHost::hourglass, [this](bool on) {
            marks << (on ? QStringLiteral("hourglass") : QStringLiteral("arrow"));
        });
        QObject::connect(&host, &ScriptHost::waitingForExit,
                         [this] { marks << QStringLiteral("waiting for exit"); });
    }

    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()) {
            GTEST_SKIP() << "php is not installed (Debian's php-cli; `make test` installs it)";
        }
    }

    void TearDown() override {
        if (host.IsRunning()) {
            QObject::connect(&host, &ScriptHost::waitingForExit, &host, &ScriptHost::ForceStop);
            host.Stop();
        }
    }

    // The harness script with `config` (PHP statements) in place of its settings line.
    static QString Harness(const QString& config = QString()) {
        QFile file(QStringLiteral(QUORVANE_TEST_DATA "/harness.php"));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "harness.php missing";
            return {};
        }
        return QString::fromUtf8(file.readAll()).replace(QStringLiteral("/*CONFIG*/"), config);
    }

    void StartHarness(const QString& config = QString()) {
        ASSERT_TRUE(host.Start(Harness(config))) << startFailures.join(u'\n').toStdString();
    }

    // Sends `command` through the harness, which reports every reply it got before its probe.
    Exchange Ask(const QByteArray& command) {
        info.clear();
        tabLines.clear();
        errors.clear();
        host.CallScript(QStringLiteral("ASK ") + QString::fromLatin1(command.toHex()));
        Exchange result;
        result.tabLines = tabLines;
        result.errors = errors;
        for (const QString& line : tabLines) {
            if (line.startsWith(u"PHPHandler Exception: ")) {
                result.failures << line;
            }
        }
        if (info.isEmpty()) {
            ADD_FAILURE() << "no report for " << command.toStdString();
            return result;
        }
        result.info = info.mid(0, info.size() - 1);
        const QByteArray json = QByteArray::fromHex(info.back().toLatin1());
        for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) {
            result.replies << v.toString();
        }
        return result;
    }

    // Serves events until `done` holds; a generous bound only keeps a broken test from hanging.
    static bool ServeUntil(const std::function<bool()>& done, int boundMs = 20000) {
        const QDeadlineTimer deadline(boundMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return done();
    }

    QString programFolder;
    QString dataFolder;
    LoadDocument load;
    FakeScriptSurface surface;
    ScriptHost host;
    QStringList errors;
    QStringList tabLines;
    QStringList info;
    QStringList stops;
    QStringList startFailures;
    QStringList marks;
};

} // namespace qv::test
