#pragma once

// A spreadsheet program (LibreOffice Calc or Gnumeric) on a test's X server with a prepared
// file, for the import's end-to-end tests and its benchmark.
#include "../e2e/XServer.h"
#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <unistd.h>

namespace qv::test {

enum class SpreadsheetProgram { Calc, Gnumeric };

// The program runs in a process group of its own, so that all its processes (Calc starts
// through a launcher) end with it. Calc gets a profile of its own in `folder` and reads a .csv
// file without asking how.
class SpreadsheetProcess {
public:
    SpreadsheetProcess(const XServer& server, SpreadsheetProgram program, const QString& file,
                       const QString& folder)
        : program_(program), title_(QFileInfo(file).fileName()) {
        QString executable;
        QStringList arguments;
        if (program == SpreadsheetProgram::Calc) {
            executable = QStringLiteral("localc");
            arguments
                << QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(folder + QStringLiteral("/calc-profile")).toString()
                << QStringLiteral("--norestore") << QStringLiteral("--nologo")
                << QStringLiteral("--nolockcheck")
                << QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,76,1") << file;
        } else {
            executable = QStringLiteral("gnumeric");
            arguments << QStringLiteral("--no-splash") << file;
        }
        process_.setProcessEnvironment(server.Environment());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(executable, arguments);
        process_.waitForStarted(10000);
    }
    ~SpreadsheetProcess() {
        if (process_.processId() > 0) {
            const auto group = pid_t(process_.processId());
            ::kill(-group, SIGCONT);
            ::kill(-group, SIGTERM);
            if (!process_.waitForFinished(5000)) {
                ::kill(-group, SIGKILL);
                process_.waitForFinished(5000);
            }
        }
    }
    SpreadsheetProcess(const SpreadsheetProcess&) = delete;
    SpreadsheetProcess& operator=(const SpreadsheetProcess&) = delete;

    bool started() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }

    // The program's window once it shows the file; 0 when it does not within `timeoutMs`.
    WindowId WaitForWindow(X11Desktop& desktop, int timeoutMs = 120000) {
        const QString cls = program_ == SpreadsheetProgram::Calc
                                ? QStringLiteral("libreoffice-calc")
                                : QStringLiteral("Gnumeric");
        QDeadlineTimer deadline(timeoutMs);
        do {
            for (const WindowInfo& w : desktop.TopLevelWindows()) {
                if (w.className == cls && w.visible && w.title.contains(title_)) {
                    return w.id;
                }
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired() && started());
        return 0;
    }

private:
    SpreadsheetProgram program_;
    QString title_;
    QProcess process_;
};

} // namespace qv::test
