#include "platform/x11/JavaThreads.h"

#include <QDir>
#include <QFile>

namespace qv::x11 {

namespace {

// The threads that handle input, and those that stop them: while the virtual machine collects
// garbage or runs another operation that halts every thread, the input threads look as if they
// waited.
bool IsInputThread(const QByteArray& name) {
    return name.startsWith("AWT-EventQueue") || name == "AWT-XAWT" || name == "VM Thread" ||
           name.startsWith("GC Thread");
}

// The state letter of a /proc stat line: the field after the name in parentheses, which may
// itself hold blanks and parentheses.
std::optional<char> StateOf(const QString& statPath) {
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) {
        return std::nullopt;
    }
    return line[close + 2];
}

} // namespace

void JavaThreads::Scan(qint64 pid) {
    pid_ = pid;
    statPaths_.clear();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + tid + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && IsInputThread(comm.readAll().trimmed())) {
            statPaths_.append(tasks + u'/' + tid + QStringLiteral("/stat"));
        }
    }
}

std::optional<bool> JavaThreads::Idle(qint64 pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    // Event dispatch threads come and go (an idle program ends its own and starts a new one
    // with the next event): a thread that can no longer be read sends us looking again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pid != pid_ || attempt > 0) {
            Scan(pid);
        }
        bool readable = !statPaths_.isEmpty();
        bool idle = true;
        for (const QString& path : statPaths_) {
            const std::optional<char> state = StateOf(path);
            if (!state || *state == 'Z' || *state == 'X') {
                readable = false;
                break;
            }
            // Running, or waiting on the disk: at work. Asleep or stopped: waiting.
            idle = idle && *state != 'R' && *state != 'D';
        }
        if (readable) {
            return idle;
        }
    }
    return std::nullopt;
}

} // namespace qv::x11
