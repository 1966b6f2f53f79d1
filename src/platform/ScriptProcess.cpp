#include "platform/ScriptProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qv {

ScriptProcess::ScriptProcess(QObject* parent) : QProcess(parent) {}

ScriptProcess::~ScriptProcess() {
    if (outputRead_ >= 0) {
        ::close(outputRead_);
    }
}

bool ScriptProcess::StartWithOutputPipe(QString& problem) {
    int out[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        problem = QStringLiteral("no pipe for the script's output");
        return false;
    }
    const int childOut = out[1];
    const pid_t parent = ::getpid();
    // Standard output is the pipe the caller's thread reads; QProcess keeps standard input and
    // standard error.
    setStandardOutputFile(QProcess::nullDevice());
    setChildProcessModifier([childOut, parent] {
        ::dup2(childOut, STDOUT_FILENO);
        // Killed with this program: a kill -9 or a crash of ours must not leave php behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127); // this program ended while the child was being made
        }
    });
    start();
    const bool started = waitForStarted(-1);
    ::close(out[1]);
    if (!started) {
        ::close(out[0]);
        problem = errorString();
        return false;
    }
    outputRead_ = out[0];
    return true;
}

int ScriptProcess::TakeOutputPipe() {
    const int fd = outputRead_;
    outputRead_ = -1;
    return fd;
}

} // namespace qv
