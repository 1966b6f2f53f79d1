#pragma once

// `quorvane -AUTO` as the end-to-end tests run it: started on a test's X server, awaited with a
// limit, its exit status and its report (standard error) taken.
#include "XServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::test {

struct RunResult {
    int exitCode = -1;
    QString report;
};

inline std::unique_ptr<QProcess> StartAutomaticRun(const XServer& server, const QString& program,
                                                   const QString& path,
                                                   const QStringList& options = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(server.Environment());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, QStringList{QStringLiteral("-AUTO"), path} + options);
    process->waitForStarted(10000);
    return process;
}

// The run's end; a run that does not end in time is killed and reported as such.
inline RunResult FinishAutomaticRun(QProcess& process, int timeoutMs) {
    RunResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.report = QStringLiteral("(the run did not end)");
        return result;
    }
    result.exitCode = process.exitCode();
    result.report = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace qv::test
